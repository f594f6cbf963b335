/*
 * Turns a group of document parts into a written chip card, for a scale or for a cutting
 * laboratory. Both entry functions take the same path: find the document, check the weight, get a
 * card number and the header lines, fill an input struct, then hand its bytes to a shared write
 * step. They differ in the struct they fill and in the laboratory code that one of them adds. The
 * load titles come last, so a run that stops earlier never reaches them.
 */
#include "emission/docmca2.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>
#include <optional>
#include <utility>

#include "common/helpers.h"
#include "common/messaggio.h"
#include "emission/chip_writer.h"
#include "emission/header_lines.h"
#include "emission/lab_card.h"
#include "emission/outputs_common.h"
#include "emission/scale_card.h"
#include "emission/titles.h"
#include "emission/weights.h"
#include "platform/ui/line_edits.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompt.h"

namespace emission {

using common::q;

Docmca2::Docmca2(const QString& name, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowStaysOnTopHint) {
  setObjectName(name);
  setWindowTitle(QStringLiteral("Chip Card"));
  setModal(true);
  box_ = new ui::UpperLineEdit(8, this);
  box_->setObjectName(QStringLiteral("cchip"));
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("ok"));
  ok->setDefault(true);
  auto* esci = new QPushButton(QStringLiteral("Esci"), this);
  esci->setObjectName(QStringLiteral("esci"));
  connect(ok, &QPushButton::clicked, this, [this] {
    cchip_ = box_->text();
    accept();
  });
  // Clearing the member makes this exit look like an empty entry, so card_number() opens the
  // dialog again; the dialog's result code is not looked at there.
  connect(esci, &QPushButton::clicked, this, [this] {
    cchip_.clear();
    reject();
  });
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("Chip Card N."), this));
  row->addWidget(box_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(esci);
  auto* box = new QVBoxLayout(this);
  box->addLayout(row);
  box->addLayout(buttons);
}

// Builds a new dialog on each turn, so a refused entry is not shown again. Trimming serves only
// the test: a text of blanks is asked for again, while " 12" comes back with its leading blank.
QString card_number(const QString& dialog_name, QWidget* parent) {
  for (;;) {
    Docmca2 dialog(dialog_name, parent);
    ui::run_modal(dialog);
    if (!dialog.cchip().trimmed().isEmpty()) return dialog.cchip();
    common::msg(QStringLiteral("Inserire il Numero della chip card"), parent);
  }
}

namespace {

std::filesystem::path writer_of(const Emission& e) {
  QString setting = e.chip_writer;
  // The setting carried by the run wins over the ini file. When neither holds a value, the empty
  // text goes on to chip_writer_path().
  if (setting.isEmpty()) {
    const QSettings ini(data_file(e, QStringLiteral("zelvora.ini")), QSettings::IniFormat);
    setting = ini.value(QStringLiteral("programs/chip_writer")).toString();
  }
  return chip_writer_path(e.ctx->dir, setting);
}

// Steps common to both cards once the bytes of input.dat are known.
int write_and_store(Emission& e, const QString& parte, const QString& number,
                    const platform::Result<QByteArray>& input) {
  if (!input) {
    common::msg(q(input.message()), e.parent);
    return 0;
  }
  if (auto st = write_chip_card(e.ctx->dir, writer_of(e), *input); !st) {
    common::msg(q(st.message()), e.parent);
    return 0;
  }
  // Must follow the write, because the titles record a number that the card already carries. The
  // number is passed twice, cut to 8 characters and in full; the two are equal as long as the
  // dialog's box takes at most 8.
  if (!store_and_register(e, parte, number.left(8), number)) return 0;
  common::msg(QStringLiteral("Scrittura chip card Completata "), e.parent);
  return 1;
}

}  // namespace

namespace {

// A group too heavy for the card's six weight digits is refused before the controller is
// asked for a card; then the card number and its plain box, then the header lines of the
// document's type (cards take types "1" and "2"); nullopt after a message.
std::optional<std::pair<QString, HeaderLines>> begin_card(Emission& e, const QString& dialog,
                                                          const QString& parte) {
  if (auto st = check_six_digit_grams(group_grams(e, parte)); !st) {
    common::msg(q(st.message()), e.parent);
    return std::nullopt;
  }
  // Does not return until a number has been typed, so the code below needs no test for an empty
  // one.
  const QString number = card_number(dialog, e.parent);
  ui::message(QStringLiteral("Inserire chip card N. ") + number);
  auto headers = header_lines(e.text("doc_tipo"), {}, HeaderTypes::OneTwo);
  if (!headers) {
    common::msg(q(headers.message()), e.parent);
    return std::nullopt;
  }
  return std::make_pair(number, *headers);
}

}  // namespace

int docmca2a(Emission& e, const QString& parte) {
  // A document that is not there ends the run with 0 and no message, before the controller is
  // asked for anything.
  if (!e.docma()) return 0;
  auto begun = begin_card(e, QStringLiteral("docmca2a"), parte);
  if (!begun) return 0;
  ScaleCardInput in;
  in.source = CardSource::DocumentParts;
  in.headers = begun->second;
  fill_from_run(in, e, parte);
  return write_and_store(e, parte, begun->first, scale_card_input(in));
}

int docmca2b(Emission& e, const QString& parte) {
  if (!e.docma()) return 0;
  auto begun = begin_card(e, QStringLiteral("docmca2b"), parte);
  if (!begun) return 0;
  LabCardInput in;
  in.source = CardSource::DocumentParts;
  in.headers = begun->second;
  fill_from_run(in, e, parte);
  // The document's laboratory, whoever the recipient is; a document saved without one
  // carries blanks here, and the check value is computed over them.
  in.lab_code = e.text("lab_prov") + e.text("lab_codi");
  return write_and_store(e, parte, begun->first, lab_card_input(in));
}

}  // namespace emission
