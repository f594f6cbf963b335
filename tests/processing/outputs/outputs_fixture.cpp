/*
 * Prepares a laboratory session for the output tests and lets them change the simulated service
 * and read both sides back. SetUp fixes the user, the chip writer and the scripted dialogs before
 * it builds the search logic and the buttons working on it. A test then adds processings directly
 * to the service's state, opens the lot to load them, turns the outgoing lot name into a record
 * number and runs a button. Lookups by lot name that find nothing record a failure and return a
 * neutral value.
 */
#include "outputs_fixture.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include "common/helpers.h"
#include "common/messaggio.h"

namespace processing::testing {

using common::q;

void OutputsFixture::SetUp() {
  ProcessingFixture::SetUp();
  if (HasFatalFailure()) return;
  work_.tipo_utente = 2;
  work_.chi_pro = "PG";
  work_.chi_codi = "20001";
  work_.chi_nome = "LAB. PERUGIA";
  {
    QSettings ini(QString::fromStdString((dir_ / "zelvora.ini").string()), QSettings::IniFormat);
    ini.setValue("programs/chip_writer", QStringLiteral(WRITCHIP_SIM));
  }
  modals_ = std::make_unique<ui::ScriptedModals>();
  // The card-number dialogs and the message dialog answered as a person would.
  for (const char* name : {"docmca2a", "docmca2b"})
    modals_->on(name, [](QDialog& d) {
      auto* box = d.findChild<QLineEdit*>("cchip");
      box->setText("c0001234");
      d.findChild<QPushButton*>("ok")->click();
    });
  modals_->on("messaggio", [this](QDialog& d) {
    // The cast relies on the name: a dialog announced as "messaggio" has to be a
    // common::Messaggio. Its text is read before the dialog is accepted.
    dialog_texts_ << static_cast<common::Messaggio&>(d).text();
    d.accept();
  });
  search_ = std::make_unique<SearchLogic>(work_);
  buttons_ = std::make_unique<ProcessingButtons>(*search_);
}

void OutputsFixture::TearDown() {
  // Released in reverse order of creation, since the buttons refer to the search logic and that
  // was built on work_, which belongs to the base fixture.
  buttons_.reset();
  search_.reset();
  modals_.reset();
  ProcessingFixture::TearDown();
}

QString OutputsFixture::add(const QString& lotto, int n, Dest dest, int peso, const QString& cut,
                            const QString& shop) {
  std::lock_guard lock(sim().mutex);
  docvarn::Lot* lot = sim().find_lot(lotto);
  EXPECT_NE(lot, nullptr) << lotto.toStdString();
  docvarn::Processing p;
  p.lab_prov = "PG";
  p.lab_codi = "20001";
  p.lotto_ing = lotto.rightJustified(10);
  p.lav_data = QDate(2026, 3, 15);
  // For document 53 and n = 10 this gives "53.1.10", padded on the left to ten characters. The
  // trimmed form is returned, and recno_of() and on_service() compare against that.
  p.lotto_out = QStringLiteral("%1.1.%2").arg(lot ? lot->doc_nume : 0).arg(n).rightJustified(10);
  p.n_prog = QString::number(n).rightJustified(10);
  p.peso_cer = peso;
  p.taglio = cut;
  p.data_ins = "2026031540000";
  p.utente = "TEST";
  switch (dest) {
    case Dest::Shop: p.mac_prov = shop.left(2); p.mac_codi = shop.mid(2); break;
    case Dest::Restaurant:
      p.ris_prov = sim().restaurants[0].prov;
      p.ris_codi = sim().restaurants[0].codi;
      break;
    case Dest::Operator: p.new_intp = "RM"; p.new_intc = "30001"; break;
    case Dest::Laboratory:
      p.new_labp = sim().laboratories[3].prov;
      p.new_labc = sim().laboratories[3].codi;
      break;
    case Dest::RistoranteText: p.lav_dest = "RISTORANTE"; break;
    case Dest::MensaText: p.lav_dest = "MENSA"; break;
    case Dest::OtherText: p.lav_dest = "FIERA DI PRIMAVERA"; break;
    case Dest::Declassed: p.decla = 1; p.lav_dest = "DECLASSATA"; break;
  }
  if (lot) lot->res_peso -= peso;
  sim().processings.push_back(p);
  return p.lotto_out.trimmed();
}

uint32_t OutputsFixture::open_lot(const QString& lotto) {
  EXPECT_TRUE(search_->ricerca("", "", true));
  // Records count from 1. The loop leaves lotti_r on the lot found and returns its record number.
  for (uint32_t n = 1; n <= search_->lot_count(); ++n) {
    EXPECT_TRUE(search_->lotti_r()->go_to(n).ok());
    if (q(search_->lotti_r()->text("lotto_n")).trimmed() == lotto) {
      EXPECT_TRUE(search_->lot_click(n));
      return n;
    }
  }
  ADD_FAILURE() << "no lot " << lotto.toStdString();
  return 0;
}

uint32_t OutputsFixture::recno_of(const QString& lotto_out) {
  for (const ListLine& l : search_->processings())
    if (l.lotto_out.trimmed() == lotto_out) return l.recno.trimmed().toUInt();
  ADD_FAILURE() << "no processing " << lotto_out.toStdString();
  return 0;
}

docvarn::Processing OutputsFixture::on_service(const QString& lotto, const QString& lotto_out) {
  for (const docvarn::Processing& p : stored(lotto))
    if (p.lotto_out.trimmed() == lotto_out) return p;
  ADD_FAILURE() << "no stored processing " << lotto_out.toStdString();
  return {};
}

QString OutputsFixture::lavor_r(uint32_t recno, const char* field) {
  xbase::Table* t = search_->lavor_r();
  // Moves the shared table's current record. A missing table or record also reads as an empty
  // text.
  if (!t || !t->go_to(recno)) return {};
  return q(t->text(field)).trimmed();
}

int OutputsFixture::marks_sent() const {
  int n = 0;
  for (const auto& c : sim_->calls())
    if (c.operation == "Registra_lavorazioni") ++n;
  return n;
}

void OutputsFixture::writer_mode(const char* mode) {
  QFile f(QString::fromStdString((dir_ / "writchip-sim.mode").string()));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(mode);
}

QByteArray OutputsFixture::file(const QString& name) const {
  QFile f(QString::fromStdString((dir_ / name.toStdString()).string()));
  // A file that cannot be opened yields an empty array.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace processing::testing
