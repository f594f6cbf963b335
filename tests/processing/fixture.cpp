/*
 * Builds a complete working environment for each test and takes it down again. SetUp creates the
 * tables on disk, reopens them through the data folder, copies the simulator's registers into them
 * and connects a service client, leaving everything reachable through work_. That object only
 * borrows the printer, the service and the tables, so whatever replaces one of them must also
 * update its pointer there. ShownEntryForm then follows the user's path over the same work_:
 * search, entry logic, form. Teardown runs against the order of construction, because the later
 * objects refer to the earlier ones.
 */
#include "fixture.h"

#include <QTest>

#include "../support/simulated_run.h"
#include "../support/typing.h"
#include "../support/widgets.h"
#include "common/helpers.h"
#include "platform/report/render.h"
#include "store/config.h"
#include "store/layouts.h"

namespace processing::testing {

using common::s8;

// Record numbers start at 1, which leaves 0 free to mean that nothing was found. The search moves
// the table's current record and leaves it on the match. Stored lots are trimmed before comparing,
// so `lotto` must come without padding.
uint32_t lot_row(SearchLogic& s, const QString& lotto) {
  for (uint32_t n = 1; n <= s.lot_count(); ++n) {
    EXPECT_TRUE(s.lotti_r()->go_to(n).ok());
    if (common::q(s.lotti_r()->text("lotto_n")).trimmed() == lotto) return n;
  }
  ADD_FAILURE() << "no lot " << lotto.toStdString();
  return 0;
}

// The search has to run first: it fills the tables in which lot_row looks and which the entry
// logic goes on using.
ShownEntryForm::ShownEntryForm(Work& w, const QString& lotto) : search(w) {
  EXPECT_TRUE(search.ricerca("", "", true));
  entry = std::make_unique<EntryLogic>(w, *search.lotti_r(), lot_row(search, lotto), search.lavor_r());
  EXPECT_TRUE(entry->open().ok());
  form = std::make_unique<LavorazioniForm>(*entry);
  testsupport::activate(*form);
  EXPECT_TRUE(testsupport::window_active(form.get()));
}

// The form refers to the entry logic, and that to the search's tables, so each is closed while
// what it uses still exists.
ShownEntryForm::~ShownEntryForm() {
  form.reset();
  entry->esci();
  entry.reset();
  search.esci();
}

void ProcessingFixture::SetUp() {
  ASSERT_NO_FATAL_FAILURE(testsupport::start_simulated_run(tmp_, sim_));
  dir_ = std::filesystem::path(tmp_.path().toStdString());
  for (const store::Layout& layout : store::layouts()) {
    auto t = xbase::Table::create(dir_, layout.name, layout.fields);
    ASSERT_TRUE(t.ok()) << t.message();
    for (const store::TagDef& tag : layout.tags)
      ASSERT_TRUE(t->create_tag(tag.tag, tag.expression).ok()) << tag.tag;
    if (layout.name == "config") {
      ASSERT_TRUE(store::ensure_config_records(*t).ok());
    }
    // Each table is closed here because the data folder opens the same files afterwards.
    ASSERT_TRUE(t->close().ok());
  }
  folder_ = std::make_unique<store::DataFolder>(dir_);
  ASSERT_TRUE(folder_->sel().ok());
  work_.dir = dir_;
  work_.tables = documents::tables_of(*folder_);
  // The local registers as a download would leave them.
  const docvarn::State& s = sim();
  for (const auto& b : s.butchers)
    ASSERT_TRUE(work_.tables.macel
                    ->append({{"mac_prov", s8(b.prov)}, {"mac_codi", s8(b.codi)},
                              {"mac_ragi", s8(b.ragi)}, {"mac_sist", s8(b.sist)}})
                    .ok());
  for (const auto& l : s.laboratories)
    ASSERT_TRUE(work_.tables.labse
                    ->append({{"lab_prov", s8(l.prov)}, {"lab_codi", s8(l.codi)},
                              {"lab_ragi", s8(l.ragi)}, {"lab_bcee", s8(l.bcee)}})
                    .ok());
  for (const auto& i : s.intermediaries)
    ASSERT_TRUE(work_.tables.interm
                    ->append({{"int_prov", s8(i.prov)}, {"int_codi", s8(i.codi)},
                              {"int_ragi", s8(i.ragi)}})
                    .ok());
  for (const auto& r : s.restaurants)
    ASSERT_TRUE(work_.tables.ris
                    ->append({{"ris_prov", s8(r.prov)}, {"ris_codi", s8(r.codi)},
                              {"ris_ragi", s8(r.ragi)}})
                    .ok());
  printer_ = std::make_unique<report::PdfPrintRunner>(tmp_.path());
  work_.printer = printer_.get();
  work_.tipo_utente = 1;
  work_.chi_pro = "VR";
  work_.chi_codi = "01001";
  work_.chi_nome = "ROSSI MARIO";
  work_.dove_ragi = "MACELLO VALLE DEL PRETO S.R.L.";
  work_.dove_bcee = "IT 0471 M";
  work_.dove_indic = "Via dei Mulini 12 - Preto";
  new_service();
  prompts_ = std::make_unique<ui::ScriptedPrompter>();
}

// Replaces only the user's role, code and name; the slaughterhouse data set by SetUp stays.
void ProcessingFixture::as_laboratory() {
  work_.tipo_utente = 2;
  work_.chi_pro = "PG";
  work_.chi_codi = "20001";
  work_.chi_nome = "LAB. PERUGIA";
}

soap::Settings ProcessingFixture::settings() const {
  soap::Settings settings;
  settings.wsdl_url = sim_->wsdl_url();
  settings.timeout_ms = 30000;
  return settings;
}

// The old service goes first because it refers to the launcher about to be replaced. The last line
// repoints work_, which would otherwise keep the address of the destroyed service.
void ProcessingFixture::new_service() {
  service_.reset();
  launcher_ = std::make_unique<service::Launcher>(settings());
  ASSERT_TRUE(launcher_->start());
  service_ = std::make_unique<documents::SoapDocService>(
      *launcher_, settings(),
      [this](const platform::Error& e) { abandoned_.push_back(common::q(e.message)); });
  work_.service = service_.get();
}

// Also runs when SetUp failed midway, hence the test for a simulator that was never started.
void ProcessingFixture::TearDown() {
  prompts_.reset();
  service_.reset();
  launcher_.reset();
  folder_.reset();
  if (sim_) testsupport::end_simulated_run(*sim_);
}

// The outgoing lot is derived from the incoming one: "54VARN" with n = 2 gives "54.1.2". The
// shop's code is split after its two-letter province.
Processing ProcessingFixture::lab_processing(const QString& lotto, int n, int peso,
                                             const QString& shop, const QString& cut) {
  Processing p;
  p.lab_prov = "PG";
  p.lab_codi = "20001";
  p.lotto_ing = lotto;
  p.lotto_out = QStringLiteral("%1.1.%2").arg(QString(lotto).remove("VARN")).arg(n);
  p.n_prog = n;
  p.peso_cer = peso;
  p.destination = {Kind::Macelleria, false, shop.left(2), shop.mid(2), "M"};
  p.taglio = cut;
  p.utente = "TEST";
  return p;
}

void ProcessingFixture::append(xbase::Table& t, const Processing& p) {
  ASSERT_TRUE(t.append(lavor_assignments(p)).ok());
}

// Copies the records while holding the lock, so the result stays valid after the service changes
// its state.
std::vector<docvarn::Processing> ProcessingFixture::stored(const QString& lotto) {
  std::lock_guard lock(sim().mutex);
  std::vector<docvarn::Processing> out;
  for (const auto* p : sim().processings_of(lotto)) out.push_back(*p);
  return out;
}

QString ProcessingFixture::printed_text(size_t n) const {
  return testsupport::pdf_text(printer_->printed().at(n).path);
}

// The lot must exist on the service, since the lookup's result is dereferenced directly.
double ProcessingFixture::residual(const QString& lotto) {
  std::lock_guard lock(sim().mutex);
  return sim().find_lot(lotto)->res_peso;
}

}  // namespace processing::testing
