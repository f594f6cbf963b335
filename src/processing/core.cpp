/*
 * Turns a processing entry into a row of `lavor` and reads such rows back for the lists.
 * check_entry judges an entry with the help of parse_weight, lot_too_long and taglio, and
 * lavor_assignments builds the row's fields, taking the destination part from destination_fields.
 * In the other direction read_destination classifies a stored row, and destination_name, des_tipo
 * and list_line work from that result. lavor_assignments repeats none of the checks, so an entry
 * has to be accepted first. Only the constant cut list outlives a call, but controlla_lotti moves
 * the position of the tables it is given.
 */
#include "processing/core.h"

#include <QDate>
#include <array>

#include "common/helpers.h"
#include "platform/clock.h"
#include "store/layouts.h"

namespace processing {

namespace {

using common::q;
using xbase::Value;

Value text(const QString& s) { return Value(s.toStdString()); }

struct Cut {
  const char* text;
  bool carcass;  // may go on without a cutting laboratory
};

// The order here is the order of the cut box. The size must follow the rows: too few rows would
// leave a null text, shown as an empty line. Keep the texts in plain ASCII, because cut_list reads
// them as UTF-8 and taglio compares them as Latin-1, and an accented letter would no longer match
// itself.
const std::array<Cut, 43> kCuts = {{
    {"ANIMALE INTERO", true},         {"MEZZENA", true},
    {"MEZZENA S/L C/P", true},        {"MEZZENA S/L S/P", true},
    {"POSTERIORE S/P S/C", true},     {"POSTERIORE C/P S/C", true},
    {"POSTERIORE S/P C/C", true},     {"POSTERIORE C/P C/C", true},
    {"LOMBATA S/P S/C", true},        {"LOMBATA C/P S/C", true},
    {"LOMBATA S/P C/C", true},        {"LOMBATA C/P C/C", true},
    {"ANTERIORE S/P S/C", true},      {"ANTERIORE C/P S/C", true},
    {"ANTERIORE S/P C/C", true},      {"ANTERIORE C/P C/C", true},
    {"PERA", true},                   {"PISTOLA", true},
    {"COPERTINA (ant)", false},       {"COPERTINA DI SOTTO (ant)", false},
    {"REALE (ant)", false},           {"GIRELLO DI SPALLA (ant)", false},
    {"COLLO (ant)", false},           {"SOTTOSPALLA (ant)", false},
    {"PANCIA (ant)", true},           {"FESONE DI SPALLA (ant)", false},
    {"MUSCOLO ANT. (ant)", false},    {"POLPA DI SPALLA (ant)", false},
    {"MACINATO (ant)", false},        {"COSTATE (ant)", false},
    {"PUNTA DI PETTO (ant)", false},  {"LOMBATA+FILETTO (pos)", false},
    {"GIRELLO (pos)", false},         {"CAMPANELLO (pos)", false},
    {"MUSCOLO POS (pos)", false},     {"SOTTOFESA (pos)", false},
    {"FIANCHETTO (pos)", false},      {"FESA (pos)", false},
    {"NOCE (pos)", false},            {"SCAMONE (pos)", false},
    {"MACINATO (pos)", false},        {"FILETTO (pos)", false},
    {"TAGLI MISTI", false},
}};

ui::Prompt stop(const char* msg, const char* title = kTitleSezionamento) {
  return {QString::fromUtf8(msg), ui::Icon::Stop, QString::fromUtf8(title), ui::Buttons::Ok};
}
ui::Prompt plain(const char* msg) {
  return {QString::fromUtf8(msg), ui::Icon::None, QString(), ui::Buttons::Ok};
}

QString field(const xbase::Table& t, const char* name) { return q(t.text(name)); }
// A field or box holding only blanks counts as empty; the checks and read_destination all rely on
// this.
bool set(const QString& s) { return !s.trimmed().isEmpty(); }

}  // namespace

const QStringList& cut_list() {
  // Built once, on the first call, so callers can keep the reference.
  static const QStringList list = [] {
    QStringList l;
    for (const Cut& c : kCuts) l << QString::fromUtf8(c.text);
    return l;
  }();
  return list;
}

bool taglio(const QString& cut) {
  // A text that is not in the table, the empty one included, answers false just like a cut that
  // needs a laboratory.
  for (const Cut& c : kCuts)
    if (c.carcass && cut == QLatin1String(c.text)) return true;
  return false;
}

Kind kind_from_option(int option) {
  // The range is tested before the cast, so 0, 8 or a negative option becomes None and no Kind
  // outside the enumeration gets into the switches.
  return option >= 1 && option <= 7 ? static_cast<Kind>(option) : Kind::None;
}

QString kind_caption(Kind kind) {
  switch (kind) {
    case Kind::Intermediario: return QStringLiteral("Intermediario");
    case Kind::LabSezionamento: return QStringLiteral("Lab. Sezionamento");
    case Kind::Macelleria: return QStringLiteral("Macelleria");
    case Kind::Ristorante: return QStringLiteral("Ristorante");
    case Kind::Mensa: return QStringLiteral("Mensa");
    case Kind::RistoranteNonIscritto: return QStringLiteral("Ristorante NON ISCRITTO");
    case Kind::Altro: return QStringLiteral("ALTRO");
    case Kind::None: break;
  }
  return {};
}

// Must name the same kinds as register_of, and the same ones that get a code pair in
// destination_fields.
bool has_code(Kind kind) {
  return kind == Kind::Intermediario || kind == Kind::LabSezionamento ||
         kind == Kind::Macelleria || kind == Kind::Ristorante;
}

std::optional<common::Register> register_of(Kind kind) {
  switch (kind) {
    case Kind::Intermediario: return common::Register::Interm;
    case Kind::LabSezionamento: return common::Register::Labse;
    case Kind::Macelleria: return common::Register::Macel;
    case Kind::Ristorante: return common::Register::Ris;
    default: return std::nullopt;
  }
}

QString fixed_name(Kind kind) {
  if (kind == Kind::Mensa) return QStringLiteral("MENSA");
  if (kind == Kind::RistoranteNonIscritto) return QStringLiteral("RISTORANTE");
  return {};
}

xbase::Assignments destination_fields(const Destination& d) {
  xbase::Assignments a;
  // Declassed goods win over the kind: whatever d.kind still holds, no code is written.
  // read_destination looks at the codes first, so a code in this row would hide the declassing.
  if (d.declassato) {
    a.push_back({"decla", 1.0});
    a.push_back({"lav_dest", text(d.name)});
    return a;
  }
  // Written for each destination that is not declassed, even for None, which then adds nothing
  // more.
  a.push_back({"decla", 0.0});
  switch (d.kind) {
    case Kind::Intermediario:
      a.push_back({"new_intp", text(d.prov)});
      a.push_back({"new_intc", text(d.codi)});
      break;
    case Kind::LabSezionamento:
      a.push_back({"new_labp", text(d.prov)});
      a.push_back({"new_labc", text(d.codi)});
      break;
    case Kind::Macelleria:
      a.push_back({"mac_prov", text(d.prov)});
      a.push_back({"mac_codi", text(d.codi)});
      break;
    case Kind::Ristorante:
      a.push_back({"ris_prov", text(d.prov)});
      a.push_back({"ris_codi", text(d.codi)});
      break;
    case Kind::Mensa:
    case Kind::RistoranteNonIscritto:
      a.push_back({"lav_dest", text(fixed_name(d.kind))});
      break;
    case Kind::Altro:
      a.push_back({"lav_dest", text(d.name.trimmed())});
      break;
    case Kind::None:
      break;
  }
  return a;
}

RowDestination read_destination(const xbase::Table& row) {
  RowDestination d;
  // Fills d only when the province is set, so a failed try leaves the result untouched for the
  // next one. A row with a code but no province is passed over.
  auto coded = [&](Target t, const char* p, const char* c) {
    if (!set(field(row, p))) return false;
    d.target = t;
    d.prov = field(row, p);
    d.codi = field(row, c);
    return true;
  };
  // The || chain stops at the first pair that is set, so its order is the precedence: with both
  // new_intp and mac_prov filled, the row reads as Intermediary.
  if (coded(Target::Intermediary, "new_intp", "new_intc") ||
      coded(Target::Laboratory, "new_labp", "new_labc") ||
      coded(Target::Butcher, "mac_prov", "mac_codi") ||
      coded(Target::Restaurant, "ris_prov", "ris_codi"))
    return d;
  d.text = common::trim_right(field(row, "lav_dest"));
  // decla is tested before the text, yet the text is kept: decla 1 with "MENSA" gives Declassed
  // with text "MENSA", which des_tipo still needs.
  if (row.number("decla") != 0)
    d.target = Target::Declassed;
  else if (set(d.text))
    d.target = Target::Text;
  return d;
}

QString destination_name(const common::Registers& r, const RowDestination& d,
                         bool declassed_caption) {
  QString name;
  switch (d.target) {
    case Target::Intermediary: name = common::retint(r, d.prov, d.codi); break;
    case Target::Laboratory: name = common::retlab(r, d.prov, d.codi); break;
    case Target::Butcher: name = common::retmac(r, d.prov, d.codi); break;
    case Target::Restaurant: name = common::retris(r, d.prov, d.codi); break;
    case Target::Text: name = d.text; break;
    case Target::Declassed:
      // The condition groups as (text set or caption not wanted): only declassed goods without
      // text, in a list that wants the caption, get "DECLASSATA".
      name = set(d.text) || !declassed_caption ? d.text : QStringLiteral("DECLASSATA");
      break;
    case Target::None: break;
  }
  return common::trim_right(name);
}

QString whole(double n) { return QString::number(qRound64(n)); }

// Pads but does not cut: 82.5 becomes eight blanks and "83", while a number of more than ten
// characters stays whole.
QString w10(double n) { return whole(n).rightJustified(10, QLatin1Char(' ')); }

ListLine list_line(const common::Registers& r, const xbase::Table& row, bool declassed_caption) {
  return {field(row, "lotto_out"), w10(row.number("peso_cer")), field(row, "taglio"),
          destination_name(r, read_destination(row), declassed_caption), w10(row.recno())};
}

bool is_certificate_text(const QString& text) {
  // Only trailing blanks are dropped, so " MENSA" with a leading blank is no certificate text.
  const QString t = common::trim_right(text);
  return t == QLatin1String("RISTORANTE") || t == QLatin1String("MENSA");
}

QString des_tipo(const RowDestination& d) {
  switch (d.target) {
    case Target::Intermediary:
    case Target::Laboratory: return QStringLiteral("a");
    case Target::Butcher:
    case Target::Restaurant: return QStringLiteral("c");
    case Target::Text:
    case Target::Declassed:
      // Both text targets are judged by the text alone: "RISTORANTE" gives "c", "Mensa" gives "n".
      return is_certificate_text(d.text) ? QStringLiteral("c") : QStringLiteral("n");
    case Target::None: break;
  }
  return QStringLiteral("n");
}

// "815.1.3" gets three leading blanks. A longer text passes uncut, which is why check_entry runs
// lot_too_long on the outgoing lot.
QString right10(const QString& s) { return s.trimmed().rightJustified(10, QLatin1Char(' ')); }

const xbase::Structure& lavor_structure() { return store::layout("lavor").fields; }

QString timestamp_now() {
  // The clock is read once for both parts; two readings around midnight could join one day's date
  // to the next day's seconds.
  const platform::LocalDateTime t = platform::now();
  // The seconds are filled with blanks, not zeros: a quarter past midnight is 900 seconds, stored
  // as two blanks and "900". The whole is 13 characters.
  return QDate(t.year, t.month, t.day).toString(QStringLiteral("yyyyMMdd")) +
         QString::number(t.seconds).rightJustified(5, QLatin1Char(' '));
}

xbase::Date today_date() {
  const platform::LocalDateTime t = platform::now();
  return {t.year, t.month, t.day};
}

xbase::Assignments lavor_assignments(const Processing& p) {
  xbase::Assignments a = {{"lab_prov", text(p.lab_prov)},
                          {"lab_codi", text(p.lab_codi)},
                          {"int_prov", text(p.int_prov)},
                          {"int_codi", text(p.int_codi)},
                          {"lotto_ing", text(right10(p.lotto_ing))},
                          {"lotto_out", text(right10(p.lotto_out))},
                          {"n_prog", text(right10(QString::number(p.n_prog)))},
                          {"lav_data", p.lav_data},
                          {"peso_cer", double(p.peso_cer)}};
  // destination_fields returns a temporary, which the loop keeps alive while its entries are moved
  // out.
  for (auto& f : destination_fields(p.destination)) a.push_back(std::move(f));
  a.push_back({"taglio", text(p.taglio)});
  a.push_back({"utente", text(p.utente.left(10))});
  a.push_back({"validi", text(QStringLiteral("1"))});
  a.push_back({"data_ins", text(p.data_ins)});
  return a;
}

QString proposal_page3(const QString& doc_nume, int n_prog) {
  // The length is not limited here: document number 1234567 with progressive 1 gives
  // "1234567.1.1", 11 characters, which lot_too_long refuses.
  return doc_nume.trimmed() + QStringLiteral(".1.") + QString::number(n_prog);
}

QString proposal_entry(const QString& doc_nume, const QString& doc_tipo) {
  return doc_nume.trimmed() + QLatin1Char('.') + doc_tipo.trimmed() + QStringLiteral(".1");
}

std::optional<ui::Prompt> lot_too_long(const QString& lot, const QString& title) {
  // Measured after trimming, as right10 trims too, so blanks around the lot do not count against
  // the ten characters.
  if (lot.trimmed().size() <= kLotWidth) return std::nullopt;
  return ui::Prompt{QStringLiteral("Il lotto in uscita %1 supera i %2 caratteri: "
                                   "inserire un numero di lotto più corto")
                        .arg(lot.trimmed())
                        .arg(kLotWidth),
                    ui::Icon::Stop, title, ui::Buttons::Ok};
}

std::optional<int> parse_weight(const QString& box) {
  const QString t = box.trimmed();
  if (t.isEmpty()) return 0;
  // Seven digits stay far below the limit of int, so toInt cannot overflow. Leading zeros count as
  // digits: "00000082" is refused, "0082" is 82.
  if (t.size() > 7) return std::nullopt;
  for (QChar c : t)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
  return t.toInt();
}

// The checks run in a fixed order and the first refusal ends them, so later ones can rely on
// earlier ones: past the weight checks *peso is 1 to 999, and controlla_lotti never gets an empty
// lot from here.
Verdict check_entry(Entry entry, const EntryInput& in, const LotUsed& used) {
  Verdict v;
  // Adds to the prompts already collected, so a message pushed before the refusal is shown first.
  auto refuse = [&v](ui::Prompt p, EntryField field) {
    v.prompts.push_back(std::move(p));
    v.to_correct = field;
    return v;
  };
  const Destination& d = in.destination;
  if (!set(in.lotto_out))
    return refuse(stop("Inserire il numero di lotto in uscita"), EntryField::LottoOut);
  if (auto p = lot_too_long(in.lotto_out, QString::fromUtf8(kTitleSezionamento)))
    return refuse(*p, EntryField::LottoOut);
  const std::optional<int> peso = parse_weight(in.peso);
  if (!peso) return refuse(stop("Il peso può contenere solo cifre"), EntryField::Peso);
  if (*peso == 0) return refuse(stop("Inserire il peso certificato"), EntryField::Peso);
  // The documents of a processing carry its weight in three digits.
  if (*peso > 999)
    return refuse(stop("Il peso certificato non può superare 999 kg"), EntryField::Peso);
  if (!set(d.name) && !d.declassato)
    return refuse(stop("Destinazione non trovata o non inserita"), EntryField::Destinazione);

  // The laboratory is judged by its name, not its code: a code without a name counts as missing.
  const bool no_lab = !set(in.lab_ragi);
  // For a lot just made, a missing laboratory matters only for kinds 3 to 7 that are not
  // declassed. The other two entries test it for each destination, declassed goods included.
  const bool lab_test = entry == Entry::Page3New
                            ? no_lab && !d.declassato && static_cast<int>(d.kind) >= 3
                            : no_lab;
  if (lab_test) {
    // Page 3's taglio() says what is missing before it answers false.
    if (entry != Entry::Form && !set(in.cut))
      v.prompts.push_back(stop("Inserire la parte destinata"));
    if (!taglio(in.cut)) return refuse(stop("Laboratorio non trovato"), EntryField::Laboratorio);
  }
  if (entry == Entry::Page3Stored && !set(in.cut))
    return refuse(stop("Inserire la parte destinata"), EntryField::Taglio);
  if (entry == Entry::Form && !set(in.cut))
    return refuse(stop("Inserire taglio"), EntryField::Taglio);
  // The small margin absorbs rounding left by adding and subtracting weights: 100 kg still fits a
  // residual of 99.9999999999, but 83 does not fit 82.5.
  if (*peso > in.residual + 1e-9)
    return refuse(stop("Il peso inserito supera quello residuo", "Attenzione"), EntryField::Peso);

  const QString dest = d.prov + d.codi;
  const bool coded = !d.declassato && set(dest);
  if (entry == Entry::Form) {
    bool taken = false;
    if (coded && d.kind == Kind::LabSezionamento) {
      // The laboratory's own code must begin with the destination here, while for an intermediary
      // the destination must begin with the holder's code; the two tests are not interchangeable.
      const QString lab = in.lab_prov + in.lab_codi;
      if (set(lab) && lab.startsWith(dest))
        return refuse(plain("Impossibile creare un lotto a se stessi"), EntryField::Destinazione);
      // The laboratory code goes in second place with the first left empty, since controlla_lotti
      // prefers the intermediary. Without a callback the lot counts as free.
      taken = used && used(QString(), dest);
    } else if (coded && d.kind == Kind::Intermediario) {
      const QString holder = in.lot_int_prov + in.lot_int_codi;
      // A lot without an intermediary is no operator's own: only a set code can match.
      if (set(holder) && dest.startsWith(holder))
        return refuse(plain("Impossibile creare un lotto a se stessi"), EntryField::Destinazione);
      taken = used && used(dest, QString());
    }
    if (taken)
      return refuse(plain("Cambiare il numero di lotto in uscita!"), EntryField::LottoOut);
  } else {
    // Page 3 compares whole codes, not beginnings, and does not ask `used`. Mind the numbering:
    // holder_option 1 is a laboratory and 2 an intermediary, the reverse of Kind.
    const QString holder = in.holder_prov + in.holder_codi;
    if (coded && d.kind == Kind::LabSezionamento && in.holder_option == 1 && set(holder) &&
        holder == dest)
      return refuse(plain("Lotto già creato per il laboratorio!"), EntryField::Destinazione);
    if (coded && d.kind == Kind::Intermediario && in.holder_option == 2 && set(holder) &&
        holder == dest)
      return refuse(plain("Lotto già creato per l'operatore!"), EntryField::Destinazione);
  }
  v.prompts.clear();
  v.accepted = true;
  v.peso = *peso;
  return v;
}

bool controlla_lotti(const std::vector<xbase::Table*>& tables, const QString& intp_intc,
                     const QString& labp_labc, const QString& lotto_out) {
  const bool by_int = set(intp_intc);
  // With no code at all nothing is searched; an empty code would otherwise match the beginning of
  // each holder.
  if (!by_int && !set(labp_labc)) return false;
  const QString code = by_int ? intp_intc : labp_labc;
  const QString proposal = lotto_out.trimmed();
  for (xbase::Table* t : tables) {
    // A null or closed table is skipped, so a lot found only there is not reported.
    if (!t || !t->is_open()) continue;
    for (t->go_top(); !t->eof(); t->skip()) {
      const QString holder = by_int ? field(*t, "new_intp") + field(*t, "new_intc")
                                    : field(*t, "new_labp") + field(*t, "new_labc");
      // Both tests compare beginnings: a proposal "815.1.1" is also taken when the same holder has
      // "815.1.10". The search stops there, leaving the table on the matching row.
      if (holder.startsWith(code) && field(*t, "lotto_out").trimmed().startsWith(proposal))
        return true;
    }
  }
  return false;
}

}  // namespace processing
