/*
 * Reads the document and animal that the outputs work on, and turns a part text into codes,
 * weights and a recipient. Document fields all pass through docma(), which seeks the row by
 * doc_key at each call, so a read does not depend on where earlier code left the shared table. The
 * weight functions and group_recipient() build on codes_in(), which fixes the order and removes
 * repeats.
 */
#include "emission/emission_context.h"

#include <cmath>

#include "common/helpers.h"
#include "documents/document_logic.h"
#include "emission/weights.h"

namespace emission {

using common::q;

// Steps two characters at a time, so a single character left at the end is ignored; "msXXmd" gives
// MS and MD. Repeated codes are kept.
QStringList codes_of(const QString& parte) {
  QStringList out;
  for (int i = 0; i + 1 < parte.size(); i += 2) {
    const QString c = parte.mid(i, 2).toUpper();
    for (const char* k : kBlockOrder)
      if (c == QLatin1String(k)) out << c;
  }
  return out;
}

// The result follows `order`, not the text, and names each code once: "ASMSMS" in kBlockOrder
// gives MS, AS.
QStringList codes_in(const QString& parte, const std::array<const char*, 8>& order) {
  const QStringList mine = codes_of(parte);
  QStringList out;
  for (const char* k : order)
    if (mine.contains(QLatin1String(k))) out << QString::fromLatin1(k);
  return out;
}

// Moves the cursor of the shared table even though the method is const.
xbase::Table* Emission::docma() const {
  if (!ctx || !ctx->tables.docma) return nullptr;
  return documents::seek_docma(*ctx->tables.docma, doc_key) ? ctx->tables.docma : nullptr;
}

QString Emission::text(const char* field) const {
  xbase::Table* t = docma();
  return t ? q(t->text(field)) : QString();
}

QString Emission::part_text(const QString& code, const char* suffix) const {
  xbase::Table* t = docma();
  return t ? q(t->text(prefix(code) + suffix)) : QString();
}

double Emission::part_number(const QString& code, const char* suffix) const {
  xbase::Table* t = docma();
  return t ? t->number(prefix(code) + suffix) : 0;
}

xbase::Date Emission::date(const char* field) const {
  xbase::Table* t = docma();
  return t ? t->date(field) : xbase::Date{};
}

// Reads the row where anima_dati stands now; unlike docma(), nothing here seeks, so the caller
// must have positioned it.
QString Emission::animal(const char* field) const {
  if (!anima_dati || !anima_dati->is_open() || anima_dati->eof() || !anima_dati->has_field(field))
    return {};
  return q(anima_dati->text(field));
}

xbase::Date Emission::animal_date(const char* field) const {
  if (!anima_dati || !anima_dati->is_open() || anima_dati->eof() || !anima_dati->has_field(field))
    return {};
  return anima_dati->date(field);
}

qint64 part_grams(const Emission& e, const QString& code) {
  return part_grams(int(std::llround(e.part_number(code, "_peso"))),
                    int(std::llround(e.part_number(code, "_resa"))));
}

qint64 group_grams(const Emission& e, const QString& parte) {
  qint64 g = 0;
  for (const QString& c : codes_in(parte, kBlockOrder)) g += part_grams(e, c);
  return g;
}

// A yield of 100 makes the weight count in full: 123 kg adds 123000 g, whatever "_resa" holds.
qint64 plain_grams(const Emission& e, const QString& parte) {
  qint64 g = 0;
  for (const QString& c : codes_in(parte, kBlockOrder))
    g += part_grams(int(std::llround(e.part_number(c, "_peso"))), 100);
  return g;
}

// Takes the first code in block order, not text order: "ADMS" reads the MS fields.
QString group_recipient(const Emission& e, const QString& parte) {
  const QStringList codes = codes_in(parte, kBlockOrder);
  if (codes.isEmpty()) return {};
  return e.part_text(codes.first(), "_prov") + e.part_text(codes.first(), "_codi");
}

}  // namespace emission
