// Table engine on docma as the program fills it (73 fields, every one filled, a note in
// one document of ten, the four tags): appends, open, full scan, seeks, a rebuild of the
// tags, one saved document, pack. The writing ones count the syncs of an operation.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <random>

#include "docma_rows.h"
#include "platform/xbase/table.h"
#include "store/layouts.h"

namespace {

namespace fs = std::filesystem;
using namespace xbase;

constexpr int kRows = 100000;

const Structure& docma_structure() { return store::layout("docma").fields; }

void make_tags(Table& t) {
  std::vector<TagInfo> tags;
  for (const auto& tag : store::layout("docma").tags) tags.push_back({tag.tag, tag.expression});
  (void)t.create_tags(tags);
}

struct Fixture {
  fs::path dir;
  Fixture() {
    dir = fs::temp_directory_path() / ("xbase-bench-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~Fixture() { fs::remove_all(dir); }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// docma with `rows` documents, made as a download makes it: one operation per 10,000.
void fill(const fs::path& dir, int rows) {
  auto t = Table::create(dir, "docma", docma_structure());
  make_tags(*t);
  bench_rows::fill_docma(*t, rows, docma_structure(), 1);
  (void)t->close();
}

// The tables the read benchmarks use, made once.
const fs::path& filled(int rows) {
  static std::map<int, fs::path> dirs;
  auto it = dirs.find(rows);
  if (it != dirs.end()) return it->second;
  fs::path d = fixture().dir / ("filled" + std::to_string(rows));
  fs::create_directories(d);
  fill(d, rows);
  return dirs[rows] = d;
}

// The syncs the engine made from here on, per operation: `syncs` counts each file (or
// folder) synced, `sync_rounds` the waits for them (the syncs of a round overlap, so a
// round costs about one sync).
struct SyncMeter {
  xbase::testing::SyncCounts start = xbase::testing::sync_counts();
  uint64_t syncs = 0, rounds = 0;
  void pause() {
    auto now = xbase::testing::sync_counts();
    syncs += now.syncs - start.syncs;
    rounds += now.rounds - start.rounds;
  }
  void resume() { start = xbase::testing::sync_counts(); }
  void report(benchmark::State& state, double operations) {
    state.counters["syncs/op"] = static_cast<double>(syncs) / operations;
    state.counters["sync_rounds/op"] = static_cast<double>(rounds) / operations;
  }
};

// The rows come as a download brings them, a thousand at a time made outside the measure:
// all 100,000 made beforehand would be some 300 MB read back from memory, which is the
// benchmark's cost and not the engine's.
void BM_Append100k(benchmark::State& state) {
  const Structure& s = docma_structure();
  constexpr int kChunk = 1000;
  SyncMeter meter;
  for (auto _ : state) {
    state.PauseTiming();
    fs::path d = fixture().dir / "append";
    fs::remove_all(d);
    fs::create_directories(d);
    std::mt19937 rng(1);
    std::vector<Positional> rows(kChunk);
    state.ResumeTiming();
    auto t = Table::create(d, "docma", s);
    make_tags(*t);
    meter.resume();
    t->begin();
    for (int first = 1; first <= kRows; first += kChunk) {
      state.PauseTiming();
      for (int k = 0; k < kChunk; ++k) rows[static_cast<size_t>(k)] = bench_rows::docma_values(first + k, rng, s);
      state.ResumeTiming();
      for (const auto& r : rows) (void)t->append_by_position(r);
    }
    if (!t->commit().ok()) state.SkipWithError("commit failed");
    meter.pause();
    (void)t->close();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
  meter.report(state, static_cast<double>(state.iterations()));
}
BENCHMARK(BM_Append100k)->Unit(benchmark::kMillisecond)->Iterations(3);

// Each append its own operation, synced: what a program that saves one row at a time pays.
void BM_AppendSynced1k(benchmark::State& state) {
  const Structure& s = docma_structure();
  std::mt19937 rng(3);
  SyncMeter meter;
  for (auto _ : state) {
    state.PauseTiming();
    fs::path d = fixture().dir / "synced";
    fs::remove_all(d);
    fs::create_directories(d);
    auto t = Table::create(d, "docma", s);
    make_tags(*t);
    state.ResumeTiming();
    meter.resume();
    for (int i = 1; i <= 1000; ++i) (void)t->append_by_position(bench_rows::docma_values(i, rng, s));
    meter.pause();
    state.PauseTiming();
    (void)t->close();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  meter.report(state, 1000.0 * static_cast<double>(state.iterations()));
}
BENCHMARK(BM_AppendSynced1k)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_OpenCurrent(benchmark::State& state) {
  const fs::path& d = filled(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto t = Table::open(d, "docma", Share::Shared);
    if (!t.ok()) state.SkipWithError(t.message().c_str());
    benchmark::DoNotOptimize(t->record_count());
  }
}
BENCHMARK(BM_OpenCurrent)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_FullScan(benchmark::State& state) {
  auto t = Table::open(filled(kRows), "docma", Share::Exclusive);
  double sum = 0;
  for (auto _ : state) {
    for (t->go_top(); !t->eof(); t->skip()) {
      sum += t->number("ms_peso");
      benchmark::DoNotOptimize(t->text("doc_matr"));
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_FullScan)->Unit(benchmark::kMillisecond);

// The same rows in the order of a tag, as a listing by name reads them.
void BM_ScanInTagOrder(benchmark::State& state) {
  auto t = Table::open(filled(kRows), "docma", Share::Exclusive);
  (void)t->set_order("docma_n");
  size_t rows = 0;
  for (auto _ : state) {
    for (t->go_top(); !t->eof(); t->skip()) {
      ++rows;
      benchmark::DoNotOptimize(t->text("doc_matr"));
    }
  }
  if (rows != static_cast<size_t>(kRows) * state.iterations()) state.SkipWithError("scan missed rows");
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ScanInTagOrder)->Unit(benchmark::kMillisecond);

void BM_Seek10k(benchmark::State& state) {
  auto t = Table::open(filled(kRows), "docma", Share::Exclusive);
  (void)t->set_order("docma_n");
  std::mt19937 rng(2);
  int found = 0;
  for (auto _ : state) {
    for (int k = 0; k < 10000; ++k) found += t->seek(bench_rows::docma_n_key(1 + static_cast<int>(rng() % kRows)));
  }
  if (found != 10000 * static_cast<int>(state.iterations())) state.SkipWithError("seek missed");
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Seek10k)->Unit(benchmark::kMillisecond);

void BM_RebuildTags(benchmark::State& state) {
  fs::path d = fixture().dir / "rebuild";
  fs::remove_all(d);
  fs::create_directories(d);
  for (const char* f : {"docma.dbf", "docma.fpt", "docma.cdx"}) fs::copy_file(filled(kRows) / f, d / f);
  auto t = Table::open(d, "docma", Share::Exclusive);
  for (auto _ : state) {
    (void)t->delete_tags();
    make_tags(*t);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RebuildTags)->Unit(benchmark::kMillisecond)->Iterations(3);

// One document saved into a 100,000-row docma: the row with its note, the four tags,
// the three files synced.
void BM_SaveOneDocument(benchmark::State& state) {
  fs::path d = fixture().dir / "save";
  fs::remove_all(d);
  fs::create_directories(d);
  for (const char* f : {"docma.dbf", "docma.fpt", "docma.cdx"}) fs::copy_file(filled(kRows) / f, d / f);
  auto t = Table::open(d, "docma", Share::Shared);
  std::mt19937 rng(5);
  int i = kRows;
  SyncMeter meter;
  for (auto _ : state) {
    ++i;
    auto row = bench_rows::docma_row(i - i % 10, rng, docma_structure());  // with its note
    if (!t->append(row).ok()) state.SkipWithError("save failed");
  }
  meter.pause();
  meter.report(state, static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SaveOneDocument)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_Pack(benchmark::State& state) {
  SyncMeter meter;
  for (auto _ : state) {
    state.PauseTiming();
    fs::path d = fixture().dir / "pack";
    fs::remove_all(d);
    fs::create_directories(d);
    for (const char* f : {"docma.dbf", "docma.fpt", "docma.cdx"}) fs::copy_file(filled(kRows) / f, d / f);
    auto t = Table::open(d, "docma", Share::Exclusive);
    t->begin();
    for (uint32_t r = 1; r <= t->record_count(); r += 10) {
      (void)t->go_to(r);
      (void)t->mark_deleted();
    }
    (void)t->commit();
    state.ResumeTiming();
    meter.resume();
    (void)t->pack();
    meter.pause();
    state.PauseTiming();
    t->close().ok();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
  meter.report(state, static_cast<double>(state.iterations()));
}
BENCHMARK(BM_Pack)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
