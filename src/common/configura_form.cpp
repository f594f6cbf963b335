/*
 * Shows the six business lines in boxes that are locked until the user asks to change them, and
 * saves them through the logic. The constructor loads the lines once; from then on the boxes hold
 * the working text, and only a save hands it back. The table is borrowed, either from the data
 * folder or from a copy opened for the form, and has to stay open as long as the form exists.
 */
#include "common/configura_form.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

#include "common/helpers.h"
#include "platform/ui/line_edits.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompt.h"
#include "store/data_folder.h"

namespace common {

ConfiguraForm::ConfiguraForm(xbase::Table* config, QWidget* parent) : QDialog(parent), logic_(config) {
  setObjectName(QStringLiteral("configura"));
  setWindowTitle(QStringLiteral("Configurazione"));
  setModal(true);
  // Names, captions and the logic's lines share one index: entry 0 is riga07 and entry 5 is
  // riga12.
  static const char* names[] = {"cragi", "cindi", "cresp", "cbcee", "ctele", "cemail"};
  static const char* captions[] = {"Ragione Sociale", "Indirizzo", "Responsabile", "Bollo Cee", "Telefono", "email"};
  auto* outer = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  outer->addLayout(form);
  const ConfiguraLogic::Lines lines = logic_.load();
  for (int i = 0; i < ConfiguraLogic::kLines; ++i) {
    auto* box = new ui::UpperLineEdit(ConfiguraLogic::kWidth, this);
    box->setObjectName(QLatin1String(names[i]));
    box->setText(lines[i]);
    form->addRow(QLatin1String(captions[i]), box);
    boxes_[i] = box;
  }
  auto* modifica = new QPushButton(QStringLiteral("Modifica"), this);
  modifica->setObjectName(QStringLiteral("modifica"));
  auto* registra = new QPushButton(QStringLiteral("Registra"), this);
  registra->setObjectName(QStringLiteral("registra"));
  auto* esci = new QPushButton(QStringLiteral("Esci"), this);
  esci->setObjectName(QStringLiteral("esci"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(modifica);
  buttons->addWidget(registra);
  buttons->addStretch();
  buttons->addWidget(esci);
  outer->addLayout(buttons);
  // Comes after the loop, since set_editing() uses all six box pointers and they are null until
  // then.
  set_editing(false);

  connect(modifica, &QPushButton::clicked, this, [this] {
    logic_.modifica();
    // The boxes are enabled before typing starts in the first one, because a disabled widget
    // cannot take the keyboard focus.
    set_editing(true);
    ui::start_typing_in(boxes_[0]);
  });
  connect(registra, &QPushButton::clicked, this, [this] {
    ConfiguraLogic::Lines values;
    for (int i = 0; i < ConfiguraLogic::kLines; ++i) values[i] = boxes_[i]->text();
    // After a failed save the boxes stay enabled with the typed text, so the user can try again.
    if (logic_.registra(values).ok()) set_editing(false);
  });
  connect(esci, &QPushButton::clicked, this, &QDialog::reject);
}

void ConfiguraForm::set_editing(bool on) {
  for (QLineEdit* b : boxes_) b->setEnabled(on);
}

void configura(store::DataFolder& folder, QWidget* parent) {
  xbase::Table* config = folder.table("config");
  // Declared outside the block that fills it and before the form, so that a table opened here
  // outlives the form's pointer to it.
  std::optional<xbase::Table> own;
  if (!config) {
    auto opened = store::open_table(folder.dir(), "config");
    if (!opened.ok()) {
      ui::message(q(opened.message()), ui::Icon::Stop, QStringLiteral("Configurazione"));
      return;
    }
    own.emplace(std::move(opened.value()));
    config = &*own;
  }
  ConfiguraForm form(config, parent);
  ui::run_modal(form);
}

}  // namespace common
