/*
 * Looks up and resets the service's in-memory data. The finders scan their vectors in order,
 * return the first match and give null when there is none. They take no lock, and the pointers
 * they return lead into those vectors, so they hold only until the vector grows or is cleared.
 */
#include "docvarn-sim/state.h"

#include "platform/clock.h"

namespace docvarn {

namespace {
// Applied to both sides of a comparison, so "vr01001 " matches "VR01001". Blanks inside a code are
// kept.
QString norm(const QString& s) { return s.trimmed().toUpper(); }
}  // namespace

// For example "ls " becomes "LS" and gives 3.
int part_index(const QString& code) {
  const QString c = norm(code);
  for (size_t i = 0; i < kPartCodes.size(); ++i)
    if (c == QLatin1String(kPartCodes[i])) return static_cast<int>(i);
  return -1;
}

QDate sim_today() {
  const platform::LocalDateTime t = platform::now();
  return QDate(t.year, t.month, t.day);
}

DocumentPart* Document::part(const QString& code) {
  const int i = part_index(code);
  return i < 0 ? nullptr : &parts[static_cast<size_t>(i)];
}

const DocumentPart* Document::part(const QString& code) const {
  const int i = part_index(code);
  return i < 0 ? nullptr : &parts[static_cast<size_t>(i)];
}

// Parts are fetched by code because this order differs from kPartCodes: with MD and AS printable
// the result is "ASMD", though MD is stored first. The eight codes are all in kPartCodes, so
// part() cannot return null here.
QString Document::printable_parts() const {
  static const char* const order[] = {"MS", "AS", "LS", "PS", "MD", "AD", "LD", "PD"};
  QString out;
  for (const char* code : order) {
    const DocumentPart* p = part(QLatin1String(code));
    if (p->printable()) out += QLatin1String(code);
  }
  return out;
}

// Each switch goes back to its default, which for stampe_marks_printed is true. A field added to
// State needs its reset here too.
void State::clear() {
  users.clear();
  slaughterhouses.clear();
  animals.clear();
  farms.clear();
  butchers.clear();
  laboratories.clear();
  restaurants.clear();
  intermediaries.clear();
  documents.clear();
  lots.clear();
  processings.clear();
  load_titles.clear();
  forced_next_number.reset();
  refuse_next_save.reset();
  next_save_without_rows = false;
  refuse_processing_rows.clear();
  next_processing_answer_rows = 0;
  refuse_next_mark = false;
  refuse_registra.clear();
  stampe_marks_printed = true;
  cached_answers = {};
}

// The role is part of the key: a code stored under another role is not found.
User* State::find_user(const QString& code, int role) {
  const QString c = norm(code);
  for (User& u : users)
    if (u.role == role && norm(u.code) == c) return &u;
  return nullptr;
}

Slaughterhouse* State::find_slaughterhouse(const QString& code) {
  const QString c = norm(code);
  for (Slaughterhouse& s : slaughterhouses)
    if (norm(s.code) == c) return &s;
  return nullptr;
}

const Animal* State::find_animal(const QString& ear_tag) const {
  const QString t = norm(ear_tag);
  // Without this a blank tag would match an animal stored without one.
  if (t.isEmpty()) return nullptr;
  for (const Animal& a : animals)
    if (norm(a.ear_tag) == t) return &a;
  return nullptr;
}

// The type is trimmed but, unlike the codes, compared with its case.
Document* State::find_document(const QString& doc_tipo, int doc_nume) {
  const QString t = doc_tipo.trimmed();
  for (Document& d : documents)
    if (d.doc_nume == doc_nume && d.doc_tipo.trimmed() == t) return &d;
  return nullptr;
}

const Document* State::find_document(const QString& doc_tipo, int doc_nume) const {
  // The non-const overload only reads, so the cast modifies nothing, and the result is const
  // again.
  return const_cast<State*>(this)->find_document(doc_tipo, doc_nume);
}

Document* State::find_document_by_number(int doc_nume) {
  for (Document& d : documents)
    if (d.doc_nume == doc_nume) return &d;
  return nullptr;
}

// The exact pass runs over all lots first, so "ABCDEFGHIJ" finds the lot of that name even when
// "ABCDEFGHIJ22" is stored before it. Only failing that does the prefix pass return the longer
// one.
Lot* State::find_lot(const QString& lotto_n) {
  const QString n = lotto_n.trimmed();
  if (n.isEmpty()) return nullptr;
  for (Lot& l : lots)
    if (l.lotto_n.trimmed() == n) return &l;
  // A local lotto_ing keeps only the first 10 characters of a longer lot name.
  if (n.size() == 10)
    for (Lot& l : lots)
      if (l.lotto_n.trimmed().left(10) == n) return &l;
  return nullptr;
}

// The reverse of the shortening in find_lot(): asked for "ABCDEFGHIJ22", it also collects
// processings stored under "ABCDEFGHIJ". A name of 10 characters or fewer matches only itself.
std::vector<const Processing*> State::processings_of(const QString& lotto_n) const {
  std::vector<const Processing*> out;
  const QString n = lotto_n.trimmed();
  for (const Processing& p : processings)
    if (p.lotto_ing.trimmed() == n || (n.size() > 10 && p.lotto_ing.trimmed() == n.left(10)))
      out.push_back(&p);
  return out;
}

// Province and code are joined before the comparison: "VR" and "00123" match "vr00123".
const Laboratory* State::find_laboratory(const QString& code) const {
  const QString c = norm(code);
  for (const Laboratory& l : laboratories)
    if (norm(l.prov + l.codi) == c) return &l;
  return nullptr;
}

const Intermediary* State::find_intermediary(const QString& code) const {
  const QString c = norm(code);
  for (const Intermediary& i : intermediaries)
    if (norm(i.prov + i.codi) == c) return &i;
  return nullptr;
}

const Butcher* State::find_butcher(const QString& code) const {
  const QString c = norm(code);
  for (const Butcher& b : butchers)
    if (norm(b.prov + b.codi) == c) return &b;
  return nullptr;
}

}  // namespace docvarn
