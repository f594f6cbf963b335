/*
 * Looks up one animal by ear tag and turns the service's answer into five display texts and a
 * verdict. The logic returns them by value and keeps nothing between searches; the form only
 * copies them into its widgets. A search that can't be carried out gives empty texts, so the form
 * needs no separate failure path.
 */
#include "common/animale_r.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/form_parts.h"
#include "common/helpers.h"
#include "platform/ui/line_edits.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompt.h"
#include "service/operations.h"
#include "service/wrappers.h"

namespace common {

AnimaleRLogic::Shown AnimaleRLogic::cerca(service::Channel& channel, const QString& ear_tag) const {
  Shown shown;
  const QString tag = ear_tag.trimmed();
  if (tag.isEmpty()) {
    ui::message(QStringLiteral("Inserire al matricola!"), ui::Icon::Stop, QStringLiteral("Attenzione"));
    return shown;
  }
  service::Answer answer = service::ritorna_dati_animale_lookup(channel, tag);
  if (!answer.ok()) {
    service::show_failure(answer.failure());
    return shown;
  }
  // The answer table is this look-up's own and is dropped when it returns.
  xbase::Table& a = answer.value();
  // Only the first record of the answer is read.
  a.go_top();
  auto f = [&](const char* field) { return q(a.text(field)); };
  const xbase::Date born = a.date("nas_data");
  shown.boxes[0] = trim_right(f("sog_razz").toUpper());
  // Trimming comes after the label is joined on, so a blank field leaves "Sesso:" without its
  // final space.
  shown.boxes[1] = trim_right(QStringLiteral("Sesso: ") + f("sog_sess"));
  // An empty date leaves the label alone; 5 March 2020 gives "Nascita: 05-03-2020".
  shown.boxes[2] = QStringLiteral("Nascita: ") +
                   (born.empty() ? QString() : QDate(born.year, born.month, born.day).toString(QStringLiteral("dd-MM-yyyy")));
  shown.boxes[3] = trim_right(QStringLiteral("Allev.: ") + f("nas_prov") + f("nas_codi") + QLatin1Char(' ') + f("nas_ragi"));
  shown.boxes[4] = trim_right(QStringLiteral("Prop.: ") + f("pro_prov") + f("pro_codi") + QLatin1Char(' ') + f("pro_ragi"));
  const QString note = f("sog_note");
  // Either text may stand anywhere in the note, in capitals, since the match is case-sensitive.
  // Otherwise the note itself becomes the verdict: "In attesa  " is shown as "In attesa", and a
  // blank note leaves the label empty.
  shown.verdict = note.contains(QLatin1String("OK")) || note.contains(QLatin1String("AZIENDA DI NASCITA"))
                      ? QStringLiteral("ANIMALE CERTIFICABILE VARN")
                      : trim_right(note);
  return shown;
}

AnimaleRForm::AnimaleRForm(service::Channel& channel, QWidget* parent) : QDialog(parent), channel_(channel) {
  setObjectName(QStringLiteral("animale_r"));
  setWindowTitle(QStringLiteral("Ricerca Animali"));
  setModal(true);
  auto* outer = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("MATRICOLA:"), this));
  csog_matr_ = new ui::UpperLineEdit(14, this);
  csog_matr_->setObjectName(QStringLiteral("csog_matr"));
  top->addWidget(csog_matr_);
  auto* cerca = new QPushButton(QStringLiteral("Cerca"), this);
  cerca->setObjectName(QStringLiteral("cerca"));
  top->addWidget(cerca);
  outer->addLayout(top);
  // Same order as Shown::boxes, because cerca() pairs texts and widgets by index alone. A name
  // moved here without its text there would put the data in the wrong box.
  static const char* names[] = {"csog_razz", "csog_sess", "cnas_data", "cnas_ragi", "cpro_ragi"};
  for (int i = 0; i < 5; ++i) {
    auto* box = new QLineEdit(this);
    box->setObjectName(QLatin1String(names[i]));
    box->setReadOnly(true);
    outer->addWidget(box);
    boxes_[i] = box;
  }
  verdict_ = new QLabel(this);
  verdict_->setObjectName(QStringLiteral("cverdetto"));
  verdict_->setWordWrap(true);
  outer->addWidget(verdict_);
  resize(520, 300);
  connect(cerca, &QPushButton::clicked, this, &AnimaleRForm::cerca);
}

void AnimaleRForm::cerca() {
  // Emptied before the call, so the previous animal's data doesn't stay on the form while the
  // service is asked or a message is open.
  for (QLineEdit* b : boxes_) b->clear();
  verdict_->clear();
  const AnimaleRLogic::Shown shown = logic_.cerca(channel_, csog_matr_->text());
  for (int i = 0; i < 5; ++i) boxes_[i]->setText(shown.boxes[i]);
  verdict_->setText(shown.verdict);
  // The ear tag to correct, or the next one to look up.
  ui::start_typing_in(csog_matr_);
}

void animale_r(const soap::Settings& settings, QWidget* parent) {
  // The form holds this channel by reference, so it has to be created first and outlive the form.
  service::OneCall channel(settings, service::OneCall::Report::Silent);
  AnimaleRForm form(channel, parent);
  ui::run_modal(form);
}

}  // namespace common
