#pragma once
// Event filters that a widget takes once, however many times a form asks for them: each is
// a child of its widget named after what it does, and a second request finds it there.

#include <QObject>
#include <QString>

namespace ui {

// Installs on `target` the filter `make()` builds (a new child of `target`), named `name`,
// unless a child of that name is installed already.
template <class Make>
void filter_once(QObject* target, const QString& name, Make make) {
  if (target->findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) return;
  QObject* filter = make();
  filter->setObjectName(name);
  target->installEventFilter(filter);
}

}  // namespace ui
