/*
 * Decides which parts can be certified and how the ticked ones are combined for a recipient.
 * refresh() turns the document row into enabled flags, names and cleared ticks; the form then
 * changes the ticks, and certifica() passes them to group_parts() and calls back for each group.
 * Afterwards it refreshes again, so parts that received a load title meanwhile become disabled.
 * The opening warnings stand apart from this and block nothing.
 */
#include "emission/docmca1_logic.h"

#include "common/helpers.h"
#include "common/messaggio.h"

namespace emission {

namespace {

// These indexes must follow kBlockOrder, since they address the same arrays and the join lists
// below.
enum { MS, MD, AS, LS, PS, AD, LD, PD };

// Join lists by lead, in kBlockOrder.
const std::array<std::vector<int>, 8> kJoins = {{
    {MD, AD, LD, PD},          // MS
    {AS, LS, PS},              // MD
    {LS, PS, AD, LD, PD},      // AS
    {PS, AD, LD, PD},          // LS
    {AD, LD, PD},              // PS
    {LD, PD},                  // AD
    {PD},                      // LD
    {},                        // PD
}};

bool is_half(int i) { return i == MS || i == MD; }
std::array<int, 3> quarters(int half) {
  return half == MS ? std::array<int, 3>{AS, LS, PS} : std::array<int, 3>{AD, LD, PD};
}
int half_of(int quarter) { return quarter == AS || quarter == LS || quarter == PS ? MS : MD; }

}  // namespace

const std::array<const char*, 8> kPartCaptions = {
    "Mezzena Sinistra",   "Mezzena Destra",     "Anteriore Sinistro", "Lombo Sinistro",
    "Posteriore Sinistro", "Anteriore Destro",  "Lombo Destro",       "Posteriore Destro"};

// Parts are tried as leads in block order. With AS, PS and AD ticked for one shop and LS for
// another, AS leads, passes over LS, and adds PS and AD to give "ASPSAD"; LS then leads a group of
// its own, and PS and AD are skipped as taken.
std::vector<Group> group_parts(const std::array<PartChoice, 8>& parts) {
  std::vector<Group> out;
  std::array<bool, 8> taken{};
  auto take = [&](int i) {
    taken[size_t(i)] = true;
    // A half covers its quarters, so a ticked quarter of the same side can neither join nor lead
    // afterwards.
    if (is_half(i))
      for (int q : quarters(i)) taken[size_t(q)] = true;
  };
  for (int lead = 0; lead < 8; ++lead) {
    if (!parts[size_t(lead)].ticked || taken[size_t(lead)]) continue;
    take(lead);
    if (!is_half(lead)) taken[size_t(half_of(lead))] = true;
    const QString& code = parts[size_t(lead)].recipient;
    Group g;
    g.parte = QString::fromLatin1(kBlockOrder[size_t(lead)]);
    g.prov = code.left(2);
    g.codi = code.mid(2, 5);
    for (int j : kJoins[size_t(lead)]) {
      const PartChoice& c = parts[size_t(j)];
      // The comparison covers the same seven characters that are split into prov and codi, so
      // anything stored beyond them does not separate two groups.
      if (!c.ticked || taken[size_t(j)] || c.recipient.left(7) != code.left(7)) continue;
      take(j);
      g.parte += QString::fromLatin1(kBlockOrder[size_t(j)]);
    }
    out.push_back(g);
  }
  return out;
}

// refresh() only ever clears these flags, so they must start as true.
Docmca1Logic::Docmca1Logic(const Emission& e) : e_(e) { enabled_.fill(true); }

QStringList Docmca1Logic::opening_warnings() const {
  QStringList w;
  const QString incomplete = QStringLiteral("Completare i dati del documento di macellazione");
  auto recipient = [&](int i) {
    return (e_.part_text(kBlockOrder[size_t(i)], "_prov") +
            e_.part_text(kBlockOrder[size_t(i)], "_codi")).trimmed();
  };
  bool any_recipient = false, any_weight = false;
  for (int i = 0; i < 8; ++i) {
    any_recipient = any_recipient || !recipient(i).isEmpty();
    any_weight = any_weight || e_.part_number(kBlockOrder[size_t(i)], "_peso") != 0;
  }
  if (e_.text("doc_matr").trimmed().isEmpty()) w << incomplete;
  if (!any_recipient) w << incomplete;
  if (!any_weight) w << incomplete;
  if (e_.date("mat_data").empty()) w << incomplete;
  if ((e_.text("mat_prov") + e_.text("mat_codi")).trimmed().isEmpty()) w << incomplete;
  auto any_of = [&](std::array<int, 3> qs) {
    for (int q : qs)
      if (!recipient(q).isEmpty()) return true;
    return false;
  };
  // A recipient on a half and another on one of its own quarters would assign the same meat twice.
  if (!recipient(MS).isEmpty() && any_of(quarters(MS)))
    w << QStringLiteral("Errore nella compilazione dei dati nella MEZZENA SINISTRA");
  if (!recipient(MD).isEmpty() && any_of(quarters(MD)))
    w << QStringLiteral("Errore nella compilazione dei dati nella MEZZENA DESTRA");
  return w;
}

void Docmca1Logic::show_opening_warnings(QWidget* parent) const {
  for (const QString& t : opening_warnings()) common::msg(t, parent);
}

// The first pass looks at load titles and the second at recipients. A title on AS disables AS and
// MS but leaves LS and PS free; a title on MS disables MS and its three quarters.
void Docmca1Logic::refresh() {
  for (int i = 0; i < 8; ++i) {
    const QString code = QString::fromLatin1(kBlockOrder[size_t(i)]);
    if (!e_.part_text(code, "_chip").trimmed().isEmpty()) {
      enabled_[size_t(i)] = false;
      if (is_half(i))
        for (int q : quarters(i)) enabled_[size_t(q)] = false;
      else
        enabled_[size_t(half_of(i))] = false;
    }
  }
  for (int i = 0; i < 8; ++i) {
    const QString code = QString::fromLatin1(kBlockOrder[size_t(i)]);
    const QString prov = e_.part_text(code, "_prov"), codi = e_.part_text(code, "_codi");
    if ((prov + codi).trimmed().isEmpty()) {
      // Without a recipient there is no one to certify for, whatever the title says.
      enabled_[size_t(i)] = false;
    } else if (e_.ctx) {
      // A box disabled by its title still gets the shop's name.
      labels_[size_t(i)] = common::retmac(e_.ctx->tables.macel, prov, codi);
    }
    ticked_[size_t(i)] = false;
  }
}

void Docmca1Logic::certifica(const std::function<void(const Group&)>& emit_group) {
  std::array<PartChoice, 8> choice;
  for (int i = 0; i < 8; ++i) {
    const QString code = QString::fromLatin1(kBlockOrder[size_t(i)]);
    // Choices are copied before any group is emitted, so changes that emission makes to the row do
    // not alter the groups of this run.
    choice[size_t(i)].ticked = ticked_[size_t(i)] && enabled_[size_t(i)];
    choice[size_t(i)].recipient = e_.part_text(code, "_prov") + e_.part_text(code, "_codi");
  }
  for (const Group& g : group_parts(choice)) {
    // Tested before each group, because the previous emission may have ended the work.
    if (e_.abandoned()) break;
    emit_group(g);
  }
  // refresh() reads the document row again, which is avoided once the work is abandoned.
  if (!e_.abandoned()) refresh();
}

}  // namespace emission
