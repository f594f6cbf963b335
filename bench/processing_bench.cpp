// The processing search of a laboratory that holds 10,000 lots, and the entry form opened
// on a lot with 1,000 processings, against the simulated service on loopback: the service's
// answer, its copy to lotti_r / lavor_r, the rows a list shows, the entry form built.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "docvarn-sim/simulator.h"
#include "docvarn-sim/state.h"
#include "documents/soap_service.h"
#include "platform/clock.h"
#include "processing/entry_logic.h"
#include "processing/lavorazioni_form.h"
#include "processing/search_logic.h"
#include "service/launcher.h"
#include "store/data_folder.h"
#include "store/layouts.h"

namespace {

// The application is allocated on the heap and not deleted, so its destructor does not run among
// the static objects at exit. argc and argv are static because Qt keeps references to them.
QApplication& gui() {
  static int argc = 1;
  static char name[] = "zelvora_bench";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// The demo laboratory holds `lots` lots; the first of them has `processings` processings.
struct Setup {
  // The order of these members matters, as they are destroyed from last to first: the service goes
  // before the launcher it was built on, the launcher before the simulator, and the open folder
  // before the temporary directory that holds its files.
  QTemporaryDir tmp;
  std::filesystem::path dir;
  docvarn::Simulator sim;
  std::unique_ptr<store::DataFolder> folder;
  std::unique_ptr<service::Launcher> launcher;
  std::unique_ptr<documents::SoapDocService> service;
  processing::Work work;

  Setup(int lots, int processings) {
    gui();
    // The fixed day keeps a run independent of the real date; the lots below are dated 1 March
    // 2026, fifteen days earlier.
    platform::set_fixed_now({2026, 3, 16, 36000});
    dir = tmp.path().toStdString();
    // All tables are created with their tags and closed before the DataFolder is made on the same
    // directory.
    for (const store::Layout& l : store::layouts()) {
      auto t = xbase::Table::create(dir, l.name, l.fields);
      for (const store::TagDef& tag : l.tags) (void)t->create_tag(tag.tag, tag.expression);
      (void)t->close();
    }
    folder = std::make_unique<store::DataFolder>(dir);
    (void)folder->sel();
    sim.start(0);
    {
      docvarn::State& s = sim.state();
      // The lock lasts to the end of this block, so it is released before the launcher starts.
      std::lock_guard lock(s.mutex);
      // The model is a copy because push_back can reallocate the vector, which would leave a
      // reference to its front dangling.
      const docvarn::Document model = s.documents.front();
      for (int i = 0; i < lots; ++i) {
        docvarn::Document d = model;
        d.doc_nume = 100000 + i;
        d.lab_intp = "PG";
        d.lab_intc = "20001";
        d.active = false;
        s.documents.push_back(d);
        s.lots.push_back({QStringLiteral("%1VARN").arg(d.doc_nume), "1", d.doc_nume, 2, "PG20001", 300000, 300000,
                          QDate(2026, 3, 1)});
      }
      const QString first = QStringLiteral("%1VARN").arg(100000);
      docvarn::Processing p = s.processings.front();
      p.lotto_ing = first.rightJustified(10);
      for (int i = 0; i < processings; ++i) {
        // The value is cut to ten characters: i = 7 gives 100000.1.7, but i = 42 gives
        // 100000.1.42, cut to 100000.1.4. Output lots therefore repeat, and n_prog is what tells
        // the processings apart.
        p.lotto_out = QStringLiteral("100000.1.%1").arg(i % 100).left(10).rightJustified(10);
        p.n_prog = QString::number(i + 1).rightJustified(10);
        s.processings.push_back(p);
      }
    }
    soap::Settings settings;
    settings.wsdl_url = sim.wsdl_url();
    settings.timeout_ms = 60000;
    launcher = std::make_unique<service::Launcher>(settings);
    (void)launcher->start();
    service = std::make_unique<documents::SoapDocService>(*launcher, settings);
    work.dir = dir;
    work.tables = documents::tables_of(*folder);
    // Work holds a plain pointer to the service that Setup owns, so the Setup must outlive
    // whatever uses its work.
    work.service = service.get();
    work.tipo_utente = 2;
    work.chi_pro = "PG";
    work.chi_codi = "20001";
    work.chi_nome = "LAB";
  }
};

void BM_SearchTenThousandLots(benchmark::State& state) {
  Setup setup(10000, 0);
  for (auto _ : state) {
    processing::SearchLogic s(setup.work);
    const bool alive = s.ricerca("", "", true);
    // The test is for at least 10,000, which leaves room for lots the simulator holds besides
    // those added here.
    if (!alive || s.lot_count() < 10000) {
      state.SkipWithError(alive ? "lots missing" : "search failed");
      break;
    }
    // What the list shows on one screen.
    for (uint32_t n = 1; n <= 40; ++n) benchmark::DoNotOptimize(s.lot_line(n));
    // The last added position is read too, so a cost that grows with the line number would show.
    benchmark::DoNotOptimize(s.lot_line(10000));
  }
  state.counters["lots"] = 10000;
}
BENCHMARK(BM_SearchTenThousandLots)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_EntryFormOnALotWithThousandProcessings(benchmark::State& state) {
  Setup setup(1, 1000);
  processing::SearchLogic s(setup.work);
  if (!s.ricerca("100000", "", false)) state.SkipWithError("search failed");
  for (auto _ : state) {
    // A click on the lot, then "Nuova Lavorazione" opens the form.
    if (!s.lot_click(1) || s.processings().size() != 1000) state.SkipWithError("lot click failed");
    // The logic must be opened before the form is built on it. The form is declared later, so it
    // is destroyed first in each pass.
    processing::EntryLogic logic(setup.work, *s.lotti_r(), 1, s.lavor_r());
    if (!logic.open()) state.SkipWithError("entry failed");
    processing::LavorazioniForm form(logic);
    benchmark::DoNotOptimize(logic.boxes.cn_prog);
  }
  state.counters["processings"] = 1000;
}
BENCHMARK(BM_EntryFormOnALotWithThousandProcessings)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
