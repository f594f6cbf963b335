/*
 * Builds a one-row table on disk whose columns depend on the output variant, fills it from the
 * lot, the processing, the config and the caller's values, and deletes the file when its owner
 * goes. The column lists are put together from a shared head and tail around a middle part that
 * varies. create() must succeed before fill(), which gathers the values for all variants and then
 * drops those the table has no column for.
 */
#include "processing/lavor_web.h"

#include <cmath>

#include "common/helpers.h"
#include "platform/clock.h"
#include "store/config.h"

namespace processing {

namespace {

using common::q;
using xbase::Field;

Field c(const char* name, int width) { return {name, 'C', width, 0}; }
Field d(const char* name) { return {name, 'D', 8, 0}; }
Field n(const char* name, int width) { return {name, 'N', width, 0}; }

// cons_r1 ... nas_data, the head every variant shares.
xbase::Structure head() {
  return {c("cons_r1", 27), c("cons_r2", 27), c("cons_r3", 27), c("cons_r4", 27), c("ente_r1", 27),
          c("ente_r2", 27), c("lotto_n", 10), c("doc_nume", 10), c("doc_tipo", 1), c("doc_matr", 14),
          d("doc_data"),    c("sog_razz", 50), c("sog_sess", 10), d("nas_data")};
}
// From des_part to the end, shared by every variant.
xbase::Structure tail() {
  return {c("des_part", 20), c("des_prov", 2), c("des_codi", 5), c("des_ragi", 50), n("des_peso", 3),
          c("doc_tani", 1),  c("doc_seur", 1), c("doc_ingr", 1), n("doc_peso", 4)};
}
// Appends the parts in the order given, so the argument order is the column order of the table.
xbase::Structure join(std::initializer_list<xbase::Structure> parts) {
  xbase::Structure out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Head (14) and tail (9) are fixed, so the middle sets the total: 16 columns give 39 for Stampa,
// 11 give 34 with ean128, which leaves out pro_ragi and the four int_ and lab_int columns.
xbase::Structure stampa_fields(bool ean128) {
  xbase::Structure mid = {c("pro_ragic", ean128 ? 15 : 27)};
  if (!ean128) mid.push_back(c("pro_ragi", 27));
  xbase::Structure more = {c("pro_indic", 27), c("nas_ragi", 50), c("con_nome", 50), d("mat_data"),
                           c("mat_ragi", 50),  c("mat_bcee", 10), c("mat_nume", 10)};
  mid.insert(mid.end(), more.begin(), more.end());
  if (!ean128) {
    xbase::Structure holder = {c("int_prov", 2), c("int_codi", 5), c("lab_intp", 2), c("lab_intc", 5)};
    mid.insert(mid.end(), holder.begin(), holder.end());
  }
  xbase::Structure lab = {c("lab_ragi", 50), c("lab_bcee", 10), c("lab_resp", 27)};
  mid.insert(mid.end(), lab.begin(), lab.end());
  return join({head(), mid, tail()});
}

// The common middle has 17 columns, 40 in all. mat_indi changes place with the variant: before
// mat_bcee for ChipLaboratorio (41), after mat_nume and followed by the laboratory code for
// ChipMacelleria (43). Insertion order matters here.
xbase::Structure pdf_fields(WebVariant v) {
  xbase::Structure mid = {c("pro_ragic", 15), c("pro_indic", 27), c("nas_ragi", 50), c("con_nome", 50),
                          c("mat_prov", 2),   c("mat_codi", 5),   c("pro_prov", 2),  c("pro_codi", 5),
                          c("pro_ragi", 50),  c("pro_cap", 5),    d("mat_data"),     c("mat_ragi", 50)};
  if (v == WebVariant::ChipLaboratorio) mid.push_back(c("mat_indi", 50));
  mid.push_back(c("mat_bcee", 10));
  mid.push_back(c("mat_nume", 10));
  if (v == WebVariant::ChipMacelleria) {
    mid.push_back(c("mat_indi", 50));
    mid.push_back(c("lab_prov", 2));
    mid.push_back(c("lab_codi", 5));
  }
  xbase::Structure lab = {c("lab_ragi", 50), c("lab_bcee", 10), c("lab_resp", 27)};
  mid.insert(mid.end(), lab.begin(), lab.end());
  return join({head(), mid, tail()});
}

// A column the source table lacks reads as an empty string, so fill() can ask for every name
// without knowing the table's layout.
QString field(const xbase::Table& t, const char* name) {
  return t.has_field(name) ? q(t.text(name)) : QString();
}

}  // namespace

const xbase::Structure& lavor_web_structure(WebVariant v) {
  // Built once on the first call and kept for the whole run, so the returned references stay
  // valid.
  static const xbase::Structure stampa = stampa_fields(false), ean128 = stampa_fields(true),
                                pdf = pdf_fields(WebVariant::Pdf417),
                                chip = pdf_fields(WebVariant::ChipMacelleria),
                                chipl = pdf_fields(WebVariant::ChipLaboratorio);
  switch (v) {
    case WebVariant::Stampa: return stampa;
    case WebVariant::Ean128: return ean128;
    case WebVariant::Pdf417:
    case WebVariant::FileCsv: return pdf;
    case WebVariant::ChipMacelleria: return chip;
    case WebVariant::ChipLaboratorio: return chipl;
  }
  // Reached only by a value outside the enumeration; the switch covers every named variant.
  return pdf;
}

// The old file is removed first and the result ignored, since having nothing to remove is the
// normal case. A real obstacle shows up as the error of the create call.
platform::Result<LavorWeb> LavorWeb::create(const std::filesystem::path& dir, WebVariant v) {
  (void)xbase::Table::remove(dir, kLavorWeb);
  auto t = xbase::Table::create(dir, kLavorWeb, lavor_web_structure(v));
  if (!t) return t.error();
  return LavorWeb(dir, v, std::move(t.value()));
}

LavorWeb::LavorWeb(std::filesystem::path dir, WebVariant v, xbase::Table t)
    : dir_(std::move(dir)), variant_(v), table_(std::move(t)) {}

// The moved-from handle owns nothing: only the last owner drops the file.
LavorWeb::LavorWeb(LavorWeb&& other) noexcept
    : dir_(std::move(other.dir_)), variant_(other.variant_), table_(std::move(other.table_)) {
  // Moving from an optional leaves it engaged, so without this reset the destructor of the source
  // would go on to delete the file now in use by the new owner.
  other.table_.reset();
}

LavorWeb::~LavorWeb() {
  if (!table_) return;
  (void)table_->close();
  // The table object goes before the file is removed, so no handle of ours is left on it.
  table_.reset();
  (void)xbase::Table::remove(dir_, kLavorWeb);
}

platform::Status LavorWeb::fill(Work& w, const WebSource& src) {
  const xbase::Table& lot = *src.lotti_r;
  const xbase::Table& lv = *src.lavor_r;
  const double peso = lv.number("peso_cer");
  // The check uses the rounded weight, the same value stored below: 999.4 becomes 999 and passes,
  // 999.5 becomes 1000 and is refused because des_peso has three digits. It comes first, so a
  // refusal writes nothing.
  if (std::llround(peso) > 999)
    return platform::fail("Peso certificato di " + std::to_string(std::llround(peso)) +
                          " kg non ammesso: il documento ne riporta al massimo 999");
  const bool stampa = variant_ == WebVariant::Stampa;
  auto text = [](const QString& s) { return xbase::Value(s.toStdString()); };
  xbase::Assignments a;
  xbase::Table* config = w.tables.config;
  for (int i = 1; i <= 6; ++i) {
    const QString line = config && config->is_open() ? store::config_line(*config, 1, i) : QString();
    const std::string name = i <= 4 ? "cons_r" + std::to_string(i) : "ente_r" + std::to_string(i - 4);
    a.emplace_back(name, text(line));
  }
  const QString riga09 = config && config->is_open() ? store::config_line(*config, 1, 9) : QString();
  const platform::LocalDateTime now = platform::now();
  a.emplace_back("lotto_n", text(field(lv, "lotto_ing")));
  for (const char* f : {"doc_nume", "doc_tipo", "doc_matr", "sog_sess", "pro_ragic", "pro_indic",
                        "pro_prov", "pro_codi", "pro_cap", "nas_ragi", "con_nome", "mat_prov",
                        "mat_codi", "mat_ragi", "mat_bcee", "mat_nume", "mat_indi", "doc_tani",
                        "doc_seur", "doc_ingr"})
    a.emplace_back(f, text(field(lot, f)));
  a.emplace_back("doc_data", xbase::Date{now.year, now.month, now.day});
  a.emplace_back("sog_razz", text(src.sog_razz));
  a.emplace_back("nas_data", lot.date("nas_data"));
  a.emplace_back("mat_data", lot.date("mat_data"));
  a.emplace_back("doc_peso", lot.number("doc_peso"));
  // Stampa prints the lot's pro_ragic in both pro_ragic and pro_ragi; the other variants that have
  // the column take the lot's own pro_ragi.
  a.emplace_back("pro_ragi", text(stampa ? field(lot, "pro_ragic") : field(lot, "pro_ragi")));
  a.emplace_back("int_prov", text(field(lv, "int_prov")));
  a.emplace_back("int_codi", text(field(lv, "int_codi")));
  // The processing's laboratory code is assigned under two pairs of names, because Stampa calls
  // the columns lab_intp and lab_intc and ChipMacelleria lab_prov and lab_codi.
  a.emplace_back("lab_intp", text(field(lv, "lab_prov")));
  a.emplace_back("lab_intc", text(field(lv, "lab_codi")));
  a.emplace_back("lab_prov", text(field(lv, "lab_prov")));
  a.emplace_back("lab_codi", text(field(lv, "lab_codi")));
  a.emplace_back("lab_ragi", text(src.lab_ragi));
  a.emplace_back("lab_bcee", text(src.lab_bcee));
  a.emplace_back("lab_resp", text(stampa ? w.chi_nome : riga09));
  a.emplace_back("des_part", text(field(lv, "taglio").left(20)));
  // FileCsv shares the column list of Pdf417 but not this condition, so its destination code
  // columns exist and stay empty.
  const bool coded = variant_ == WebVariant::Pdf417;
  a.emplace_back("des_prov", text(coded ? src.destination.prov : QString()));
  a.emplace_back("des_codi", text(coded ? src.destination.codi : QString()));
  a.emplace_back("des_ragi", text(src.destination.name));
  a.emplace_back("des_peso", double(std::llround(peso)));
  // The list above is the union of all variants. This keeps only names present in the table, so a
  // new column needs both an entry in the structure and an assignment here.
  std::erase_if(a, [this](const auto& kv) { return !table_->has_field(kv.first); });
  return table_->append(a);
}

}  // namespace processing
