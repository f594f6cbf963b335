// The list of 10,000 open documents (about 13 MB of table XML in the envelope) from the
// simulated service: the whole road through the SOAP client over loopback, and its stages
// apart (the service building its answer, the client reading the table document).

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "docvarn-sim/envelope.h"
#include "docvarn-sim/operations.h"
#include "docvarn-sim/simulator.h"
#include "docvarn-sim/state.h"
#include "platform/soap/client.h"
#include "platform/soap/table_xml.h"

namespace {

// All three benchmarks use this count, so the stages can be set against the whole road.
constexpr int kDocuments = 10000;

// The client's call and the direct run_operation calls take these same arguments, so all three
// benchmarks deal with the same list. Their order is the operation's parameter order.
const QStringList kListArgs = {QStringLiteral("VR01001"), QStringLiteral("3"), QString(),
                               QStringLiteral("VR00123")};

void ensure_app() {
  static int argc = 1;
  static char name[] = "zelvora_bench";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

// The documents are filled in before the service starts, and the client is bound once before the
// loop. Neither is timed; an iteration is one call and the reading of its table.
void BM_ListDocuments10kOverLoopback(benchmark::State& state) {
  ensure_app();
  docvarn::Simulator sim(docvarn::Style::Document);
  docvarn::fill_documents(sim.state(), kDocuments);
  if (!sim.start(0)) {
    state.SkipWithError("simulator did not start");
    return;
  }
  soap::Settings settings;
  settings.wsdl_url = sim.wsdl_url();
  auto client = soap::Client::bind(settings);
  if (!client) {
    state.SkipWithError(client.failure().user_text().toStdString().c_str());
    return;
  }
  const std::vector<soap::Argument> args(kListArgs.begin(), kListArgs.end());
  for (auto _ : state) {
    auto table = client.value()->call_table(QStringLiteral("Ritorna_Domumenti_Incompleti_b"), args);
    if (!table) {
      state.SkipWithError(table.failure().user_text().toStdString().c_str());
      return;
    }
    benchmark::DoNotOptimize(table->record_count());
  }
}
// Real time is used because the call also waits for the service's answer, and that wait would not
// show in the CPU time of the benchmark's thread.
BENCHMARK(BM_ListDocuments10kOverLoopback)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ServiceBuildsDocumentList10k(benchmark::State& state) {
  docvarn::Simulator sim(docvarn::Style::Document);
  docvarn::fill_documents(sim.state(), kDocuments);
  // The pointer is dereferenced in the loop, so the name must be one the simulator knows. Its
  // spelling has to match the operation table exactly, Domumenti included.
  const docvarn::OperationSpec* op = docvarn::find_operation(QStringLiteral("Ritorna_Domumenti_Incompleti_b"));
  for (auto _ : state) {
    const QString result = docvarn::run_operation(sim.state(), *op, kListArgs);
    // The conversion to UTF-8 is part of the measure, as the answer is sent as bytes.
    const QByteArray body =
        docvarn::answer_envelope(docvarn::Style::Document, QLatin1String(op->name), result).toUtf8();
    benchmark::DoNotOptimize(body.size());
  }
}
BENCHMARK(BM_ServiceBuildsDocumentList10k)->Unit(benchmark::kMillisecond);

void BM_ReadDocumentList10k(benchmark::State& state) {
  docvarn::Simulator sim(docvarn::Style::Document);
  docvarn::fill_documents(sim.state(), kDocuments);
  const docvarn::OperationSpec* op = docvarn::find_operation(QStringLiteral("Ritorna_Domumenti_Incompleti_b"));
  // The document is built once outside the loop, so only its reading is timed.
  const QString xml = docvarn::run_operation(sim.state(), *op, kListArgs);
  for (auto _ : state) {
    auto table = soap::read_first_table(xml);
    if (!table) {
      state.SkipWithError(table.message().c_str());
      return;
    }
    benchmark::DoNotOptimize(table->record_count());
  }
  // QString stores two bytes per UTF-16 unit, hence the factor: 1,000 units count as 2,000 bytes.
  // The rate is for text in memory, not for UTF-8 bytes on the wire.
  state.SetBytesProcessed(state.iterations() * xml.size() * 2);
}
BENCHMARK(BM_ReadDocumentList10k)->Unit(benchmark::kMillisecond);

}  // namespace
