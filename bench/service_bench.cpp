// The register download from the simulated service: four registers totalling 50,000
// rows (answer parsing, table writes, index rebuild), the way the start-up runs it.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "docvarn-sim/simulator.h"
#include "docvarn-sim/state.h"
#include "platform/ui/prompt.h"
#include "service/download.h"
#include "store/data_folder.h"
#include "store/layouts.h"

namespace {

// Every drawing call is dropped, so the download gets the screen it asks for and the figure holds
// no drawing cost.
struct NullScreen : service::TextScreen {
  void clear() override {}
  void double_box(int, int, int, int) override {}
  void write(int, int, const QString&) override {}
};

// Pads to five digits with zeros: 42 becomes 00042. The largest index used here is 19999, so codes
// keep one width and are unique within a register.
QString code5(int i) { return QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')); }

void fill(docvarn::State& st) {
  std::lock_guard lock(st.mutex);
  const QDate d(2020, 5, 4);
  // The registers are emptied first so that the total is exact: 20,000 butchers and three times
  // 10,000 others make the 50,000 reported as rows.
  st.butchers.clear();
  st.laboratories.clear();
  st.restaurants.clear();
  st.intermediaries.clear();
  for (int i = 0; i < 20000; ++i) {
    docvarn::Butcher b;
    b.prov = "PR";
    b.codi = code5(i);
    // The À lies outside ASCII, so these names cannot pass through the answer as plain ASCII text.
    b.ragi = QStringLiteral("MACELLERIA DI PROVA NUMERO %1 SÀS").arg(i);
    b.piva = "01234567890";
    b.indi1 = QStringLiteral("VIA ROMA %1").arg(i);
    b.indi2 = "43100 PARMA";
    b.sist = "01";
    b.sigl = "PR";
    b.tel1 = "0521 123456";
    b.isc_d820 = d;
    st.butchers.push_back(b);
  }
  // One loop fills three registers with the same codes; they differ by province, MO, BO and RE.
  for (int i = 0; i < 10000; ++i) {
    docvarn::Laboratory l;
    l.prov = "MO";
    l.codi = code5(i);
    l.ragi = QStringLiteral("LABORATORIO %1").arg(i);
    l.indic = "VIA EMILIA 1 MODENA";
    l.ragic = "LAB";
    l.bcee = "IT 123 CE";
    l.isc_d820 = d;
    st.laboratories.push_back(l);
    docvarn::Restaurant r;
    r.prov = "BO";
    r.codi = code5(i);
    r.ragi = QStringLiteral("RISTORANTE %1").arg(i);
    r.indic = "PIAZZA MAGGIORE 1";
    r.isc_data = d;
    st.restaurants.push_back(r);
    docvarn::Intermediary m;
    m.prov = "RE";
    m.codi = code5(i);
    m.ragi = QStringLiteral("INTERMEDIARIO %1").arg(i);
    m.indi1 = "VIA VERDI 2";
    m.isc_data = d;
    st.intermediaries.push_back(m);
  }
}

void BM_RegisterDownload50k(benchmark::State& state) {
  static int argc = 1;
  static char name[] = "zelvora_bench";
  static char* argv[] = {name, nullptr};
  // An application that already exists is reused, since Qt allows one per process. A new one is
  // not deleted and stays for later benchmarks.
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  ui::ScriptedPrompter prompts;
  docvarn::Simulator sim;
  if (!sim.start(0)) {
    state.SkipWithError("the simulated service did not start");
    return;
  }
  fill(sim.state());
  soap::Settings settings;
  settings.wsdl_url = sim.wsdl_url();
  NullScreen screen;
  // One call per register first: the simulated service keeps its answer while the
  // register is unchanged, so the figure is the client's work (parsing, writes, tags).
  for (auto op : {service::Operation::Ritorna_Macellerie_b, service::Operation::Ritorna_Sezionamenti_b,
                  service::Operation::Ritorna_Intermediari, service::Operation::Ritorna_Ristoranti})
    (void)service::OneCall(settings).call(op, {QStringLiteral("3")});
  for (auto _ : state) {
    // Each pass gets a new folder of empty tables, made while the clock is stopped, so no pass
    // meets rows written by the one before.
    state.PauseTiming();
    QTemporaryDir tmp;
    const std::filesystem::path dir = tmp.path().toStdString();
    for (const store::Layout& l : store::layouts()) {
      auto t = xbase::Table::create(dir, l.name, l.fields);
      for (const auto& tag : l.tags) (void)t->create_tag(tag.tag, tag.expression);
      (void)t->close();
    }
    store::DataFolder folder(dir);
    state.ResumeTiming();
    const QStringList failed = service::aggiorna(folder, settings, screen);
    if (!failed.isEmpty()) state.SkipWithError("a register failed");
    state.PauseTiming();
    // The default share is process-wide, so it is set back to Shared here, and the next pass opens
    // its folder in the same mode whatever the download left.
    store::set_default_share(xbase::Share::Shared);
    // The timer must be running when the loop body ends, because the library stops it itself after
    // the last pass. The destructors of folder and tmp therefore fall inside the measured time.
    state.ResumeTiming();
  }
  state.counters["rows"] = 50000;
}
BENCHMARK(BM_RegisterDownload50k)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
