// The index rebuild util_1_b over a data folder whose docma holds 100,000 documents and
// whose other tables are empty, the way the start-up check and the menu run it; the
// upgrade of that docma from the older 67-field layout; and what a login waits for, the
// start-up check and the opening of the eight tables, at 100,000 and 1,000,000 documents.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "docma_rows.h"

#include "platform/xbase/table.h"
#include "store/check.h"
#include "store/data_folder.h"
#include "store/layouts.h"
#include "store/reindex.h"

namespace {

namespace fs = std::filesystem;
constexpr int kDocuments = 100000;

struct Folder {
  fs::path dir;
  explicit Folder(const std::string& tag) {
    dir = fs::temp_directory_path() / ("store-bench-" + tag + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

// docma with `documents` rows in `structure` (filled as the program fills them), the other
// seven tables empty and current.
void fill(const fs::path& dir, const xbase::Structure& structure, int documents = kDocuments) {
  for (const auto& lay : store::layouts())
    if (lay.name != "docma") {
      auto t = xbase::Table::create(dir, lay.name, lay.fields);
      if (t.ok())
        for (const auto& tag : lay.tags) (void)t->create_tag(tag.tag, tag.expression);
    }
  auto t = xbase::Table::create(dir, "docma", structure);
  if (!t.ok()) return;
  for (const auto& tag : store::layout("docma").tags) (void)t->create_tag(tag.tag, tag.expression);
  bench_rows::fill_docma(*t, documents, structure, 7);
  (void)t->close();
}

void BM_util_1_b(benchmark::State& state) {
  Folder f("reindex");
  fill(f.dir, store::layout("docma").fields);
  store::DataFolder folder(f.dir);
  for (auto _ : state) {
    auto st = store::util_1_b(folder, 1, {});
    if (!st.ok()) state.SkipWithError(st.message().c_str());
  }
  state.SetItemsProcessed(state.iterations() * kDocuments);
}
BENCHMARK(BM_util_1_b)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_corr_ver_docma_upgrade(benchmark::State& state) {
  Folder f("upgrade");
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(f.dir);
    fs::create_directories(f.dir);
    fill(f.dir, store::docma_67_fields());
    state.ResumeTiming();
    if (store::corr_ver_docma(f.dir) != store::CheckOutcome::Rebuilt) state.SkipWithError("docma not upgraded");
  }
  state.SetItemsProcessed(state.iterations() * kDocuments);
}
BENCHMARK(BM_corr_ver_docma_upgrade)->Unit(benchmark::kMillisecond)->Iterations(2);

// The login's data check (corr_ver_new) and the opening of the eight tables (sel).
void BM_LoginCheckAndOpen(benchmark::State& state) {
  Folder f("login" + std::to_string(state.range(0)));
  fill(f.dir, store::layout("docma").fields, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    store::DataFolder folder(f.dir);
    auto report = store::corr_ver_new(folder, {});
    if (!report.ok()) state.SkipWithError(report.status.message().c_str());
    if (auto st = folder.sel(); !st.ok()) state.SkipWithError(st.message().c_str());
    folder.close_all();
  }
}
BENCHMARK(BM_LoginCheckAndOpen)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
