#pragma once
// The main window `principale`: the role's menu bar and 22 labels, label21 and label22
// holding the header lines, label1..label3 the index rebuild's progress. Every menu
// entry is handed to a MenuHandler (the start-up owns both); the window itself does no
// work of the menus. An entry whose form is not part of this build is shown disabled.

#include <QMainWindow>
#include <QString>
#include <optional>

#include "app/menus.h"
#include "app/session.h"

class QAction;
class QLabel;

namespace app {

class MenuHandler {
 public:
  virtual ~MenuHandler() = default;
  // False: the entry is present but disabled (its form comes with a later part).
  virtual bool available(MenuAction action) const = 0;
  virtual void run(MenuAction action) = 0;
};

inline const QString kMainCaption = QStringLiteral("Zelvora- Gestione etichettatura delle carni");

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  // `handler` is not owned and must outlive the window.
  MainWindow(const Session& session, MenuHandler* handler, QWidget* parent = nullptr);

  // label1 .. label22; nullptr outside that range.
  QLabel* label(int n) const;
  // The installed menu, if the role has one.
  const std::optional<MenuSpec>& menu() const { return menu_; }
  // False for a role without header lines: the program ends instead of opening.
  bool has_header() const { return has_header_; }
  // The QAction of a pad (bar empty) or of a bar of a pad's popup, captions as shown
  // without their hot-key marks; nullptr when there is none.
  QAction* action(const QString& pad, const QString& bar = {}) const;
  // The rebuild's three progress lines in label1..label3.
  void show_progress(const QString& line1, const QString& line2, const QString& line3);

  // Closing by the close box or by close(): emits closed() once.
 signals:
  void closed();
  // Each change of the rebuild's lines, as they are shown.
  void progress_shown(const QString& line1, const QString& line2, const QString& line3);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void install_menu(MenuHandler* handler);

  std::optional<MenuSpec> menu_;
  bool has_header_ = false;
  bool closed_emitted_ = false;
  QLabel* labels_[22] = {};
};

// A caption with its hot key marked for Qt ("&Certificazione"), and back.
QString with_hot_key(const QString& caption, QChar key);
QString without_hot_key(const QString& text);

}  // namespace app
