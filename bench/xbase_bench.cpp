// Table engine on a table shaped like the slaughter documents (73 fields, four tags):
// appends, a full scan, seeks, a rebuild of the tags, pack.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include "platform/xbase/table.h"

namespace {

namespace fs = std::filesystem;
using namespace xbase;

constexpr int kRows = 100000;

Structure docma_structure() {
  Structure s = {{"doc_nume", 'C', 10, 0}, {"doc_tipo", 'C', 1, 0}, {"doc_matr", 'C', 14, 0}, {"doc_data", 'D', 8, 0},
                 {"pro_prov", 'C', 2, 0},  {"pro_codi", 'C', 5, 0}, {"tra_prov", 'C', 2, 0},  {"tra_codi", 'C', 5, 0},
                 {"int_prov", 'C', 2, 0},  {"int_codi", 'C', 5, 0}, {"con_prov", 'C', 2, 0},  {"con_codi", 'C', 5, 0},
                 {"mat_data", 'D', 8, 0},  {"mat_prov", 'C', 2, 0}, {"mat_codi", 'C', 5, 0},  {"mat_nume", 'C', 10, 0}};
  for (const char* p : {"ms", "md", "as", "ls", "ps", "ad", "ld", "pd"}) {
    std::string b = p;
    s.push_back({b + "_prov", 'C', 2, 0});
    s.push_back({b + "_codi", 'C', 5, 0});
    s.push_back({b + "_peso", 'N', 3, 0});
    s.push_back({b + "_chip", 'C', 8, 0});
  }
  Structure tail = {{"doc_seur", 'C', 1, 0},  {"doc_ingr", 'C', 1, 0},  {"doc_peso", 'N', 4, 0}, {"doc_note", 'M', 4, 0},
                    {"data_ins", 'C', 13, 0}, {"data_mod", 'C', 13, 0}, {"utente", 'C', 10, 0}, {"validi", 'C', 1, 0}};
  s.insert(s.end(), tail.begin(), tail.end());
  for (const char* p : {"md", "ms", "ad", "ld", "pd", "as", "ls", "ps"}) s.push_back({std::string(p) + "_resa", 'N', 3, 0});
  Structure end = {{"doc_fatt", 'C', 1, 0}, {"doc_tani", 'C', 1, 0}, {"doc_conf", 'C', 1, 0}, {"data_fat", 'D', 8, 0},
                   {"lab_prov", 'C', 2, 0}, {"lab_codi", 'C', 5, 0}, {"lab_intp", 'C', 2, 0}, {"lab_intc", 'C', 5, 0},
                   {"doc_web", 'C', 1, 0}};
  s.insert(s.end(), end.begin(), end.end());
  return s;
}

void make_tags(Table& t) {
  (void)t.create_tag("docma_n", "DOC_TIPO+DOC_NUME");
  (void)t.create_tag("docma_c", "DOC_MATR");
  (void)t.create_tag("docma_p", "PRO_PROV+PRO_CODI");
  (void)t.create_tag("docma_m", "MAT_PROV+MAT_CODI+DTOS(MAT_DATA)");
}

std::string num10(int n) {
  char b[16];
  std::snprintf(b, sizeof b, "%10d", n);
  return b;
}

Assignments row(int i, std::mt19937& rng) {
  char matr[16], codi[8];
  std::snprintf(matr, sizeof matr, "IT%012u", static_cast<unsigned>(rng() % 1000000000u));
  std::snprintf(codi, sizeof codi, "%05u", static_cast<unsigned>(rng() % 100000u));
  return {{"doc_nume", num10(i)},
          {"doc_tipo", std::string(1, static_cast<char>('1' + i % 2))},
          {"doc_matr", std::string(matr)},
          {"doc_data", Date{2008, 1 + i % 12, 1 + i % 28}},
          {"pro_prov", std::string("TO")},
          {"pro_codi", std::string(codi)},
          {"mat_data", Date{2008, 1 + i % 12, 1 + i % 28}},
          {"mat_prov", std::string("CN")},
          {"mat_codi", std::string("00") + std::to_string(100 + i % 50)},
          {"mat_nume", num10(i % 5000)},
          {"ms_prov", std::string("TO")},
          {"ms_codi", std::string("12345")},
          {"ms_peso", static_cast<double>(i % 999)},
          {"md_peso", static_cast<double>((i * 7) % 999)},
          {"doc_seur", std::string("U")},
          {"doc_ingr", std::string("3")},
          {"data_ins", std::string("20080203 1015")},
          {"utente", std::string("controllo")},
          {"validi", std::string("1")},
          {"ms_resa", 80.0},
          {"doc_tani", std::string("A")}};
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

void fill(const fs::path& dir) {
  auto t = Table::create(dir, "docma", docma_structure());
  make_tags(*t);
  std::mt19937 rng(1);
  for (int i = 1; i <= kRows; ++i) (void)t->append(row(i, rng));
}

// The table the read benchmarks use, made once.
const fs::path& filled() {
  static fs::path dir = [] {
    fs::path d = fixture().dir / "filled";
    fs::create_directories(d);
    fill(d);
    return d;
  }();
  return dir;
}

void BM_Append100k(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    fs::path d = fixture().dir / "append";
    fs::remove_all(d);
    fs::create_directories(d);
    state.ResumeTiming();
    fill(d);  // includes the index written at close
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_Append100k)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FullScan(benchmark::State& state) {
  auto t = Table::open(filled(), "docma", Share::Exclusive);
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

void BM_Seek10k(benchmark::State& state) {
  auto t = Table::open(filled(), "docma", Share::Exclusive);
  (void)t->set_order("docma_n");
  std::mt19937 rng(2);
  int found = 0;
  for (auto _ : state) {
    for (int k = 0; k < 10000; ++k) {
      int i = 1 + static_cast<int>(rng() % kRows);
      found += t->seek(std::string(1, static_cast<char>('1' + i % 2)) + num10(i));
    }
  }
  if (found != 10000 * static_cast<int>(state.iterations())) state.SkipWithError("seek missed");
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Seek10k)->Unit(benchmark::kMillisecond);

void BM_RebuildTags(benchmark::State& state) {
  auto t = Table::open(filled(), "docma", Share::Exclusive);
  for (auto _ : state) {
    (void)t->delete_tags();
    make_tags(*t);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RebuildTags)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Pack(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    fs::path d = fixture().dir / "pack";
    fs::remove_all(d);
    fs::create_directories(d);
    for (const char* f : {"docma.dbf", "docma.fpt", "docma.cdx"}) fs::copy_file(filled() / f, d / f);
    auto t = Table::open(d, "docma", Share::Exclusive);
    for (uint32_t r = 1; r <= t->record_count(); r += 10) {
      (void)t->go_to(r);
      (void)t->mark_deleted();
    }
    state.ResumeTiming();
    (void)t->pack();
    state.PauseTiming();
    t->close().ok();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_Pack)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
