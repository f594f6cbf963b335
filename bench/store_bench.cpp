// The index rebuild util_1_b over a data folder whose docma holds 100,000 documents and
// whose other tables are empty, the way the start-up check and the menu run it. A
// second figure: the upgrade of that docma from the older 67-field layout.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "platform/xbase/table.h"
#include "store/check.h"
#include "store/data_folder.h"
#include "store/keys.h"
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

// docma with kDocuments rows in `structure`, the other seven tables empty and current.
void fill(const fs::path& dir, const xbase::Structure& structure) {
  for (const auto& lay : store::layouts())
    if (lay.name != "docma") (void)xbase::Table::create(dir, lay.name, lay.fields);
  auto t = xbase::Table::create(dir, "docma", structure);
  if (!t.ok()) return;
  std::mt19937 rng(7);
  for (int i = 0; i < kDocuments; ++i) {
    const int farm = static_cast<int>(rng() % 5000);
    (void)t->append({{"DOC_NUME", store::docma_nume(QString::number(i + 1)).toStdString()},
                     {"DOC_TIPO", std::string(1, char('1' + i % 2))},
                     {"DOC_MATR", "IT" + std::to_string(100000000 + rng() % 900000000)},
                     {"PRO_PROV", "ZV"},
                     {"PRO_CODI", std::to_string(10000 + farm)},
                     {"MAT_PROV", "ZV"},
                     {"MAT_CODI", std::to_string(10000 + i % 40)},
                     {"MAT_DATA", xbase::Date{2000 + i % 9, 1 + i % 12, 1 + i % 28}},
                     {"MS_PESO", double(100 + i % 200)}});
  }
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

}  // namespace
