/*
 * Simulates a document service: run_operation() finds the handler for an operation name, pads the
 * arguments and passes on the shared State, and the handler returns the XML text of one answer
 * table. Handlers read their arguments by position, search or change the state's lists, and build
 * the answer through Answer. The two that store documents and processings first read a table sent
 * as XML. State also holds one-shot switches that make a coming call refuse or answer oddly, which
 * the handlers use up as they read them, and cached texts of the long lists, reused while a hash
 * of their content stays the same.
 */
#include "docvarn-sim/operations.h"

#include <QHash>
#include <algorithm>
#include <string>
#include <utility>

#include "platform/clock.h"
#include "platform/soap/table_xml.h"
#include "platform/xbase/table.h"

namespace docvarn {

namespace {

using xbase::Assignments;
using xbase::Value;

// ---- Values ------------------------------------------------------------------------

Value text(const QString& s) { return Value(s.toStdString()); }
Value num(double n) { return Value(n); }
// An invalid QDate becomes the empty xbase date, and qdate() turns that back into an invalid
// QDate, so a missing date survives the trip in both directions.
Value date(const QDate& d) {
  return d.isValid() ? Value(xbase::Date{d.year(), d.month(), d.day()}) : Value(xbase::Date{});
}
QDate qdate(const xbase::Date& d) { return d.empty() ? QDate() : QDate(d.year, d.month, d.day); }

// Pads on the left only: 42 becomes eight blanks and "42". Number columns typed C rely on this to
// line up in their width of 10.
QString right10(int n) { return QString::number(n).rightJustified(10, QLatin1Char(' ')); }
// Leading blanks are kept, unlike with trimmed(), so a right-aligned value read from a table keeps
// its position within the field.
QString rtrim(const QString& s) {
  int n = s.size();
  while (n > 0 && s.at(n - 1).isSpace()) --n;
  return s.left(n);
}
// The comparison form for codes and ear tags. Only the ends are trimmed: in a joined code, blanks
// between the province and the rest stay and count as a difference.
QString norm(const QString& s) { return s.trimmed().toUpper(); }

// A document number as sent: digits, maybe blank-padded or with leading zeros; -1 when none.
int parse_number(const QString& s) {
  bool ok = false;
  const QString t = s.trimmed();
  int n = t.toInt(&ok);
  if (ok) return n;
  // Text such as "12.00" fails toInt() but reads as a double, and the cast drops the fraction, so
  // "12.75" gives 12. Empty text fails both and gives -1.
  const double d = t.toDouble(&ok);
  return ok ? static_cast<int>(d) : -1;
}

// dd-mm-yyyy, as the period prints send their dates.
QDate parse_dmy(const QString& s) { return QDate::fromString(s.trimmed(), QStringLiteral("dd-MM-yyyy")); }

// yyyymmdd followed by the seconds since midnight in 5 characters.
QString timestamp() {
  // The clock is read once for both halves, so the date and the seconds cannot come from different
  // sides of midnight. 3661 seconds are written as " 3661", which makes 13 characters in all, the
  // width of data_ins and data_mod.
  const platform::LocalDateTime t = platform::now();
  return QDate(t.year, t.month, t.day).toString(QStringLiteral("yyyyMMdd")) +
         QString::number(t.seconds).rightJustified(5, QLatin1Char(' '));
}

// ---- Answer tables ---------------------------------------------------------------------

struct Col {
  std::string name;
  // The xbase type letter: C for characters, N for a number, D for a date, M for a memo.
  char type;
  // Width in characters. For N it includes the decimal point and the decimals: 9 with 2 decimals
  // holds up to 999999.99.
  int width;
  int decimals = 0;
};
Col C(const char* n, int w) { return {n, 'C', w, 0}; }
Col N(const char* n, int w, int d = 0) { return {n, 'N', w, d}; }
// Date and memo columns have a set width in the layout, so D() and M() take none from the caller.
Col D(const char* n) { return {n, 'D', 8, 0}; }
Col M(const char* n) { return {n, 'M', 4, 0}; }

// An answer being built: the constructor fixes the name and column order, row() adds values by
// column name, and xml() writes what has been added so far. Because values are matched by name, a
// row may list its columns in any order and leave some out, as only_ok() and docma_row() do.
class Answer {
 public:
  Answer(std::string_view name, const std::vector<Col>& cols)
      : table_(xbase::Table::in_memory(name, structure(cols))) {}
  void row(const Assignments& values) { (void)table_.append(values); }
  // The answers' names are the service's own XML names; another would answer nothing.
  QString xml() const {
    auto written = soap::write_table(table_);
    return written.ok() ? std::move(written.value()) : QString();
  }

 private:
  // Static because it runs in the constructor's initialiser, before table_ exists. The order of
  // `cols` becomes the order of the fields in the answer.
  static xbase::Structure structure(const std::vector<Col>& cols) {
    xbase::Structure s;
    s.reserve(cols.size());
    for (const Col& c : cols) s.push_back(xbase::Field{c.name, c.type, c.width, c.decimals});
    return s;
  }
  xbase::Table table_;
};

// ---- Layouts shared by several answers -----------------------------------------------------

// The docma layout: 73 fields in their order.
const std::vector<Col>& docma_cols() {
  // Built on the first call and then shared, so callers get a reference that stays valid. The 73
  // are 16 header columns, 4 for each of 8 parts, 8 more header columns, 8 yields and 9 closing
  // columns.
  static const std::vector<Col> cols = [] {
    std::vector<Col> c = {C("doc_nume", 10), C("doc_tipo", 1), C("doc_matr", 14), D("doc_data"),
                          C("pro_prov", 2),  C("pro_codi", 5), C("tra_prov", 2),  C("tra_codi", 5),
                          C("int_prov", 2),  C("int_codi", 5), C("con_prov", 2),  C("con_codi", 5),
                          D("mat_data"),     C("mat_prov", 2), C("mat_codi", 5),  C("mat_nume", 10)};
    // Part codes are upper case in requests and lower case in column names. The yield column of a
    // part is not added here, because the layout places all the yields together further on.
    for (const char* p : kPartCodes) {
      const std::string l = QString::fromLatin1(p).toLower().toStdString();
      c.push_back({l + "_prov", 'C', 2});
      c.push_back({l + "_codi", 'C', 5});
      c.push_back({l + "_peso", 'N', 3});
      c.push_back({l + "_chip", 'C', 8});
    }
    for (Col x : {C("doc_seur", 1), C("doc_ingr", 1), N("doc_peso", 4), M("doc_note"),
                  C("data_ins", 13), C("data_mod", 13), C("utente", 10), C("validi", 1)})
      c.push_back(x);
    for (const char* p : {"md", "ms", "ad", "ld", "pd", "as", "ls", "ps"})
      c.push_back({std::string(p) + "_resa", 'N', 3});
    for (Col x : {C("doc_fatt", 1), C("doc_tani", 1), C("doc_conf", 1), D("data_fat"),
                  C("lab_prov", 2), C("lab_codi", 5), C("lab_intp", 2), C("lab_intc", 5),
                  C("doc_web", 1)})
      c.push_back(x);
    return c;
  }();
  return cols;
}

// Names of the docma fields that docma_row() fills, in the order it fills them: the
// header, then each part's prov, codi, peso, chip and resa in kPartCodes order.
const std::vector<std::string>& docma_row_names() {
  // 28 header names and 5 for each of 8 parts make 68, so five columns of the 73 are never given a
  // value: doc_note, doc_fatt, doc_conf, data_fat and doc_web. The order here is the order of the
  // put() calls in docma_row(), not that of the columns.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n = {"doc_nume", "doc_tipo", "doc_matr", "doc_data", "pro_prov", "pro_codi",
                                  "tra_prov", "tra_codi", "int_prov", "int_codi", "con_prov", "con_codi",
                                  "mat_data", "mat_prov", "mat_codi", "mat_nume", "doc_seur", "doc_ingr",
                                  "doc_peso", "data_ins", "data_mod", "utente",   "validi",   "doc_tani",
                                  "lab_prov", "lab_codi", "lab_intp", "lab_intc"};
    for (const char* p : kPartCodes) {
      const std::string l = QString::fromLatin1(p).toLower().toStdString();
      for (const char* suffix : {"_prov", "_codi", "_peso", "_chip", "_resa"}) n.push_back(l + suffix);
    }
    return n;
  }();
  return names;
}

// One document as a docma row, into `a` (its storage is reused from row to row: a list of
// thousands of documents would otherwise allocate every name of every row).
void docma_row(const Document& d, Assignments& a) {
  // Only the values are rewritten for each document; the names are set up once. The size is the
  // sole test for that, so `a` must come in either empty or as this function last left it.
  const std::vector<std::string>& names = docma_row_names();
  if (a.size() != names.size()) {
    a.clear();
    a.reserve(names.size());
    for (const std::string& n : names) a.emplace_back(n, Value());
  }
  size_t i = 0;
  // Fills the next slot by position, with no name and no bounds check. A put() that is added,
  // moved or removed needs the same change in docma_row_names(), or every later value lands under
  // the wrong name.
  auto put = [&a, &i](Value v) { a[i++].second = std::move(v); };
  put(text(right10(d.doc_nume)));
  put(text(d.doc_tipo));
  put(text(d.doc_matr));
  put(date(d.doc_data));
  put(text(d.pro_prov));
  put(text(d.pro_codi));
  put(text(d.tra_prov));
  put(text(d.tra_codi));
  put(text(d.int_prov));
  put(text(d.int_codi));
  put(text(d.con_prov));
  put(text(d.con_codi));
  put(date(d.mat_data));
  put(text(d.mat_prov));
  put(text(d.mat_codi));
  put(text(d.mat_nume));
  put(text(d.doc_seur));
  put(text(d.doc_ingr));
  put(num(d.doc_peso));
  put(text(d.data_ins));
  put(text(d.data_mod));
  put(text(d.utente));
  put(text(d.validi));
  put(text(d.doc_tani));
  put(text(d.lab_prov));
  put(text(d.lab_codi));
  put(text(d.lab_intp));
  put(text(d.lab_intc));
  // The parts must stand in kPartCodes order and be as many as the codes, since their names were
  // laid out from that list.
  for (const DocumentPart& p : d.parts) {
    put(text(p.prov));
    put(text(p.codi));
    put(num(p.peso));
    // The service's copy shows the registered load title over the chip number sent.
    put(text(p.load_title.isEmpty() ? p.chip : p.load_title));
    put(num(p.resa));
  }
}

// Gives the hash a plain number for a date. All invalid dates count as 0, so two missing dates
// hash alike.
size_t day(const QDate& d) { return d.isValid() ? static_cast<size_t>(d.toJulianDay()) : 0; }

// Everything of the documents that docma_row() answers, in list order.
size_t fingerprint(const std::vector<const Document*>& v) {
  // Each step feeds the previous hash in as the seed, so the order of the documents counts as well
  // as their content. A field newly answered by docma_row() must be hashed here too; otherwise a
  // change to that field alone would leave an outdated list in the cache.
  size_t h = v.size();
  for (const Document* d : v) {
    h = qHashMulti(h, d->doc_nume, d->doc_tipo, d->doc_matr, day(d->doc_data), d->pro_prov, d->pro_codi,
                   d->tra_prov, d->tra_codi, d->int_prov, d->int_codi, d->con_prov, d->con_codi,
                   day(d->mat_data), d->mat_prov, d->mat_codi, d->mat_nume);
    h = qHashMulti(h, d->doc_seur, d->doc_ingr, d->doc_peso, d->data_ins, d->data_mod, d->utente, d->validi,
                   d->doc_tani, d->lab_prov, d->lab_codi, d->lab_intp, d->lab_intc);
    // The same choice between title and chip as in docma_row(), so registering a load title
    // changes the hash and the list is built again.
    for (const DocumentPart& p : d->parts)
      h = qHashMulti(h, p.prov, p.codi, p.peso, p.load_title.isEmpty() ? p.chip : p.load_title, p.resa);
  }
  return h;
}

// The lavor layout: 26 fields in their order.
const std::vector<Col>& lavor_cols() {
  static const std::vector<Col> cols = {
      C("lab_prov", 2),  C("lab_codi", 5),  C("int_prov", 2),  C("int_codi", 5),  C("lotto_ing", 10),
      D("lav_data"),     C("lotto_out", 10), C("n_prog", 10),  N("peso_cer", 7),  C("new_labp", 2),
      C("new_labc", 5),  C("new_intp", 2),  C("new_intc", 5),  C("mac_prov", 2),  C("mac_codi", 5),
      C("chip", 10),     C("ris_prov", 2),  C("ris_codi", 5),  C("lav_dest", 50), C("taglio", 30),
      N("decla", 1),     C("stampa", 1),    C("validi", 1),    C("data_ins", 13), C("data_mod", 13),
      C("utente", 10)};
  return cols;
}

// The counterpart of processing_from(): a field added to the layout belongs in lavor_cols() and in
// both of these, or it is lost on the way in or out.
Assignments lavor_row(const Processing& p) {
  return {{"lab_prov", text(p.lab_prov)},   {"lab_codi", text(p.lab_codi)},
          {"int_prov", text(p.int_prov)},   {"int_codi", text(p.int_codi)},
          {"lotto_ing", text(p.lotto_ing)}, {"lav_data", date(p.lav_data)},
          {"lotto_out", text(p.lotto_out)}, {"n_prog", text(p.n_prog)},
          {"peso_cer", num(p.peso_cer)},    {"new_labp", text(p.new_labp)},
          {"new_labc", text(p.new_labc)},   {"new_intp", text(p.new_intp)},
          {"new_intc", text(p.new_intc)},   {"mac_prov", text(p.mac_prov)},
          {"mac_codi", text(p.mac_codi)},   {"chip", text(p.chip)},
          {"ris_prov", text(p.ris_prov)},   {"ris_codi", text(p.ris_codi)},
          {"lav_dest", text(p.lav_dest)},   {"taglio", text(p.taglio)},
          {"decla", num(p.decla)},          {"stampa", text(p.stampa)},
          {"validi", text(p.validi)},       {"data_ins", text(p.data_ins)},
          {"data_mod", text(p.data_mod)},   {"utente", text(p.utente)}};
}

// Reads the row the table currently stands on and does not move it; the caller does the stepping.
// Values are taken as sent, and registra_lavorazioni() does the checking.
Processing processing_from(const xbase::Table& t) {
  Processing p;
  auto s = [&t](const char* f) { return rtrim(QString::fromStdString(t.text(f))); };
  p.lab_prov = s("lab_prov");
  p.lab_codi = s("lab_codi");
  p.int_prov = s("int_prov");
  p.int_codi = s("int_codi");
  p.lotto_ing = s("lotto_ing");
  p.lav_data = qdate(t.date("lav_data"));
  p.lotto_out = s("lotto_out");
  p.n_prog = s("n_prog");
  // The field is a number in the table and an int in the state, so a fraction is dropped: 12.9 is
  // stored as 12.
  p.peso_cer = static_cast<int>(t.number("peso_cer"));
  p.new_labp = s("new_labp");
  p.new_labc = s("new_labc");
  p.new_intp = s("new_intp");
  p.new_intc = s("new_intc");
  p.mac_prov = s("mac_prov");
  p.mac_codi = s("mac_codi");
  p.chip = s("chip");
  p.ris_prov = s("ris_prov");
  p.ris_codi = s("ris_codi");
  p.lav_dest = s("lav_dest");
  p.taglio = s("taglio");
  p.decla = static_cast<int>(t.number("decla"));
  p.stampa = s("stampa");
  p.validi = s("validi");
  p.data_ins = s("data_ins");
  p.data_mod = s("data_mod");
  p.utente = s("utente");
  return p;
}

// Incoming lot, outgoing lot and progressive together identify a processing. Blanks at the ends
// are ignored, so a right-aligned "  3" equals "3", but upper and lower case differ, unlike in
// comparisons through norm().
bool same_processing(const Processing& a, const Processing& b) {
  return a.lotto_ing.trimmed() == b.lotto_ing.trimmed() &&
         a.lotto_out.trimmed() == b.lotto_out.trimmed() && a.n_prog.trimmed() == b.n_prog.trimmed();
}

// For the coded destinations only the province part is looked at: a butcher's code sent without
// its province does not count as a destination. Free text in lav_dest or a nonzero decla is enough
// by itself.
bool has_destination(const Processing& p) {
  return !(p.new_intp + p.new_labp + p.mac_prov + p.ris_prov + p.lav_dest).trimmed().isEmpty() ||
         p.decla != 0;
}

// Name of a processing's destination, the way the lists of the client show it.
QString destination_name(const State& s, const Processing& p) {
  // The first destination filled in wins, in the order intermediary, laboratory, butcher,
  // restaurant, free text, downgraded. A code that is filled in but not registered gives an empty
  // name; the search does not move on to the next kind.
  if (!p.new_intp.trimmed().isEmpty()) {
    const Intermediary* i = s.find_intermediary(p.new_intp + p.new_intc);
    return i ? i->ragi : QString();
  }
  if (!p.new_labp.trimmed().isEmpty()) {
    const Laboratory* l = s.find_laboratory(p.new_labp + p.new_labc);
    return l ? l->ragi : QString();
  }
  if (!p.mac_prov.trimmed().isEmpty()) {
    const Butcher* b = s.find_butcher(p.mac_prov + p.mac_codi);
    return b ? b->ragi : QString();
  }
  if (!p.ris_prov.trimmed().isEmpty()) {
    // Restaurants are searched by walking the register, comparing the joined province and code
    // with blanks at the ends and case ignored.
    for (const Restaurant& r : s.restaurants)
      if (norm(r.prov + r.codi) == norm(p.ris_prov + p.ris_codi)) return r.ragi;
    return {};
  }
  if (!p.lav_dest.trimmed().isEmpty()) return p.lav_dest;
  return p.decla ? QStringLiteral("DECLASSATA") : QString();
}

// A holder is stored as one string, two characters of province and then the code: "TO12345" splits
// into "TO" and "12345". The split is by position, so a province must always take up two
// characters.
QString holder_prov(const Lot& l) { return l.holder.left(2); }
QString holder_codi(const Lot& l) { return l.holder.mid(2); }

// A user type as sent ("2", "3", or "6", "7" in lot-loading mode) as a holder kind; 0 other.
int holder_kind_of(const QString& type) {
  // The handlers that filter lots with this treat 0 as "any kind", so a type that is missing or
  // unreadable widens the list instead of emptying it.
  const int t = parse_number(type);
  if (t == 2 || t == 6) return 2;
  if (t == 3 || t == 7) return 3;
  return 0;
}

// The role a user's account is kept under for a role as sent: the lot-loading roles 6
// and 7 are the laboratory's and the operator's own accounts (2 and 3), the others as they are.
int account_role(const QString& type) {
  // 6 becomes 2 and 7 becomes 3. Unreadable text stays -1. The login does not use this mapping: it
  // accepts the roles 1 to 3 only.
  const int t = parse_number(type);
  return t == 6 || t == 7 ? t - 4 : t;
}

// ---- 1. Autenticazione ------------------------------------------------------------------

QString autenticazione(State& s, const QStringList& a) {
  // The answer is one row whose "ok" tells the outcome: "0" arguments missing or role out of
  // range, "4" slaughterhouse unknown, "3" user unknown, "2" wrong password, "5" password expired,
  // "6" accepted but expiring, "1" accepted. The remaining columns are filled only for "1" and
  // "6".
  Answer out("login", {C("ok", 1), C("mat_ragi", 50), C("mat_bcee", 10), C("mat_ragic", 15),
                       C("mat_indic", 27), C("con_nome", 50), C("varn", 1), C("doc_varn", 10)});
  // The two names lose their outer blanks, while the password is compared exactly as sent, blanks
  // and case included.
  const QString macello = a[0].trimmed(), utente = a[1].trimmed(), password = a[2];
  const int role = parse_number(a[3]);
  auto only_ok = [&out](const char* ok) {
    out.row({{"ok", text(QLatin1String(ok))}});
    return out.xml();
  };
  // An unreadable role parses to -1 and is caught here with the others. Only role 1 needs a
  // slaughterhouse code.
  if (role < 1 || role > 3 || utente.isEmpty() || password.isEmpty() ||
      (role == 1 && macello.isEmpty()))
    return only_ok("0");
  // Set for role 1 only. The later branch that reads it tests the same role, so it is never
  // followed while null.
  Slaughterhouse* sh = nullptr;
  if (role == 1) {
    sh = s.find_slaughterhouse(macello);
    if (!sh) return only_ok("4");
  }
  const User* u = s.find_user(utente, role);
  if (!u) return only_ok("3");
  if (u->password != password) return only_ok("2");
  // Tested after the password itself, so an expired account answers "2" to a wrong password and
  // "5" only to the right one.
  if (u->password_state == PasswordState::Expired) return only_ok("5");
  const char* ok = u->password_state == PasswordState::Expiring ? "6" : "1";
  if (role == 1) {
    // doc_varn carries the last number used at this slaughterhouse, not the next one: with 41
    // here, memorizza_b() gives the next new document 42 unless a number is being forced.
    out.row({{"ok", text(QLatin1String(ok))},
             {"mat_ragi", text(sh->ragi)},
             {"mat_bcee", text(sh->bcee)},
             {"mat_ragic", text(sh->ragic)},
             {"mat_indic", text(sh->indic)},
             {"con_nome", text(u->name)},
             {"varn", text(sh->varn)},
             {"doc_varn", text(QString::number(sh->last_doc_number))}});
  } else {
    // Roles 2 and 3 have no slaughterhouse, so the user's name stands in both name columns, varn
    // comes from the user record and no document number is answered.
    out.row({{"ok", text(QLatin1String(ok))},
             {"mat_ragi", text(u->name)},
             {"con_nome", text(u->name)},
             {"varn", text(u->varn)}});
  }
  return out.xml();
}

// ---- 2. Passwd_b ------------------------------------------------------------------------

QString passwd_b(State& s, const QStringList& a) {
  Answer out("passwd", {C("ok", 1)});
  // The role goes through account_role(), so a change made in role 6 reaches the same account as
  // one made in role 2.
  User* u = s.find_user(a[0], account_role(a[3]));
  const QString old_pw = a[1].trimmed(), new_pw = a[2].trimmed();
  // Unknown user, empty new password and wrong old password all answer "0" without telling which
  // it was, and change nothing.
  const bool ok = u && !new_pw.isEmpty() && u->password.trimmed() == old_pw;
  if (ok) {
    u->password = new_pw;
    // Setting the state as well is what ends an expiry: the next login with the new password
    // answers "1" and no longer "5" or "6".
    u->password_state = PasswordState::Valid;
  }
  out.row({{"ok", text(ok ? QStringLiteral("1") : QStringLiteral("0"))}});
  return out.xml();
}

// ---- 3. Ritorna_Dati_Animale --------------------------------------------------------------

QString ritorna_dati_animale(State& s, const QStringList& a) {
  // Only the first argument, the ear tag, is read. An animal that is not known gives the table
  // with no rows, not an error.
  Answer out("anima_dati",
             {C("sog_note", 120), C("sog_razz", 50), C("sog_sess", 1), D("nas_data"),
              C("nas_prov", 2), C("nas_codi", 5), C("nas_ragi", 50), C("nas_sigl", 2),
              C("pro_prov", 2), C("pro_codi", 5), C("pro_ragi", 50), C("pro_ragic", 15),
              C("pro_indic", 27), C("pro_sigl", 2), C("pro_cap", 5), C("mtt_razz", 2),
              C("sog_lgn", 1)});
  if (const Animal* an = s.find_animal(a[0])) {
    out.row({{"sog_note", text(an->sog_note)},   {"sog_razz", text(an->sog_razz)},
             {"sog_sess", text(an->sog_sess)},   {"nas_data", date(an->nas_data)},
             {"nas_prov", text(an->nas_prov)},   {"nas_codi", text(an->nas_codi)},
             {"nas_ragi", text(an->nas_ragi)},   {"nas_sigl", text(an->nas_sigl)},
             {"pro_prov", text(an->pro_prov)},   {"pro_codi", text(an->pro_codi)},
             {"pro_ragi", text(an->pro_ragi)},   {"pro_ragic", text(an->pro_ragic)},
             {"pro_indic", text(an->pro_indic)}, {"pro_sigl", text(an->pro_sigl)},
             {"pro_cap", text(an->pro_cap)},     {"mtt_razz", text(an->mtt_razz)},
             {"sog_lgn", text(an->sog_lgn)}});
  }
  return out.xml();
}

// ---- 4. Ritorna_Dati_Allevatore_b -------------------------------------------------------

QString ritorna_dati_allevatore(State& s, const QStringList& a) {
  Answer out("allevatore", {C("pro_prov", 2), C("pro_codi", 5), C("pro_asl", 8), C("pro_ragi", 50),
                            C("pro_indic", 27), C("pro_tel1", 20), D("isc_d820"), D("dim_d820")});
  const QString asl = a[0].trimmed(), name = a[1].trimmed();
  // With both filters empty nothing is listed, where an unfiltered loop would return every farm.
  if (!asl.isEmpty() || !name.isEmpty()) {
    for (const Farm& f : s.farms) {
      // The ASL code matches from its beginning and the name anywhere within it, both ignoring
      // case. When both are given a farm must pass both: "001t" finds "001TO123", but only if the
      // name fits too.
      if (!asl.isEmpty() && !f.pro_asl.startsWith(asl, Qt::CaseInsensitive)) continue;
      if (!name.isEmpty() && !f.pro_ragi.contains(name, Qt::CaseInsensitive)) continue;
      out.row({{"pro_prov", text(f.pro_prov)},   {"pro_codi", text(f.pro_codi)},
               {"pro_asl", text(f.pro_asl)},     {"pro_ragi", text(f.pro_ragi)},
               {"pro_indic", text(f.pro_indic)}, {"pro_tel1", text(f.pro_tel1)},
               {"isc_d820", date(f.isc_d820)},   {"dim_d820", date(f.dim_d820)}});
    }
  }
  return out.xml();
}

// ---- 5-8. Registers ---------------------------------------------------------------------
// The one argument is "3", the whole register; every value answers the whole register.

size_t fingerprint(const std::vector<Butcher>& v) {
  // Covers each column that macellerie_xml() writes. The three overloads that follow stand in the
  // same relation to their own lists, so a new column has to be added to the hash together with
  // the row.
  size_t h = v.size();
  for (const Butcher& b : v)
    h = qHashMulti(h, b.prov, b.codi, b.ragi, b.piva, b.indi1, b.indi2, b.indi3, b.indi4, b.sist, b.sigl,
                   b.tel1, day(b.isc_d820), day(b.dim_d820), day(b.dim_data));
  return h;
}
size_t fingerprint(const std::vector<Laboratory>& v) {
  size_t h = v.size();
  for (const Laboratory& l : v)
    h = qHashMulti(h, l.prov, l.codi, l.ragi, l.piva, l.indic, l.ragic, l.bcee, l.tel1, day(l.isc_d820),
                   day(l.dim_d820), day(l.dim_data));
  return h;
}
size_t fingerprint(const std::vector<Restaurant>& v) {
  size_t h = v.size();
  for (const Restaurant& r : v)
    h = qHashMulti(h, r.prov, r.codi, r.ragi, r.piva, r.ragic, r.indic, r.sigl, r.tel1, day(r.isc_data),
                   day(r.dim_data));
  return h;
}
size_t fingerprint(const std::vector<Intermediary>& v) {
  size_t h = v.size();
  for (const Intermediary& i : v)
    h = qHashMulti(h, i.prov, i.codi, i.ragi, i.piva, i.indi1, i.indi2, i.indi3, i.indi4, day(i.isc_data),
                   day(i.dim_data));
  return h;
}

// Building and writing thousands of rows costs far more than hashing what they are made of.
// `fingerprint` covers everything the answer depends on; `build` makes the answer anew.
enum CacheSlot { kButchers, kLaboratories, kRestaurants, kIntermediaries, kDocumentList };

// Returns the stored text when the fingerprint is unchanged and otherwise builds and stores a new
// one. A slot remembers one answer only, so two controllers who list their documents in turn
// replace each other's text and both lists are rebuilt each time.
template <class Build>
QString cached(State& s, CacheSlot slot, size_t fingerprint, Build&& build) {
  // The enumerator is used directly as the index into cached_answers, so a new slot needs room
  // there as well.
  State::CachedAnswer& c = s.cached_answers[static_cast<size_t>(slot)];
  // The flag keeps a slot that was never filled from being taken for a match when its stored
  // fingerprint happens to equal the new one.
  if (!c.valid || c.fingerprint != fingerprint) {
    // The text is built before the key is stored. If building throws, the slot still holds the
    // earlier text together with the key that belongs to it.
    c.xml = build();
    c.fingerprint = fingerprint;
    c.valid = true;
  }
  return c.xml;
}

QString macellerie_xml(const State& s) {
  Answer out("macel_lista",
             {C("mac_prov", 2), C("mac_codi", 5), C("mac_ragi", 50), C("mac_piva", 11),
              C("mac_indi1", 40), C("mac_indi2", 40), C("mac_indi3", 40), C("mac_indi4", 40),
              D("isc_d820"), D("dim_d820"), D("dim_data"), C("mac_sist", 2), C("mac_sigl", 2),
              C("mac_tel1", 20)});
  for (const Butcher& b : s.butchers)
    out.row({{"mac_prov", text(b.prov)},   {"mac_codi", text(b.codi)},   {"mac_ragi", text(b.ragi)},
             {"mac_piva", text(b.piva)},   {"mac_indi1", text(b.indi1)}, {"mac_indi2", text(b.indi2)},
             {"mac_indi3", text(b.indi3)}, {"mac_indi4", text(b.indi4)}, {"isc_d820", date(b.isc_d820)},
             {"dim_d820", date(b.dim_d820)}, {"dim_data", date(b.dim_data)}, {"mac_sist", text(b.sist)},
             {"mac_sigl", text(b.sigl)},   {"mac_tel1", text(b.tel1)}});
  return out.xml();
}

QString sezionamenti_xml(const State& s) {
  Answer out("labse_lista",
             {C("lab_prov", 2), C("lab_codi", 5), C("lab_ragi", 50), C("lab_piva", 11),
              C("lab_indic", 27), C("lab_ragic", 15), D("isc_d820"), D("dim_d820"), D("dim_data"),
              C("lab_bcee", 10), C("lab_tel1", 20)});
  for (const Laboratory& l : s.laboratories)
    out.row({{"lab_prov", text(l.prov)},    {"lab_codi", text(l.codi)},   {"lab_ragi", text(l.ragi)},
             {"lab_piva", text(l.piva)},    {"lab_indic", text(l.indic)}, {"lab_ragic", text(l.ragic)},
             {"isc_d820", date(l.isc_d820)}, {"dim_d820", date(l.dim_d820)},
             {"dim_data", date(l.dim_data)}, {"lab_bcee", text(l.bcee)},   {"lab_tel1", text(l.tel1)}});
  return out.xml();
}

QString ristoranti_xml(const State& s) {
  Answer out("ris_lista", {C("ris_prov", 2), C("ris_codi", 5), C("ris_ragi", 50), C("ris_piva", 11),
                           C("ris_ragic", 15), C("ris_indic", 27), D("isc_data"), D("dim_data"),
                           C("ris_sigl", 2), C("ris_tel1", 20)});
  for (const Restaurant& r : s.restaurants)
    out.row({{"ris_prov", text(r.prov)},   {"ris_codi", text(r.codi)},     {"ris_ragi", text(r.ragi)},
             {"ris_piva", text(r.piva)},   {"ris_ragic", text(r.ragic)},   {"ris_indic", text(r.indic)},
             {"isc_data", date(r.isc_data)}, {"dim_data", date(r.dim_data)}, {"ris_sigl", text(r.sigl)},
             {"ris_tel1", text(r.tel1)}});
  return out.xml();
}

QString intermediari_xml(const State& s) {
  Answer out("interm_lista", {C("int_prov", 2), C("int_codi", 5), C("int_ragi", 50), C("int_piva", 11),
                              C("int_indi1", 40), C("int_indi2", 40), C("int_indi3", 40),
                              C("int_indi4", 40), D("isc_data"), D("dim_data")});
  for (const Intermediary& i : s.intermediaries)
    out.row({{"int_prov", text(i.prov)},    {"int_codi", text(i.codi)},   {"int_ragi", text(i.ragi)},
             {"int_piva", text(i.piva)},    {"int_indi1", text(i.indi1)}, {"int_indi2", text(i.indi2)},
             {"int_indi3", text(i.indi3)},  {"int_indi4", text(i.indi4)}, {"isc_data", date(i.isc_data)},
             {"dim_data", date(i.dim_data)}});
  return out.xml();
}

// The argument is ignored. The lambda captures the state by reference, which holds because
// cached() either runs it at once or drops it. The three handlers below work in the same way with
// their own slot.
QString ritorna_macellerie(State& s, const QStringList&) {
  return cached(s, kButchers, fingerprint(s.butchers), [&s] { return macellerie_xml(s); });
}
QString ritorna_sezionamenti(State& s, const QStringList&) {
  return cached(s, kLaboratories, fingerprint(s.laboratories), [&s] { return sezionamenti_xml(s); });
}
QString ritorna_ristoranti(State& s, const QStringList&) {
  return cached(s, kRestaurants, fingerprint(s.restaurants), [&s] { return ristoranti_xml(s); });
}
QString ritorna_intermediari(State& s, const QStringList&) {
  return cached(s, kIntermediaries, fingerprint(s.intermediaries), [&s] { return intermediari_xml(s); });
}

// ---- 9. Ritorna_Domumenti_Incompleti_b ----------------------------------------------------
// Mode "3": the active documents of the controller at the slaughterhouse; mode "1": the
// document of that number at the slaughterhouse, active or not. Ordered by number.

QString ritorna_documenti(State& s, const QStringList& a) {
  // The fourth argument is the slaughterhouse as one joined code. It limits both modes, while the
  // controller is compared only in mode "3" and the number only in mode "1".
  const QString controller = norm(a[0]), mode = a[1].trimmed(), macello = norm(a[3]);
  const int number = parse_number(a[2]);
  std::vector<const Document*> found;
  for (const Document& d : s.documents) {
    if (norm(d.mat_prov + d.mat_codi) != macello) continue;
    if (mode == QLatin1String("3")) {
      if (d.active && norm(d.con_prov + d.con_codi) == controller) found.push_back(&d);
    } else if (mode == QLatin1String("1")) {
      // The test for a number not below 0 keeps unreadable input, parsed as -1, from matching
      // anything. Types are not compared, so documents of different types with the same number are
      // all listed. A mode other than "1" or "3" lists nothing.
      if (number >= 0 && d.doc_nume == number) found.push_back(&d);
    }
  }
  // Being stable, the sort leaves equal numbers in the state's order, so the same documents always
  // give the same sequence and therefore the same fingerprint.
  std::stable_sort(found.begin(), found.end(), [](const Document* x, const Document* y) {
    return x->doc_nume < y->doc_nume;
  });
  // The answer is the rows of `found` in this order, nothing else: a controller who lists
  // again without storing anything in between gets the text made the first time.
  return cached(s, kDocumentList, fingerprint(found), [&found] {
    Answer out("documenti", docma_cols());
    // Declared outside the loop so that docma_row() sets up the names for the first document only
    // and just replaces the values for the rest.
    Assignments row;
    for (const Document* d : found) {
      docma_row(*d, row);
      out.row(row);
    }
    return out.xml();
  });
}

// ---- 10. Ritorna_lotti ------------------------------------------------------------------

// The documents by type and number, for answers that name many lots.
using DocumentIndex = QHash<QPair<QString, int>, const Document*>;
// Made anew for each call because it holds pointers into s.documents, which go stale once that
// list changes. If two documents shared type and number, the later one would replace the earlier
// in the index.
DocumentIndex index_documents(const State& s) {
  DocumentIndex index;
  index.reserve(static_cast<qsizetype>(s.documents.size()));
  for (const Document& d : s.documents) index.insert({d.doc_tipo.trimmed(), d.doc_nume}, &d);
  return index;
}

// A lot whose document is not found still gets a row: its own columns and holder are filled, and
// the document's columns take the values of a default Document.
Assignments lot_row(const DocumentIndex& documents, const Lot& l) {
  const Document* d = documents.value({l.doc_tipo.trimmed(), l.doc_nume}, nullptr);
  // Declared at function level because `d` may point to it until the row is complete.
  Document empty;
  if (!d) d = &empty;
  Assignments a = {{"lotto_n", text(l.lotto_n)},
                   {"doc_nume", text(right10(l.doc_nume))},
                   {"doc_tipo", text(l.doc_tipo)},
                   {"doc_matr", text(d->doc_matr)},
                   {"doc_tani", text(d->doc_tani)},
                   {"doc_seur", text(d->doc_seur)},
                   {"doc_ingr", text(d->doc_ingr)},
                   {"doc_peso", num(d->doc_peso)},
                   {"res_peso", num(l.res_peso)},
                   {"mat_prov", text(d->mat_prov)},
                   {"mat_codi", text(d->mat_codi)},
                   {"mat_ragi", text(d->mat_ragi)},
                   {"mat_bcee", text(d->mat_bcee)},
                   {"mat_data", date(d->mat_data)},
                   {"mat_nume", text(d->mat_nume)},
                   {"mat_indi", text(d->mat_indi)},
                   {"sog_razz", text(d->sog_razz)},
                   {"sog_sess", text(d->sog_sess)},
                   {"nas_data", date(d->nas_data)},
                   {"nas_ragi", text(d->nas_ragi)},
                   {"pro_prov", text(d->pro_prov)},
                   {"pro_codi", text(d->pro_codi)},
                   {"pro_ragi", text(d->pro_ragi)},
                   {"pro_ragic", text(d->pro_ragic)},
                   {"pro_indic", text(d->pro_indic)},
                   {"pro_cap", text(d->pro_cap)},
                   {"con_nome", text(d->con_nome)}};
  // The holder goes into one of two pairs of columns, int_ for kind 3 and lab_ otherwise. The
  // other pair is not named in the row at all, so the filled pair tells the kind of holder.
  if (l.holder_kind == 3) {
    a.emplace_back("int_prov", text(holder_prov(l)));
    a.emplace_back("int_codi", text(holder_codi(l)));
  } else {
    a.emplace_back("lab_prov", text(holder_prov(l)));
    a.emplace_back("lab_codi", text(holder_codi(l)));
  }
  return a;
}

// Lists the lots of one holder. Mode "3" gives all of them, mode "1" narrows by document number
// and ear tag where these are sent, and any other mode gives none. The fourth argument is not
// read.
QString ritorna_lotti(State& s, const QStringList& a) {
  Answer out("lotti_r",
             {C("lotto_n", 14),  C("doc_nume", 10), C("doc_tipo", 1),  C("doc_matr", 14),
              C("doc_tani", 1),  C("doc_seur", 1),  C("doc_ingr", 1),  N("doc_peso", 4),
              N("res_peso", 9, 2), C("mat_prov", 2), C("mat_codi", 5), C("mat_ragi", 50),
              C("mat_bcee", 10), D("mat_data"),     C("mat_nume", 10), C("mat_indi", 27),
              C("sog_razz", 50), C("sog_sess", 1),  D("nas_data"),     C("nas_ragi", 50),
              C("pro_prov", 2),  C("pro_codi", 5),  C("pro_ragi", 50), C("pro_ragic", 15),
              C("pro_indic", 27), C("pro_cap", 5),  C("con_nome", 50), C("int_prov", 2),
              C("int_codi", 5),  C("lab_prov", 2),  C("lab_codi", 5)});
  const QString holder = norm(a[0]), mode = a[1].trimmed(), ear_tag = norm(a[4]);
  // A blank number means "no filter" and is tested again in the loop. Text that is not a number
  // also gives -1 but does filter, so it matches no lot numbered from 0 up.
  const int number = a[2].trimmed().isEmpty() ? -1 : parse_number(a[2]);
  const int kind = holder_kind_of(a[5]);
  // One pass over the documents here replaces a search per lot, since both the ear tag filter and
  // each row need the document.
  const DocumentIndex documents = index_documents(s);
  for (const Lot& l : s.lots) {
    if (norm(l.holder) != holder) continue;
    if (kind && l.holder_kind != kind) continue;
    if (mode == QLatin1String("1")) {
      if (!a[2].trimmed().isEmpty() && l.doc_nume != number) continue;
      if (!ear_tag.isEmpty()) {
        const Document* d = documents.value({l.doc_tipo.trimmed(), l.doc_nume}, nullptr);
        // A lot without its document has no ear tag to compare, so it drops out as soon as one is
        // asked for.
        if (!d || norm(d->doc_matr) != ear_tag) continue;
      }
    } else if (mode != QLatin1String("3")) {
      continue;
    }
    out.row(lot_row(documents, l));
  }
  return out.xml();
}

// ---- 11. Ritorna_lavorazioni --------------------------------------------------------------

QString ritorna_lavorazioni(State& s, const QStringList& a) {
  Answer out("lavor", lavor_cols());
  const Lot* l = s.find_lot(a[1]);
  // An unknown lot and a lot of another holder give the same empty table, so the answer does not
  // reveal that the lot exists elsewhere.
  if (l && norm(l->holder) == norm(a[0]))
    for (const Processing* p : s.processings_of(l->lotto_n)) out.row(lavor_row(*p));
  return out.xml();
}

// ---- 12. Memorizza_b --------------------------------------------------------------------

QString risp(const QString& messaggio, const QString& tipo = {}, int nume = -1) {
  // The one-row reply of memorizza_b(). Refusals pass only the message and keep the default -1,
  // which leaves the number blank; a successful save adds type and number, and its message begins
  // with "OK".
  Answer out("risp", {C("messaggio", 60), C("doc_tipo", 1), C("doc_nume", 10)});
  out.row({{"messaggio", text(messaggio)},
           {"doc_tipo", text(tipo)},
           {"doc_nume", text(nume >= 0 ? right10(nume) : QString())}});
  return out.xml();
}

// One row of docma_web as the service reads it.
struct SentRow {
  QString part;  // "MS" ... or empty for a booking or lot row
  QString des_prov, des_codi, des_chip;
  int des_peso = 0, des_resa = 0;
};

// Copies what belongs to the document as a whole from the table's current row. The document
// number, the lot holder and the parts are left out because memorizza_b() treats them separately.
void take_header(Document& d, const xbase::Table& t) {
  auto s = [&t](const char* f) { return rtrim(QString::fromStdString(t.text(f))); };
  // A missing type is stored as "1", since type and number together are the key by which the
  // document is found again.
  d.doc_tipo = s("doc_tipo").trimmed().isEmpty() ? QStringLiteral("1") : s("doc_tipo").trimmed();
  d.doc_matr = s("doc_matr");
  d.doc_data = qdate(t.date("doc_data"));
  d.pro_prov = s("pro_prov");
  d.pro_codi = s("pro_codi");
  d.tra_prov = s("tra_prov");
  d.tra_codi = s("tra_codi");
  d.con_prov = s("con_prov");
  d.con_codi = s("con_codi");
  d.con_nome = s("con_nome");
  d.mat_data = qdate(t.date("mat_data"));
  d.mat_prov = s("mat_prov");
  d.mat_codi = s("mat_codi");
  d.mat_nume = s("mat_nume");
  d.mat_ragi = s("mat_ragi");
  d.mat_bcee = s("mat_bcee");
  d.doc_seur = s("doc_seur");
  d.doc_ingr = s("doc_ingr");
  d.doc_tani = s("doc_tani");
  d.doc_peso = static_cast<int>(t.number("doc_peso"));
  d.data_ins = s("data_ins");
  d.data_mod = s("data_mod");
  d.utente = s("utente");
  // A document sent without this mark is stored with "1".
  d.validi = s("validi").isEmpty() ? QStringLiteral("1") : s("validi");
  d.sog_razz = s("sog_razz");
  d.sog_sess = s("sog_sess");
  d.nas_data = qdate(t.date("nas_data"));
  d.nas_prov = s("nas_prov");
  d.nas_codi = s("nas_codi");
  d.nas_ragi = s("nas_ragi");
  d.nas_sigl = s("nas_sigl");
  d.pro_ragic = s("pro_ragic");
  d.pro_indic = s("pro_indic");
  d.pro_sigl = s("pro_sigl");
}

// Holder of the lot as the rows carry it (every row, once page 1 names a holder).
void take_holder(Document& d, const xbase::Table& t) {
  auto s = [&t](const char* f) { return rtrim(QString::fromStdString(t.text(f))); };
  // Called for each row, this keeps the first holder that is not blank: if row 1 has none, row 2
  // names one and row 3 another, the one from row 2 stays. The intermediary and the laboratory
  // pair are settled independently.
  if (!(s("int_prov") + s("int_codi")).trimmed().isEmpty() && (d.int_prov + d.int_codi).trimmed().isEmpty()) {
    d.int_prov = s("int_prov");
    d.int_codi = s("int_codi");
  }
  if (!(s("lab_intp") + s("lab_intc")).trimmed().isEmpty() && (d.lab_intp + d.lab_intc).trimmed().isEmpty()) {
    d.lab_intp = s("lab_intp");
    d.lab_intc = s("lab_intc");
  }
}

// A completion may name the holder of a lot made now; a holder stored before stays.
void take_holder_from(Document& d, const Document& head) {
  // When the document has no lot yet, all four fields are taken over, blank ones included.
  if (d.has_lot()) return;
  d.int_prov = head.int_prov;
  d.int_codi = head.int_codi;
  d.lab_intp = head.lab_intp;
  d.lab_intc = head.lab_intc;
}

// Stores a document from a sent table, one row per part: mode "1" makes a new one and mode "2"
// completes an existing one. The rows are read and checked in full before any document is touched,
// so a refused save never leaves part of itself behind.
QString memorizza_b(State& s, const QStringList& a) {
  const QString mode = a[1].trimmed();
  // The switches are looked at before the table is read, so they are used up even by a call whose
  // table is unreadable. With both set, this one acts first and the refusal waits for the next
  // save.
  if (s.next_save_without_rows) {
    s.next_save_without_rows = false;
    return Answer("risp", {C("messaggio", 60), C("doc_tipo", 1), C("doc_nume", 10)}).xml();
  }
  if (s.refuse_next_save) {
    // Copied out before reset(), which destroys the stored message.
    const QString m = *s.refuse_next_save;
    s.refuse_next_save.reset();
    return risp(m);
  }
  auto tables = soap::read_tables(a[0]);
  if (!tables.ok()) return risp(QStringLiteral("Tabella non leggibile: ") + QString::fromStdString(tables.message()));
  if (tables->empty()) return risp(QStringLiteral("Nessuna tabella ricevuta"));
  // Only the first table is read; further ones in the same text are ignored.
  xbase::Table& t = tables->front();
  t.go_top();
  if (t.eof()) return risp(QStringLiteral("Nessuna riga ricevuta"));

  Document head;
  // Header fields come from the first row alone; later rows add only parts and, where still
  // missing, the holder.
  take_header(head, t);
  // Identifies the document in mode "2". In mode "1" it is not used, because the service assigns
  // the number itself.
  const int proposed = parse_number(QString::fromStdString(t.text("doc_nume")));
  std::vector<SentRow> rows;
  bool partless = false;
  for (; !t.eof(); t.skip()) {
    // Done before the row can be skipped as partless, because a lot row without a part is one of
    // those that name the holder.
    take_holder(head, t);
    SentRow r;
    r.part = QString::fromStdString(t.text("des_part")).trimmed().toUpper();
    if (r.part.isEmpty()) {
      partless = true;
      continue;
    }
    // The later calls of part() use the result without a null test and rely on unknown codes
    // having been turned away here.
    if (part_index(r.part) < 0) return risp(QStringLiteral("Parte non valida: ") + r.part);
    // Without this a repeated part would silently overwrite the recipient and weight taken from
    // the earlier row.
    for (const SentRow& o : rows)
      if (o.part == r.part) return risp(QStringLiteral("Parte ripetuta: ") + r.part);
    r.des_prov = rtrim(QString::fromStdString(t.text("des_prov")));
    r.des_codi = rtrim(QString::fromStdString(t.text("des_codi")));
    r.des_chip = rtrim(QString::fromStdString(t.text("des_chip")));
    r.des_peso = static_cast<int>(t.number("des_peso"));
    r.des_resa = static_cast<int>(t.number("des_resa"));
    if ((r.des_prov + r.des_codi).trimmed().isEmpty())
      return risp(QStringLiteral("Destinatario mancante per la parte ") + r.part);
    rows.push_back(r);
  }

  Slaughterhouse* sh = s.find_slaughterhouse(head.mat_prov + head.mat_codi);
  if (!sh) return risp(QStringLiteral("Macello non trovato"));
  // Read once, so every mark made by this save carries the same time.
  const QString now = timestamp();

  if (mode == QLatin1String("1")) {
    if (head.doc_matr.trimmed().isEmpty()) return risp(QStringLiteral("Matricola mancante"));
    // An animal can be certified only once: the search covers all slaughterhouses, all types and
    // inactive documents too.
    for (const Document& d : s.documents)
      if (norm(d.doc_matr) == norm(head.doc_matr))
        return risp(QStringLiteral("Bovino gia' certificato con il documento ") + QString::number(d.doc_nume));
    // Normally one more than the last number used, 42 after 41. A forced number replaces it for
    // one save, and is dropped even if the check that follows refuses it.
    const int number = s.forced_next_number.value_or(sh->last_doc_number + 1);
    s.forced_next_number.reset();
    if (s.find_document(head.doc_tipo, number))
      return risp(QStringLiteral("Numero documento gia' utilizzato: ") + QString::number(number));
    Q_UNUSED(proposed);
    Document d = head;
    d.doc_nume = number;
    if (d.data_ins.isEmpty()) d.data_ins = now;
    for (const SentRow& r : rows) {
      DocumentPart* p = d.part(r.part);
      p->prov = r.des_prov;
      p->codi = r.des_codi;
      p->peso = r.des_peso;
      p->resa = r.des_resa;
      p->chip = r.des_chip;
    }
    // A lot may also be sent as a row without a part, so the absence of parts alone does not make
    // a booking: the document must have no lot either.
    d.booked = rows.empty() && partless && !d.has_lot();
    // The animal's record completes what the table did not bring. The breeder's name is only
    // filled when empty, while pro_cap is always taken from the record. An unknown animal does not
    // stop the save.
    if (const Animal* an = s.find_animal(d.doc_matr)) {
      if (d.pro_ragi.isEmpty()) d.pro_ragi = an->pro_ragi;
      d.pro_cap = an->pro_cap;
    }
    // What is still empty about the slaughterhouse comes from its own register entry, so the
    // stored document can be shown without looking it up again.
    if (d.mat_indi.isEmpty()) d.mat_indi = sh->indic;
    if (d.mat_ragi.isEmpty()) d.mat_ragi = sh->ragi;
    if (d.mat_bcee.isEmpty()) d.mat_bcee = sh->bcee;
    // The counter never goes back: after 41 a forced 50 moves it to 50, while a forced 30 leaves
    // it at 41.
    sh->last_doc_number = std::max(sh->last_doc_number, number);
    s.documents.push_back(d);
    return risp(QStringLiteral("OK Documento memorizzato"), d.doc_tipo, number);
  }

  if (mode == QLatin1String("2")) {
    // A document of another slaughterhouse is answered exactly like one that does not exist.
    Document* d = s.find_document(head.doc_tipo, proposed);
    if (!d || norm(d->mat_prov + d->mat_codi) != norm(sh->code))
      return risp(QStringLiteral("Documento non trovato"));
    // All parts are checked before the first is written. If MS is free but AD already has a
    // recipient, the save is refused and MS stays unwritten too.
    for (const SentRow& r : rows)
      if (d->part(r.part)->destined()) return risp(QStringLiteral("Parte gia' registrata: ") + r.part);
    for (const SentRow& r : rows) {
      DocumentPart* p = d->part(r.part);
      p->prov = r.des_prov;
      p->codi = r.des_codi;
      p->peso = r.des_peso;
      p->resa = r.des_resa;
      p->chip = r.des_chip;
    }
    // Must come before the booking test below, because a holder accepted here can turn the
    // document into one with a lot.
    take_holder_from(*d, head);
    // In a completion a blank means "not sent": the stored value stays unless the header brings a
    // new one. For the weight, 0 plays the part of the blank.
    if (!head.mat_nume.trimmed().isEmpty()) d->mat_nume = head.mat_nume;
    if (!head.doc_seur.trimmed().isEmpty()) d->doc_seur = head.doc_seur;
    if (!head.doc_ingr.trimmed().isEmpty()) d->doc_ingr = head.doc_ingr;
    if (!head.doc_tani.trimmed().isEmpty()) d->doc_tani = head.doc_tani;
    if (head.doc_peso > 0) d->doc_peso = head.doc_peso;
    // Receiving a part or a lot ends the booking. A completion that brings only header fields
    // leaves it booked.
    if (!rows.empty() || d->has_lot()) d->booked = false;
    d->data_mod = now;
    return risp(QStringLiteral("OK Documento aggiornato"), d->doc_tipo, d->doc_nume);
  }
  return risp(QStringLiteral("Modalita' non valida: ") + mode);
}

// ---- 13. Registra_lotti -------------------------------------------------------------------

QString registra_lotti(State& s, const QStringList& a) {
  // Answers "1" when the lot is stored, "0" when its name is already taken, and "2" for everything
  // else: no name, unknown document, weight not above 0, or a kind or holder that does not fit.
  Answer out("in_lotti", {C("ok", 1)});
  auto answer = [&out](const char* ok) {
    out.row({{"ok", text(QLatin1String(ok))}});
    return out.xml();
  };
  // Province and code are joined and upper-cased into the form that holder_prov() and
  // holder_codi() later split after two characters.
  const QString holder = (a[0] + a[1]).trimmed().toUpper();
  const QString name = a[2].trimmed();
  const int kind = parse_number(a[6]);
  const int number = parse_number(a[4]);
  // Unreadable text gives 0, which the test for a weight above 0 then refuses.
  const double weight = a[5].trimmed().toDouble();
  if (name.isEmpty()) return answer("2");
  // Finding a lot is not enough for "0": its trimmed name must also equal the sent one exactly,
  // case included.
  if (s.find_lot(name) && s.find_lot(name)->lotto_n.trimmed() == name) return answer("0");
  Document* d = s.find_document(a[3], number);
  // The kind is compared as sent, without holder_kind_of(), so the lot-loading types 6 and 7 are
  // refused here.
  if (!d || weight <= 0 || (kind != 2 && kind != 3)) return answer("2");
  // The kind picks the register in which the holder must exist: a laboratory's code sent with kind
  // 3 is looked for among the intermediaries.
  if (kind == 2 ? !s.find_laboratory(holder) : !s.find_intermediary(holder)) return answer("2");
  Lot l;
  l.lotto_n = name;
  l.doc_tipo = d->doc_tipo;
  l.doc_nume = d->doc_nume;
  l.holder_kind = kind;
  l.holder = holder;
  l.peso = weight;
  // Starts equal to `peso`, which keeps the original weight; registra_lavorazioni() then takes
  // each processing off this one.
  l.res_peso = weight;
  l.ing_data = sim_today();
  s.lots.push_back(l);
  // Only the first lot writes its holder into the document. Further lots of the same document are
  // stored without changing it.
  if (!d->has_lot()) {
    if (kind == 2) {
      d->lab_intp = holder.left(2);
      d->lab_intc = holder.mid(2);
    } else {
      d->int_prov = holder.left(2);
      d->int_codi = holder.mid(2);
    }
  }
  d->booked = false;
  return answer("1");
}

// ---- 14. Registra_lavorazioni -------------------------------------------------------------
// Mode "1": every row is a new processing of its incoming lot; one ok per row. A row is
// refused when its lot is unknown, when its holder fields do not name the lot's holder
// (lab_ for a laboratory, int_ for an intermediary) or the holder kind sent is not the
// lot's, when it has no destination, or when its weight is 0 or above what is left.
// Mode "2": the row named by the third argument (1 = first) carries a new printed mark or
// emission kind; it must name exactly one stored processing of its lot by incoming lot,
// outgoing lot and progressive (a key two processings share is refused). The answer has
// one row per row sent, each holding the verdict on that mark, so its first row decides.

bool holder_matches(const Lot& lot, const Processing& p, int kind_sent) {
  // The kind is compared first because it decides which pair of fields is read. A row with the
  // right laboratory in lab_ still fails if it was sent with kind 3.
  if (kind_sent != lot.holder_kind) return false;
  const QString holder = lot.holder_kind == 3 ? p.int_prov + p.int_codi : p.lab_prov + p.lab_codi;
  return norm(holder) == norm(lot.holder);
}

// Converts all sent rows, then either stores them as new processings (mode "1") or puts a print or
// chip mark on one already stored. In mode "1" each row is judged separately, so some can be
// stored while others in the same call are refused.
QString registra_lavorazioni(State& s, const QStringList& a) {
  Answer out("lavor_esito", {C("ok", 1)});
  // All three switches are taken out before the table is read, except refuse_next_mark, which
  // waits for a marking call. The explicit clear() is needed because a vector that has been moved
  // from is not guaranteed to be empty.
  std::vector<int> refused = std::move(s.refuse_processing_rows);
  s.refuse_processing_rows.clear();
  const int answer_delta = std::exchange(s.next_processing_answer_rows, 0);
  // Positions count from 1, as the row argument of mode "2" does, hence the +1 where the loop
  // index is passed.
  auto is_refused = [&refused](int pos) {
    return std::find(refused.begin(), refused.end(), pos) != refused.end();
  };
  auto tables = soap::read_tables(a[0]);
  // An unreadable text gives an answer with no rows, which differs from a refusal, where rows hold
  // "0".
  if (!tables.ok() || tables->empty()) return out.xml();
  xbase::Table& t = tables->front();
  std::vector<Processing> rows;
  for (t.go_top(); !t.eof(); t.skip()) rows.push_back(processing_from(t));
  const QString mode = a[1].trimmed();
  const int kind_sent = parse_number(a[3]);
  const QString now = timestamp();

  if (mode == QLatin1String("1")) {
    // With 3 rows and a delta of -1, two rows are handled and answered and the third is neither
    // stored nor answered. With +1, three are handled and a fourth "1" is added below. The clamp
    // keeps a large negative delta from wrapping round in size_t.
    const size_t answered =
        static_cast<size_t>(std::max<long>(0, static_cast<long>(rows.size()) + answer_delta));
    for (size_t i = 0; i < std::min(answered, rows.size()); ++i) {
      Processing p = rows[i];
      Lot* lot = s.find_lot(p.lotto_ing);
      // The small allowance on the weight absorbs rounding left by repeated subtraction, so a
      // processing that uses up the lot exactly is not refused.
      const bool ok = !is_refused(static_cast<int>(i) + 1) && lot && holder_matches(*lot, p, kind_sent) &&
                      p.peso_cer > 0 && p.peso_cer <= lot->res_peso + 1e-6 && has_destination(p) &&
                      !p.lotto_out.trimmed().isEmpty();
      if (ok) {
        // A missing work date becomes the simulated today, so the processing can still be found by
        // the period prints, which skip invalid dates.
        if (!p.lav_data.isValid()) p.lav_data = sim_today();
        if (p.data_ins.isEmpty()) p.data_ins = now;
        // A new processing always begins unmarked, whatever the row says; the marks are set only
        // through mode "2".
        p.stampa.clear();
        p.chip.clear();
        // Lowered within the loop, so later rows see what earlier ones left: of two rows of 60
        // from a lot with 100, the first is stored, 40 remain and the second is refused.
        lot->res_peso -= p.peso_cer;
        s.processings.push_back(p);
      }
      out.row({{"ok", text(ok ? QStringLiteral("1") : QStringLiteral("0"))}});
    }
    for (size_t i = rows.size(); i < answered; ++i) out.row({{"ok", text(QStringLiteral("1"))}});
    return out.xml();
  }

  bool ok = false;
  // Reached only after mode "1" has returned, so storing processings does not use up a pending
  // refusal of a mark.
  const bool refuse_mark = std::exchange(s.refuse_next_mark, false);
  if (mode == QLatin1String("2") && !refuse_mark) {
    const int pos = parse_number(a[2]);
    // The range test also turns away an unreadable position, which parses to -1, before it is used
    // as an index.
    if (pos >= 1 && pos <= static_cast<int>(rows.size()) && !is_refused(pos)) {
      const Processing& sent = rows[static_cast<size_t>(pos - 1)];
      const Lot* lot = s.find_lot(sent.lotto_ing);
      std::vector<Processing*> found;
      if (lot && holder_matches(*lot, sent, kind_sent))
        for (Processing& p : s.processings)
          if (same_processing(p, sent)) found.push_back(&p);
      // With none found there is nothing to mark, and with two or more the key does not say which
      // is meant, so neither is touched.
      if (found.size() == 1) {
        Processing* stored = found.front();
        // A mark is set once: it needs a value in the sent row and a blank in the stored one.
        // Sending the same mark again changes nothing and answers "0".
        const bool mark_print = !sent.stampa.trimmed().isEmpty() && stored->stampa.trimmed().isEmpty();
        const bool mark_chip = !sent.chip.trimmed().isEmpty() && stored->chip.trimmed().isEmpty();
        // Any non-blank value sent is stored as "1", while the chip keeps the text that was sent.
        if (mark_print) stored->stampa = QStringLiteral("1");
        if (mark_chip) stored->chip = sent.chip.trimmed();
        if (mark_print || mark_chip) {
          stored->data_mod = now;
          ok = true;
        }
      }
    }
  }
  // At least one row is written, so even a table without rows gets a verdict.
  for (size_t i = 0; i < std::max<size_t>(rows.size(), 1); ++i)
    out.row({{"ok", text(ok ? QStringLiteral("1") : QStringLiteral("0"))}});
  return out.xml();
}

// ---- 15. Registra -----------------------------------------------------------------------

QString registra(State& s, const QStringList& a) {
  Answer out("registra", {C("messaggio", 60)});
  auto answer = [&out](const QString& m) {
    out.row({{"messaggio", text(m)}});
    return out.xml();
  };
  // Each entry counts down the calls up to a refusal. With {1, 3} this call is refused and {2}
  // remains; the next call passes and leaves {1}; the one after is refused. Entries below 1 are
  // dropped.
  bool refused = false;
  {
    std::vector<int> later;
    for (int n : s.refuse_registra) {
      if (n == 1) refused = true;
      else if (n > 1) later.push_back(n - 1);
    }
    s.refuse_registra = later;
  }
  // Only after the countdown, so that a refused call counts as a call too.
  if (refused) return answer(QStringLiteral("Registrazione rifiutata dal servizio"));
  Document* d = s.find_document(a[0], parse_number(a[1]));
  if (!d) return answer(QStringLiteral("Documento non trovato"));
  DocumentPart* p = d->part(a[2]);
  if (!p) return answer(QStringLiteral("Parte non valida: ") + a[2].trimmed());
  // A load title needs a recipient first: a part without one is refused and nothing is written.
  if (!p->destined()) return answer(QStringLiteral("Parte non destinata: ") + a[2].trimmed().toUpper());
  const QString title = a[3].trimmed();
  if (title.isEmpty()) return answer(QStringLiteral("Titolo di carico mancante"));
  // Cut to 8 characters, the width of the chip column where docma_row() shows it; the entry added
  // to load_titles keeps the whole title. A second title for the same part replaces this one but
  // adds another entry there.
  p->load_title = title.left(8);
  s.load_titles.push_back({d->doc_tipo, d->doc_nume, a[2].trimmed().toUpper(), title});
  d->data_mod = timestamp();
  return answer(QStringLiteral("OK"));
}

// ---- 16. Stampe -------------------------------------------------------------------------
// The key is the type followed by the number right-aligned in 10. The answer lists the parts
// still printable (destined, no load title registered, not printed yet); with the second
// argument 1 (a print about to happen) and stampe_marks_printed, those parts become printed.

QString stampe(State& s, const QStringList& a) {
  Answer out("stampe", {C("esito", 16)});
  const QString key = a[0];
  QString esito;
  if (!key.trimmed().isEmpty()) {
    // The first character after trimming is the type and the rest the number, whose padding
    // parse_number() removes: "1        42" gives type "1" and number 42.
    const QString tipo = key.trimmed().left(1);
    const int number = parse_number(key.trimmed().mid(1));
    if (Document* d = s.find_document(tipo, number)) {
      // Collected before the loop below marks the parts, since a part marked as printed would no
      // longer be in the list.
      esito = d->printable_parts();
      if (s.stampe_marks_printed && parse_number(a[1]) == 1)
        for (DocumentPart& p : d->parts)
          if (p.printable()) p.printed = true;
    }
  }
  // A row is written in every case; an unknown document or an empty key gives it a blank "esito".
  out.row({{"esito", text(esito)}});
  return out.xml();
}

// ---- 17-19. Period prints -----------------------------------------------------------------

bool in_period(const QDate& d, const QDate& from, const QDate& to) {
  // Both ends belong to the period. An invalid date on any side gives false, so a period that
  // cannot be read leads to an empty print.
  return d.isValid() && from.isValid() && to.isValid() && d >= from && d <= to;
}

// The period is compared with the date the lot was registered, not with the slaughter date. A lot
// whose document is missing is still listed, with a default Document standing in for it.
QString stampe_lotti(State& s, const QStringList& a) {
  Answer out("lotti_s", {C("lotto_n", 14), C("doc_tipo", 1), C("doc_nume", 10), C("doc_matr", 14),
                         D("ing_data"), D("mat_data"), C("mat_nume", 10), C("mat_ragi", 50),
                         C("sog_razz", 50), C("sog_sess", 1), D("nas_data"), N("doc_peso", 4),
                         N("peso", 9, 2), N("res_peso", 9, 2)});
  const QString user = norm(a[0]);
  const int kind = holder_kind_of(a[1]);
  const QDate from = parse_dmy(a[2]), to = parse_dmy(a[3]);
  for (const Lot& l : s.lots) {
    if (norm(l.holder) != user || (kind && l.holder_kind != kind) || !in_period(l.ing_data, from, to))
      continue;
    const Document* d = s.find_document(l.doc_tipo, l.doc_nume);
    Document empty;
    if (!d) d = &empty;
    out.row({{"lotto_n", text(l.lotto_n)},     {"doc_tipo", text(l.doc_tipo)},
             {"doc_nume", text(right10(l.doc_nume))}, {"doc_matr", text(d->doc_matr)},
             {"ing_data", date(l.ing_data)},   {"mat_data", date(d->mat_data)},
             {"mat_nume", text(d->mat_nume)},  {"mat_ragi", text(d->mat_ragi)},
             {"sog_razz", text(d->sog_razz)},  {"sog_sess", text(d->sog_sess)},
             {"nas_data", date(d->nas_data)},  {"doc_peso", num(d->doc_peso)},
             {"peso", num(l.peso)},            {"res_peso", num(l.res_peso)}});
  }
  return out.xml();
}

// The lavor columns, with the lot's document in front and the destination's name at the end. Rows
// follow the order of the lots and, within a lot, that of its processings; the period applies to
// the working date of each processing.
QString stampe_lavorazioni(State& s, const QStringList& a) {
  std::vector<Col> cols = {C("doc_tipo", 1), C("doc_nume", 10), C("doc_matr", 14)};
  for (const Col& c : lavor_cols()) cols.push_back(c);
  cols.push_back(C("des_ragi", 50));
  Answer out("lavor_s", cols);
  const QString user = norm(a[0]);
  const int kind = holder_kind_of(a[1]);
  const QDate from = parse_dmy(a[2]), to = parse_dmy(a[3]);
  for (const Lot& l : s.lots) {
    if (norm(l.holder) != user || (kind && l.holder_kind != kind)) continue;
    const Document* d = s.find_document(l.doc_tipo, l.doc_nume);
    for (const Processing* p : s.processings_of(l.lotto_n)) {
      if (!in_period(p->lav_data, from, to)) continue;
      // The extra values are added at the end although their columns come first, which works
      // because they are matched by name.
      Assignments row = lavor_row(*p);
      row.emplace_back("doc_tipo", text(l.doc_tipo));
      row.emplace_back("doc_nume", text(right10(l.doc_nume)));
      row.emplace_back("doc_matr", text(d ? d->doc_matr : QString()));
      row.emplace_back("des_ragi", text(destination_name(s, *p)));
      out.row(row);
    }
  }
  return out.xml();
}

// The documents of one controller by slaughter date. The second argument, the user type, is not
// read.
QString stampe_macellazioni(State& s, const QStringList& a) {
  Answer out("macel_s",
             {C("doc_tipo", 1), C("doc_nume", 10), C("doc_matr", 14), D("doc_data"), D("mat_data"),
              C("mat_nume", 10), C("mat_prov", 2), C("mat_codi", 5), C("mat_ragi", 50),
              C("con_prov", 2), C("con_codi", 5), C("con_nome", 50), C("sog_razz", 50),
              C("sog_sess", 1), D("nas_data"), C("pro_prov", 2), C("pro_codi", 5),
              C("pro_ragi", 50), C("doc_tani", 1), C("doc_seur", 1), C("doc_ingr", 1),
              N("doc_peso", 4), C("parti", 16), C("lotto_n", 14)});
  const QString user = norm(a[0]);
  const QDate from = parse_dmy(a[2]), to = parse_dmy(a[3]);
  std::vector<const Document*> found;
  for (const Document& d : s.documents)
    if (norm(d.con_prov + d.con_codi) == user && in_period(d.mat_data, from, to)) found.push_back(&d);
  std::stable_sort(found.begin(), found.end(), [](const Document* x, const Document* y) {
    // Numbers only decide between documents of the same day.
    return x->mat_data != y->mat_data ? x->mat_data < y->mat_data : x->doc_nume < y->doc_nume;
  });
  for (const Document* d : found) {
    QString parts, lot;
    // The codes of the parts that have a recipient are joined without separators in kPartCodes
    // order. Eight codes of two letters fill the column's 16 characters exactly.
    for (size_t i = 0; i < kPartCodes.size(); ++i)
      if (d->parts[i].destined()) parts += QLatin1String(kPartCodes[i]);
    // The loop runs to the end, so for a document with several lots the last one in the list is
    // shown.
    for (const Lot& l : s.lots)
      if (l.doc_nume == d->doc_nume && l.doc_tipo == d->doc_tipo) lot = l.lotto_n;
    out.row({{"doc_tipo", text(d->doc_tipo)}, {"doc_nume", text(right10(d->doc_nume))},
             {"doc_matr", text(d->doc_matr)}, {"doc_data", date(d->doc_data)},
             {"mat_data", date(d->mat_data)}, {"mat_nume", text(d->mat_nume)},
             {"mat_prov", text(d->mat_prov)}, {"mat_codi", text(d->mat_codi)},
             {"mat_ragi", text(d->mat_ragi)}, {"con_prov", text(d->con_prov)},
             {"con_codi", text(d->con_codi)}, {"con_nome", text(d->con_nome)},
             {"sog_razz", text(d->sog_razz)}, {"sog_sess", text(d->sog_sess)},
             {"nas_data", date(d->nas_data)}, {"pro_prov", text(d->pro_prov)},
             {"pro_codi", text(d->pro_codi)}, {"pro_ragi", text(d->pro_ragi)},
             {"doc_tani", text(d->doc_tani)}, {"doc_seur", text(d->doc_seur)},
             {"doc_ingr", text(d->doc_ingr)}, {"doc_peso", num(d->doc_peso)},
             {"parti", text(parts)},          {"lotto_n", text(lot)}});
  }
  return out.xml();
}

// ---- 20. Agg_Files ----------------------------------------------------------------------
// The lot of the document with that number (any type); no lot: no rows. The holder's code
// is answered in lab_ for a laboratory and int_ for an intermediary; the client compares.

QString agg_files(State& s, const QStringList& a) {
  Answer out("agg_files",
             {C("doc_tipo", 1), C("doc_nume", 10), C("con_nome", 50), C("doc_matr", 14),
              D("nas_data"), C("sog_sess", 1), C("sog_razz", 50), C("nas_ragi", 50),
              C("pro_indic", 27), C("pro_ragic", 15), C("mat_ragi", 50), C("mat_indi", 27),
              C("mat_bcee", 10), D("mat_data"), C("mat_nume", 10), N("doc_peso", 4),
              N("res_peso", 9, 2), C("lab_prov", 2), C("lab_codi", 5), C("int_prov", 2),
              C("int_codi", 5)});
  // A blank number gives -1, which no lot numbered from 0 up can match, so the table comes back
  // without rows.
  const int number = a[2].trimmed().isEmpty() ? -1 : parse_number(a[2]);
  for (const Lot& l : s.lots) {
    if (l.doc_nume != number) continue;
    const Document* d = s.find_document(l.doc_tipo, l.doc_nume);
    // A lot whose document is missing is passed over, and a later lot with the same number may
    // still answer.
    if (!d) continue;
    Assignments row = {{"doc_tipo", text(d->doc_tipo)},   {"doc_nume", text(right10(d->doc_nume))},
                       {"con_nome", text(d->con_nome)},   {"doc_matr", text(d->doc_matr)},
                       {"nas_data", date(d->nas_data)},   {"sog_sess", text(d->sog_sess)},
                       {"sog_razz", text(d->sog_razz)},   {"nas_ragi", text(d->nas_ragi)},
                       {"pro_indic", text(d->pro_indic)}, {"pro_ragic", text(d->pro_ragic)},
                       {"mat_ragi", text(d->mat_ragi)},   {"mat_indi", text(d->mat_indi)},
                       {"mat_bcee", text(d->mat_bcee)},   {"mat_data", date(d->mat_data)},
                       {"mat_nume", text(d->mat_nume)},   {"doc_peso", num(d->doc_peso)},
                       {"res_peso", num(l.res_peso)}};
    if (l.holder_kind == 3) {
      row.emplace_back("int_prov", text(holder_prov(l)));
      row.emplace_back("int_codi", text(holder_codi(l)));
    } else {
      row.emplace_back("lab_prov", text(holder_prov(l)));
      row.emplace_back("lab_codi", text(holder_codi(l)));
    }
    out.row(row);
    // One row at most: the first lot that has its document ends the search, even if other types
    // share the number.
    break;
  }
  return out.xml();
}

// ---- The table of operations ------------------------------------------------------------

using Handler = QString (*)(State&, const QStringList&);

// Ties the published description of an operation to the function that answers it.
struct Entry {
  OperationSpec spec;
  Handler handler;
};

// The order of the parameters is binding: a handler's a[0] is the first one listed, a[1] the
// second. Adding or moving a parameter means changing the indexes in the handler. Those typed
// "int" also arrive as text and are parsed there.
const std::vector<Entry>& entries() {
  static const std::vector<Entry> list = {
      {{"Autenticazione", {{"macello", "string"}, {"utente", "string"}, {"password", "string"}, {"tipo", "string"}}},
       autenticazione},
      {{"Passwd_b", {{"utente", "string"}, {"vecchia", "string"}, {"nuova", "string"}, {"tipo", "string"}}},
       passwd_b},
      {{"Ritorna_Dati_Animale",
        {{"matricola", "string"}, {"doc_tipo", "string"}, {"doc_nume", "string"}, {"riservato", "string"}}},
       ritorna_dati_animale},
      {{"Ritorna_Dati_Allevatore_b", {{"codice_asl", "string"}, {"ragione_sociale", "string"}}},
       ritorna_dati_allevatore},
      {{"Ritorna_Macellerie_b", {{"tipo", "string"}}}, ritorna_macellerie},
      {{"Ritorna_Sezionamenti_b", {{"tipo", "string"}}}, ritorna_sezionamenti},
      {{"Ritorna_Ristoranti", {{"tipo", "string"}}}, ritorna_ristoranti},
      {{"Ritorna_Intermediari", {{"tipo", "string"}}}, ritorna_intermediari},
      {{"Ritorna_Domumenti_Incompleti_b",
        {{"controllore", "string"}, {"modo", "string"}, {"numero", "string"}, {"macello", "string"}}},
       ritorna_documenti},
      {{"Ritorna_lotti",
        {{"detentore", "string"}, {"modo", "string"}, {"numero", "string"}, {"riservato", "string"},
         {"matricola", "string"}, {"tipo_detentore", "string"}}},
       ritorna_lotti},
      {{"Ritorna_lavorazioni", {{"detentore", "string"}, {"lotto", "string"}, {"tipo_detentore", "string"}}},
       ritorna_lavorazioni},
      {{"Memorizza_b", {{"tabella", "string"}, {"modo", "string"}}}, memorizza_b},
      {{"Registra_lotti",
        {{"prov", "string"}, {"codi", "string"}, {"lotto", "string"}, {"doc_tipo", "string"},
         {"doc_nume", "string"}, {"peso", "int"}, {"tipo_detentore", "string"}, {"lab_prov", "string"},
         {"lab_codi", "string"}}},
       registra_lotti},
      {{"Registra_lavorazioni",
        {{"tabella", "string"}, {"modo", "string"}, {"riga", "string"}, {"tipo_detentore", "int"}}},
       registra_lavorazioni},
      {{"Registra", {{"doc_tipo", "string"}, {"doc_nume", "string"}, {"parte", "string"}, {"carico", "string"}}},
       registra},
      {{"Stampe", {{"documento", "string"}, {"stampa", "int"}}}, stampe},
      {{"Stampe_lotti", {{"utente", "string"}, {"tipo_utente", "string"}, {"dal", "string"}, {"al", "string"}}},
       stampe_lotti},
      {{"Stampe_lavorazioni",
        {{"utente", "string"}, {"tipo_utente", "string"}, {"dal", "string"}, {"al", "string"}}},
       stampe_lavorazioni},
      {{"Stampe_macellazioni",
        {{"utente", "string"}, {"tipo_utente", "string"}, {"dal", "string"}, {"al", "string"}}},
       stampe_macellazioni},
      {{"Agg_Files", {{"utente", "string"}, {"modo", "string"}, {"numero", "string"}, {"tipo_utente", "string"}}},
       agg_files},
  };
  return list;
}

}  // namespace

const std::vector<OperationSpec>& operation_specs() {
  // Copied once from the table and never changed afterwards, so the pointers that find_operation()
  // hands out stay valid until the program ends.
  static const std::vector<OperationSpec> specs = [] {
    std::vector<OperationSpec> v;
    for (const Entry& e : entries()) v.push_back(e.spec);
    return v;
  }();
  return specs;
}

// The name must match exactly, case included. Null means there is no such operation, so the result
// has to be tested before it is passed to run_operation().
const OperationSpec* find_operation(const QString& name) {
  for (const OperationSpec& op : operation_specs())
    if (name == QLatin1String(op.name)) return &op;
  return nullptr;
}

QString run_operation(State& state, const OperationSpec& op, const QStringList& arguments) {
  // Missing arguments are added as empty strings, since the handlers index into the list without
  // checking its length. Surplus arguments are passed on and left unread.
  QStringList args = arguments;
  while (args.size() < static_cast<int>(op.parameters.size())) args.append(QString());
  // The handler is found by name, not by the address of `op`, so a copy of a specification works
  // as well. A name that is not in the table gives a null string.
  for (const Entry& e : entries())
    if (QLatin1String(e.spec.name) == QLatin1String(op.name)) return e.handler(state, args);
  return {};
}

}  // namespace docvarn
