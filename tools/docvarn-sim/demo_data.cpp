// The demo data of the simulated service. Every name, code and address here is invented.
// Dates count back from sim_today(), so a test that fixes platform::now() before making the
// Simulator gets the same data every run.

#include <QStringList>
#include <algorithm>

#include "docvarn-sim/state.h"

namespace docvarn {

namespace {

// The order of this list carries meaning. The makers below index it modulo its size with a shift
// of their own, so laboratory 0 (shift 1) falls on PG and intermediary 0 (shift 7) on RM, and the
// logins PG20001 and RM30001 in load_demo_data are found only because of that. Reordering it
// breaks those lookups.
const QStringList kProvinces = {"VR", "PG", "AR", "SI", "FI", "AN", "MC", "RM", "TR", "PU"};
// Kept in step with kProvinces, entry by entry: butcher and restaurant take prov from one list and
// sigl from the other at the same index.
const QStringList kProvinceSigns = {"VR", "PG", "AR", "SI", "FI", "AN", "MC", "RM", "TR", "PU"};
const QStringList kTowns = {"Preto",     "Colle Alto", "Valdimonte", "Sassoreale", "Borgo Fiume",
                            "Castelnero", "Poggiolungo", "Ripaverde", "Montecupo", "Lagodoro"};
// Thirty names. From row 30 on the makers of the registers append the row number, so shop 0 is
// "MACELLERIA ROSSI" and shop 30 "MACELLERIA ROSSI 30".
const QStringList kSurnames = {"ROSSI",   "FERRI",    "GALLI",    "MARINI",  "BRUNI",   "CONTI",
                               "BARBIERI", "LOMBARDI", "MORETTI",  "FONTANA", "SANTORO", "MARIANI",
                               "RINALDI", "CARUSO",   "FERRARA",  "GATTI",   "LEONI",   "PELLEGRINI",
                               "PALMIERI", "BIANCO",   "MARTINI",  "SERRA",   "VITALE",  "DONATI",
                               "ORLANDI", "MANCINI",  "VALENTINI", "NERI",   "GRECO",   "CASALI"};
const QStringList kStreets = {"Via Roma", "Via Garibaldi", "Corso Italia", "Via dei Mulini",
                              "Piazza Grande", "Via del Borgo", "Viale Europa", "Via Fonte"};

// Output systems of the butchers' shops, cycled over the register (two shops without one).
const QStringList kSystems = {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "13", ""};

// Pads to five digits with zeros, so 37 gives "00037". A longer number is not cut, which is why
// fill_registers passes the remainder by 100000.
QString code5(int n) { return QString::number(n).rightJustified(5, QLatin1Char('0')); }
// Eleven digits, different for each n: 1 gives 10000007919. The sum is made in 64 bits, as it does
// not fit in an int. The callers start at 1, 1000, 2000 and 3000, which keeps the small demo
// registers apart from each other.
QString piva(int n) { return QString::number(10000000000LL + 7919LL * n).right(11); }
// The product is taken before the remainder, so the second group stays within 400000 to 999998: n
// = 1 gives "0301 400037".
QString phone(int n) { return QStringLiteral("0%1 %2").arg(300 + n % 600).arg(400000 + n * 37 % 599999); }
// Street and house number run on different cycles (8 and 97), so a pair comes back only after 776
// rows: 0 gives "Via Roma 1", 9 gives "Via Garibaldi 10".
QString street(int n) { return kStreets[n % kStreets.size()] + QLatin1Char(' ') + QString::number(1 + n % 97); }

// Everything follows from the row number i and the day, so the same i always gives the same shop.
// The remainders below spread the special cases over the register, and other code picks shops by
// index, so changing a remainder can change what those shops stand for.
Butcher butcher(int i, const QDate& today) {
  Butcher b;
  b.prov = kProvinces[i % kProvinces.size()];
  b.codi = code5(10001 + i);
  b.ragi = QStringLiteral("MACELLERIA ") + kSurnames[i % kSurnames.size()] +
           (i >= kSurnames.size() ? QStringLiteral(" %1").arg(i) : QString());
  b.piva = piva(i + 1);
  b.indi1 = street(i);
  b.indi2 = kTowns[i % kTowns.size()];
  b.indi3 = QStringLiteral("(%1)").arg(kProvinceSigns[i % kProvinceSigns.size()]);
  b.sist = kSystems[i % kSystems.size()];
  b.sigl = kProvinceSigns[i % kProvinceSigns.size()];
  b.tel1 = phone(i);
  // Every seventh shop is not enrolled, every ninth one withdrew from the circuit.
  if (i % 7 != 3) b.isc_d820 = today.addDays(-(400 + 11 * i));
  // Among the first 36 shops these are 5, 14, 23 and 32, none of them a shop left without
  // enrolment above. The enrolment lies at least 400 days back and grows faster with i, so a
  // withdrawal never comes before it.
  if (i % 9 == 5) b.dim_d820 = today.addDays(-(30 + i));
  if (i % 29 == 28) b.dim_data = today.addDays(-10);
  return b;
}

// Works as butcher does, with shifted lists so that equal row numbers do not give equal names and
// towns. Row 0 becomes PG 20001, the business behind the demo laboratory login.
Laboratory laboratory(int i, const QDate& today) {
  Laboratory l;
  l.prov = kProvinces[(i + 1) % kProvinces.size()];
  l.codi = code5(20001 + i);
  l.ragi = QStringLiteral("LABORATORIO SEZIONAMENTO ") + kSurnames[(i + 5) % kSurnames.size()] +
           (i >= kSurnames.size() ? QStringLiteral(" %1").arg(i) : QString());
  // The short name holds 15 characters at most: four of prefix and up to eleven of surname.
  l.ragic = QStringLiteral("LAB.") + kSurnames[(i + 5) % kSurnames.size()].left(11);
  l.piva = piva(1000 + i);
  // Cut to 27 characters, which does happen: row 0 gives "Via dei Mulini 4 - Valdimon", two
  // letters short of the town.
  l.indic = (street(i + 3) + QStringLiteral(" - ") + kTowns[(i + 2) % kTowns.size()]).left(27);
  // The remainder keeps the number at four digits, 1100 to 9099, however many rows are generated.
  l.bcee = QStringLiteral("IT %1 L").arg(1100 + i % 8000);
  l.tel1 = phone(1000 + i);
  // Rows 6, 14 and 22 of the demo register stay without an enrolment date. Row 6 is RM 20007,
  // which is also a demo login.
  if (i % 8 != 6) l.isc_d820 = today.addDays(-(500 + 13 * i));
  if (i % 11 == 9) l.dim_d820 = today.addDays(-(20 + i));
  return l;
}

// Same scheme again, but the dates go into isc_data and dim_data, not into the d820 pair that
// shops and laboratories use. Every restaurant has a start date; rows 7 and 17 of the demo
// register also have an end date.
Restaurant restaurant(int i, const QDate& today) {
  Restaurant r;
  r.prov = kProvinces[(i + 2) % kProvinces.size()];
  r.codi = code5(40001 + i);
  r.ragi = QStringLiteral("RISTORANTE DA ") + kSurnames[(i + 9) % kSurnames.size()] +
           (i >= kSurnames.size() ? QStringLiteral(" %1").arg(i) : QString());
  r.ragic = QStringLiteral("RIST.") + kSurnames[(i + 9) % kSurnames.size()].left(10);
  r.piva = piva(3000 + i);
  r.indic = (street(i + 5) + QStringLiteral(" - ") + kTowns[(i + 4) % kTowns.size()]).left(27);
  r.sigl = kProvinceSigns[(i + 2) % kProvinceSigns.size()];
  r.tel1 = phone(3000 + i);
  r.isc_data = today.addDays(-(300 + 7 * i));
  if (i % 10 == 7) r.dim_data = today.addDays(-(15 + i));
  return r;
}

// Row 0 becomes RM 30001, the business behind the demo operator login. Like a restaurant, it
// carries isc_data and dim_data only, and rows 8 and 18 have an end date.
Intermediary intermediary(int i, const QDate& today) {
  Intermediary m;
  m.prov = kProvinces[(i + 7) % kProvinces.size()];
  m.codi = code5(30001 + i);
  m.ragi = QStringLiteral("CARNI ") + kSurnames[(i + 14) % kSurnames.size()] + QStringLiteral(" S.R.L.") +
           (i >= kSurnames.size() ? QStringLiteral(" %1").arg(i) : QString());
  m.piva = piva(2000 + i);
  m.indi1 = street(i + 7);
  m.indi2 = kTowns[(i + 6) % kTowns.size()];
  m.isc_data = today.addDays(-(350 + 9 * i));
  if (i % 10 == 8) m.dim_data = today.addDays(-(25 + i));
  return m;
}

// Farms use just the first five provinces. Their names get no row number, so they stay distinct
// only up to 30 farms.
Farm farm(int i, const QDate& today) {
  Farm f;
  f.pro_prov = kProvinces[(i + 2) % 5];
  f.pro_codi = code5(60001 + i);
  // The first number is padded to three digits, then come the province and a number from 100 up:
  // farm 0 gives "051AR100".
  f.pro_asl = QStringLiteral("%1%2%3").arg(51 + i % 4, 3, 10, QLatin1Char('0')).arg(f.pro_prov).arg(100 + i);
  f.pro_ragi = QStringLiteral("AZIENDA AGRICOLA ") + kSurnames[(i + 20) % kSurnames.size()];
  f.pro_indic = (QStringLiteral("Loc. ") + kTowns[(i + 3) % kTowns.size()] + QStringLiteral(" %1").arg(i + 4)).left(27);
  f.pro_tel1 = phone(6000 + i);
  // Farm 3 alone is not enrolled and farm 7 alone has withdrawn. The animals table refers to farms
  // by these indexes, so the two special cases must stay where they are.
  if (i != 3) f.isc_d820 = today.addDays(-(900 + 20 * i));
  if (i == 7) f.dim_d820 = today.addDays(-60);
  return f;
}

// One row of the animals table in load_demo_data. The two farm fields are indexes into
// State::farms, not farm codes, and nothing checks their range.
struct AnimalSpec {
  const char* ear_tag;
  const char* breed;
  const char* sex;
  int months;
  const char* note;
  const char* mtt_razz;
  const char* sog_lgn;
  int birth_farm, keeping_farm;
};

// Copies the farm details into the animal, so the farms must be in place first, and a farm changed
// later does not change its animals.
Animal animal(const AnimalSpec& a, const std::vector<Farm>& farms, const QDate& today) {
  Animal x;
  x.ear_tag = QLatin1String(a.ear_tag);
  x.sog_razz = QLatin1String(a.breed);
  x.sog_sess = QLatin1String(a.sex);
  // A month counts as 30 days, plus 5: an animal of 20 months is born 605 days before today. Ages
  // are therefore approximate by calendar months.
  x.nas_data = today.addDays(-a.months * 30 - 5);
  x.sog_note = QLatin1String(a.note);
  x.mtt_razz = QLatin1String(a.mtt_razz);
  x.sog_lgn = QLatin1String(a.sog_lgn);
  const Farm& b = farms[static_cast<size_t>(a.birth_farm)];
  const Farm& k = farms[static_cast<size_t>(a.keeping_farm)];
  x.nas_prov = b.pro_prov;
  x.nas_codi = b.pro_codi;
  x.nas_ragi = b.pro_ragi;
  x.nas_sigl = b.pro_prov;
  x.pro_prov = k.pro_prov;
  x.pro_codi = k.pro_codi;
  x.pro_ragi = k.pro_ragi;
  // "AZIENDA AGRICOLA " is 17 characters long, so this leaves the surname: farm 0 gives "MARTINI".
  // The prefix in farm() and this 17 must change together.
  x.pro_ragic = k.pro_ragi.mid(17).left(15);
  x.pro_indic = k.pro_indic;
  x.pro_sigl = k.pro_prov;
  x.pro_cap = QStringLiteral("%1").arg(52000 + a.keeping_farm * 11);
  return x;
}

// Builds a document by copying slaughterhouse, controller and animal into it. The three lookups
// are used without a check, so slaughterhouse VR00123, user VR01001 and the animal must already be
// in the state. The result is not stored: callers complete it and then add it to s.documents.
Document document(State& s, int number, const QString& ear_tag, int days_ago) {
  const QDate today = sim_today();
  const Slaughterhouse& sh = *s.find_slaughterhouse(QStringLiteral("VR00123"));
  const User& controller = *s.find_user(QStringLiteral("VR01001"), 1);
  const Animal& a = *s.find_animal(ear_tag);
  Document d;
  d.doc_tipo = QStringLiteral("1");
  d.doc_nume = number;
  d.doc_matr = a.ear_tag;
  d.doc_data = today.addDays(-days_ago);
  d.mat_data = today.addDays(-days_ago);
  // The first two characters of a code are the province and the rest is the number within it:
  // "VR00123" becomes "VR" and "00123".
  d.mat_prov = sh.code.left(2);
  d.mat_codi = sh.code.mid(2);
  d.mat_nume = QString::number(1200 + number);
  d.mat_ragi = sh.ragi;
  d.mat_bcee = sh.bcee;
  d.mat_indi = sh.indic;
  d.con_prov = controller.code.left(2);
  d.con_codi = controller.code.mid(2);
  d.con_nome = controller.name;
  d.pro_prov = a.pro_prov;
  d.pro_codi = a.pro_codi;
  d.pro_ragi = a.pro_ragi;
  d.pro_ragic = a.pro_ragic;
  d.pro_indic = a.pro_indic;
  d.pro_sigl = a.pro_sigl;
  d.pro_cap = a.pro_cap;
  d.sog_razz = a.sog_razz;
  d.sog_sess = a.sog_sess;
  d.nas_data = a.nas_data;
  d.nas_prov = a.nas_prov;
  d.nas_codi = a.nas_codi;
  d.nas_ragi = a.nas_ragi;
  d.nas_sigl = a.nas_sigl;
  d.doc_tani = QStringLiteral("A");
  d.doc_seur = QStringLiteral("U");
  d.doc_ingr = QStringLiteral("2");
  // Weights follow the number through seven steps from 300 to 360: document 50 gives 50 % 7 = 1,
  // so 310.
  d.doc_peso = 300 + number % 7 * 10;
  // The date followed by a fixed tail, so documents of the same day share this value.
  d.data_ins = d.doc_data.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("36000");
  d.utente = controller.name.left(10);
  return d;
}

// Assigns one part of the document to a shop, by the shop's province and code only. The part code
// must be one the document knows, since the pointer is used without a check. Calls that leave out
// resa record 0.
void give(Document& d, const char* part, const Butcher& b, int peso, int resa = 0) {
  DocumentPart* p = d.part(QLatin1String(part));
  p->prov = b.prov;
  p->codi = b.codi;
  p->peso = peso;
  p->resa = resa;
}

// Makes a processing of a lot but does not touch the lot: the caller must take the weight off
// res_peso itself.
Processing processing(const Lot& lot, int n, int peso, const QString& taglio, int days_ago) {
  Processing p;
  // The holder's code goes into one of two field pairs: kind 3 fills int_prov and int_codi, any
  // other kind the lab pair. "PG20001" of kind 2 gives lab_prov "PG" and lab_codi "20001".
  if (lot.holder_kind == 3) {
    p.int_prov = lot.holder.left(2);
    p.int_codi = lot.holder.mid(2);
  } else {
    p.lab_prov = lot.holder.left(2);
    p.lab_codi = lot.holder.mid(2);
  }
  // Lot numbers and the progressive number are right-aligned in ten characters with spaces, so
  // "53VARN" gets four in front. Comparing one with an unpadded lotto_n needs trimming first.
  p.lotto_ing = lot.lotto_n.rightJustified(10, QLatin1Char(' '));
  p.lav_data = sim_today().addDays(-days_ago);
  // Processing 1 of the lot of document 53 gives "53.1.1" before padding. The document number
  // keeps the outgoing lots of different documents apart.
  p.lotto_out = QStringLiteral("%1.1.%2").arg(lot.doc_nume).arg(n).rightJustified(10, QLatin1Char(' '));
  p.n_prog = QString::number(n).rightJustified(10, QLatin1Char(' '));
  p.peso_cer = peso;
  p.taglio = taglio;
  p.data_ins = p.lav_data.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("40000");
  p.utente = QStringLiteral("DEMO");
  return p;
}

}  // namespace

// Replaces whatever the state held. The order matters: registers come before the names of the
// logins, farms before animals, and slaughterhouse, users and animals before the first call of
// document().
void load_demo_data(State& s) {
  s.clear();
  const QDate today = sim_today();

  // The 57 that closes the first entry equals the highest number among the demo documents stored
  // below.
  s.slaughterhouses.push_back({QStringLiteral("VR00123"), QStringLiteral("MACELLO VALLE DEL PRETO S.R.L."),
                               QStringLiteral("IT 0471 M"), QStringLiteral("MAC.VALLE PRETO"),
                               QStringLiteral("Via dei Mulini 12 - Preto"), QStringLiteral("S"), 57});
  s.slaughterhouses.push_back({QStringLiteral("PG00456"), QStringLiteral("MATTATOIO COLLE ALTO S.P.A."),
                               QStringLiteral("IT 0932 M"), QStringLiteral("MATT.COLLE ALTO"),
                               QStringLiteral("Strada Maestra 3 - Colle A."), QStringLiteral("N"), 310});

  // The logins of roles 2 and 3 start without a name; it is filled in from the registers once
  // those exist.
  s.users = {
      {QStringLiteral("VR01001"), 1, QStringLiteral("macello01"), QStringLiteral("ROSSI MARIO"), PasswordState::Valid, "S"},
      {QStringLiteral("VR01002"), 1, QStringLiteral("macello02"), QStringLiteral("FERRI GIULIA"), PasswordState::Expiring, "S"},
      {QStringLiteral("VR01003"), 1, QStringLiteral("macello03"), QStringLiteral("GALLI PIERO"), PasswordState::Expired, "S"},
      {QStringLiteral("PG20001"), 2, QStringLiteral("sezione01"), QString(), PasswordState::Valid, "S"},
      {QStringLiteral("RM20007"), 2, QStringLiteral("sezione07"), QString(), PasswordState::Valid, "N"},
      {QStringLiteral("RM30001"), 3, QStringLiteral("commercio01"), QString(), PasswordState::Valid, "S"},
  };

  for (int i = 0; i < 36; ++i) s.butchers.push_back(butcher(i, today));
  {
    // The retailer's central platform that some outputs treat apart.
    Butcher b = butcher(36, today);
    // The index 36 only supplies address, telephone and the like. The fields that matter are set
    // outright, the two d820 dates included, so the shop stays enrolled even if the remainders in
    // butcher() change.
    b.prov = QStringLiteral("89");
    b.codi = QStringLiteral("56786");
    b.ragi = QStringLiteral("SUPERMERCATI ADRIATICO SOC. COOP.");
    b.sist = QStringLiteral("13");
    b.isc_d820 = today.addDays(-700);
    b.dim_d820 = QDate();
    s.butchers.push_back(b);
  }
  for (int i = 0; i < 26; ++i) s.laboratories.push_back(laboratory(i, today));
  for (int i = 0; i < 24; ++i) s.restaurants.push_back(restaurant(i, today));
  for (int i = 0; i < 24; ++i) s.intermediaries.push_back(intermediary(i, today));

  // The demo laboratory and operator logins are businesses of the registers.
  for (User& u : s.users) {
    // Has to run after the registers are filled. A code that is not found leaves the name empty.
    if (u.role == 2) u.name = s.find_laboratory(u.code) ? s.find_laboratory(u.code)->ragi : QString();
    if (u.role == 3) u.name = s.find_intermediary(u.code) ? s.find_intermediary(u.code)->ragi : QString();
  }

  // Twelve farms, since the animals table uses indexes up to 11.
  for (int i = 0; i < 12; ++i) s.farms.push_back(farm(i, today));

  // Birth farm 3 is not enrolled: the animal born there gets the birth-farm warning.
  static const AnimalSpec animals[] = {
      {"IT054990000101", "Razza: Chianina", "M", 20, "OK", "52", "S", 0, 0},
      {"IT054990000102", "Razza: Marchigiana", "F", 30, "OK", "51", "S", 1, 1},
      {"IT054990000103", "Razza: Romagnola", "C", 26, "OK", "54", "S", 2, 2},
      {"IT054990000104", "Razza: Maremmana", "M", 16, "OK", "55", "S", 4, 4},
      {"IT054990000105", "Razza: Podolica", "F", 48, "OK", "56", "S", 5, 5},
      {"IT054990000106", "Tipo Genetico: Chianino", "M", 18, "OK", "52", "", 6, 6},
      {"IT054990000107", "Incrocio: madre Romagnola", "M", 22, "OK", "00", "", 7, 8},
      {"IT054990000108", "Razza: Chianina", "F", 24, "ATTENZIONE AZIENDA DI NASCITA NON ISCRITTA", "52", "S", 3, 9},
      {"IT054990000109", "Incrocio: madre sconosciuta", "M", 20, "METICCIO DI RAZZA SCONOSCIUTA", "00", "", 10, 10},
      {"IT054990000110", "Razza: Marchigiana", "M", 40,
       "IMPOSSIBILE CONTINUARE LA CERTIFICAZIONE: ANIMALE NON ISCRITTO AL LIBRO GENEALOGICO", "51", "S", 11, 11},
      {"IT054990000111", "Razza: Romagnola", "F", 60, "ANIMALE NON PRESENTE IN ANAGRAFE NAZIONALE", "54", "S", 2, 2},
      {"IT054990000112", "Razza: Chianina", "M", 13, "OK", "52", "S", 0, 1},
      // Animals of the stored demo documents.
      {"IT054990000201", "Razza: Chianina", "M", 21, "OK", "52", "S", 0, 0},
      {"IT054990000202", "Razza: Marchigiana", "M", 19, "OK", "51", "S", 1, 1},
      {"IT054990000203", "Razza: Romagnola", "F", 28, "OK", "54", "S", 2, 2},
      {"IT054990000204", "Incrocio: madre Chianina", "M", 23, "OK", "00", "", 4, 4},
      {"IT054990000205", "Razza: Chianina", "C", 25, "OK", "52", "S", 5, 5},
      {"IT054990000206", "Tipo Genetico: Marchigiano", "M", 17, "OK", "51", "", 6, 6},
      {"IT054990000207", "Razza: Maremmana", "F", 36, "OK", "55", "S", 7, 7},
      {"IT054990000208", "Razza: Podolica", "M", 22, "OK", "56", "S", 8, 8},
      {"IT054990000209", "Razza: Chianina", "F", 27, "OK", "52", "S", 9, 9},
  };
  for (const AnimalSpec& a : animals) s.animals.push_back(animal(a, s.farms, today));

  // References into the register, so no shop should be added while they are in use. All four are
  // enrolled and have not withdrawn, and index 22 has system "13" because 22 % 12 = 10.
  const Butcher& b1 = s.butchers[0];  // system "01"
  const Butcher& b2 = s.butchers[2];  // system "03"
  const Butcher& b7 = s.butchers[6];  // system "07"
  const Butcher& b10 = s.butchers[22];  // system "13"

  Document d50 = document(s, 50, QStringLiteral("IT054990000201"), 20);  // booked certificate
  // push_back stores a copy, so each document has to be complete before it is added; a later
  // change to the local variable would not reach the state.
  d50.booked = true;
  s.documents.push_back(d50);

  Document d51 = document(s, 51, QStringLiteral("IT054990000202"), 15);
  give(d51, "MS", b1, 140, 82);
  give(d51, "MD", b2, 138, 80);
  d51.part(QStringLiteral("MS"))->load_title = QStringLiteral("PDF");
  s.documents.push_back(d51);
  // The title is recorded twice, on the part and in this list, and the two entries must agree.
  s.load_titles.push_back({QStringLiteral("1"), 51, QStringLiteral("MS"), QStringLiteral("PDF")});

  Document d52 = document(s, 52, QStringLiteral("IT054990000203"), 10);
  give(d52, "AS", b10, 60);
  give(d52, "LS", b10, 45);
  give(d52, "PS", b10, 40);
  s.documents.push_back(d52);

  Document d53 = document(s, 53, QStringLiteral("IT054990000204"), 8);  // lot to the demo laboratory
  d53.lab_intp = QStringLiteral("PG");
  d53.lab_intc = QStringLiteral("20001");
  s.documents.push_back(d53);
  // Held back from s.lots until its processings have been subtracted below. Its holder is the same
  // laboratory that the document names in lab_intp and lab_intc.
  Lot l53{QStringLiteral("53VARN"), QStringLiteral("1"), 53, 2, QStringLiteral("PG20001"), 180, 180, today.addDays(-8)};

  Document d54 = document(s, 54, QStringLiteral("IT054990000205"), 5);  // lot without processings
  d54.lab_intp = QStringLiteral("PG");
  d54.lab_intc = QStringLiteral("20001");
  s.documents.push_back(d54);
  // Nothing has been taken from this lot, so its two weights are equal. They are not whole
  // numbers, unlike those of the other lots.
  s.lots.push_back({QStringLiteral("54VARN"), QStringLiteral("1"), 54, 2, QStringLiteral("PG20001"), 200.5, 200.5,
                    today.addDays(-5)});

  Document d55 = document(s, 55, QStringLiteral("IT054990000206"), 4);  // lot to the demo operator
  d55.int_prov = QStringLiteral("RM");
  d55.int_codi = QStringLiteral("30001");
  give(d55, "MS", b1, 120, 80);
  s.documents.push_back(d55);
  // Holder kind 3 makes processing() fill the int pair for this lot, matching int_prov and
  // int_codi of document 55.
  Lot l55{QStringLiteral("55VARN"), QStringLiteral("1"), 55, 3, QStringLiteral("RM30001"), 150, 150, today.addDays(-4)};

  Document d56 = document(s, 56, QStringLiteral("IT054990000207"), 40);  // complete: every part emitted
  give(d56, "MS", b1, 150, 80);
  give(d56, "MD", b1, 148, 80);
  d56.part(QStringLiteral("MS"))->load_title = QStringLiteral("12345678");
  d56.part(QStringLiteral("MD"))->load_title = QStringLiteral("12345679");
  d56.active = false;
  s.documents.push_back(d56);

  Document d57 = document(s, 57, QStringLiteral("IT054990000208"), 2);
  give(d57, "PS", b7, 70);
  give(d57, "PD", b7, 71);
  d57.part(QStringLiteral("PS"))->chip = QStringLiteral("00000457");
  s.documents.push_back(d57);

  const Restaurant& r0 = s.restaurants[0];
  // The three processings of lot 53 end differently: this one goes to a shop, the second is
  // downgraded, the third passes on to the demo operator. All are dated after the lot itself.
  Processing p1 = processing(l53, 1, 80, QStringLiteral("MEZZENA"), 7);
  p1.mac_prov = b1.prov;
  p1.mac_codi = b1.codi;
  Processing p2 = processing(l53, 2, 30, QStringLiteral("TAGLI MISTI"), 6);
  p2.decla = 1;
  p2.lav_dest = QStringLiteral("DECLASSATA");
  Processing p3 = processing(l53, 3, 20, QStringLiteral("ANTERIORE S/P S/C"), 6);
  p3.new_intp = QStringLiteral("RM");
  p3.new_intc = QStringLiteral("30001");
  p3.stampa = QStringLiteral("1");
  // Must equal the weights given to the three calls above: 180 - 130 leaves 50.
  l53.res_peso -= 80 + 30 + 20;
  // Inserted in front because lot 54 is already stored, so the list runs 53, 54, 55 and then 21.
  s.lots.insert(s.lots.begin(), l53);
  Processing p4 = processing(l55, 1, 60, QStringLiteral("FILETTO (pos)"), 3);
  // The lot's holder already fills the int pair; this adds the laboratory that did the work and,
  // below, the restaurant served.
  p4.lab_prov = s.laboratories[2].prov;
  p4.lab_codi = s.laboratories[2].codi;
  p4.ris_prov = r0.prov;
  p4.ris_codi = r0.codi;
  l55.res_peso -= 60;
  s.lots.push_back(l55);
  s.processings = {p1, p2, p3, p4};

  // A document of type "2" (the protected indication) whose rest went to the demo
  // laboratory six weeks ago; the slaughterhouse has nothing left to do on it.
  Document d21 = document(s, 21, QStringLiteral("IT054990000209"), 45);
  d21.doc_tipo = QStringLiteral("2");
  d21.lab_intp = QStringLiteral("PG");
  d21.lab_intc = QStringLiteral("20001");
  d21.active = false;
  s.documents.push_back(d21);
  s.lots.push_back({QStringLiteral("21VARN"), QStringLiteral("2"), 21, 2, QStringLiteral("PG20001"), 160, 160,
                    today.addDays(-45)});
}

// Raises the four registers to total_rows together, counting the rows already there. A register is
// never shortened: with 100 rows asked over the demo data, the 37 shops and 26 laboratories stay
// and the other two registers grow from 24 to 25.
void fill_registers(State& s, int total_rows) {
  const QDate today = sim_today();
  const int each = total_rows / 4;
  const int rest = total_rows % 4;
  // The remainder goes one row each to the first registers: 1002 rows give 251, 251, 250 and 250.
  auto target = [&](int k) { return each + (k < rest ? 1 : 0); };
  // Generated codes start far above the demo ones, so they never collide.
  for (int i = static_cast<int>(s.butchers.size()); i < target(0); ++i) {
    // Only prov and codi are replaced. Names, dates and systems keep following the row number as
    // in the demo rows.
    Butcher b = butcher(i, today);
    b.codi = code5(i % 100000);
    // The letter and digit keep the code distinct from demo codes, whose prefixes are two letters
    // or "89". Row 123456 becomes "B1" and "23456". The prefix stays two characters long up to row
    // 999999.
    b.prov = QStringLiteral("B%1").arg(i / 100000);
    s.butchers.push_back(b);
  }
  for (int i = static_cast<int>(s.laboratories.size()); i < target(1); ++i) {
    Laboratory l = laboratory(i, today);
    l.codi = code5(i % 100000);
    l.prov = QStringLiteral("L%1").arg(i / 100000);
    s.laboratories.push_back(l);
  }
  for (int i = static_cast<int>(s.intermediaries.size()); i < target(2); ++i) {
    Intermediary m = intermediary(i, today);
    m.codi = code5(i % 100000);
    m.prov = QStringLiteral("I%1").arg(i / 100000);
    s.intermediaries.push_back(m);
  }
  for (int i = static_cast<int>(s.restaurants.size()); i < target(3); ++i) {
    Restaurant r = restaurant(i, today);
    r.codi = code5(i % 100000);
    r.prov = QStringLiteral("R%1").arg(i / 100000);
    s.restaurants.push_back(r);
  }
}

// Adds count documents after the highest existing number. It needs the demo data loaded, because
// document() looks up its slaughterhouse, user and animals without a check. Ear tags repeat every
// eight documents, so many documents share an animal.
void fill_documents(State& s, int count) {
  static const char* const kEarTags[] = {"IT054990000201", "IT054990000202", "IT054990000203",
                                         "IT054990000204", "IT054990000205", "IT054990000206",
                                         "IT054990000207", "IT054990000208"};
  int number = 0;
  // Searches for the highest number, as the list is not in order. Over the demo data it finds 57
  // and the first new document is 58.
  for (const Document& d : s.documents) number = std::max(number, d.doc_nume);
  const int butchers = static_cast<int>(s.butchers.size());
  for (int i = 0; i < count; ++i) {
    ++number;
    // Dates run backwards while numbers rise: the first document is of today, the next of
    // yesterday, and after 300 the count starts at today again.
    Document d = document(s, number, QLatin1String(kEarTags[i % 8]), i % 300);
    if (butchers > 0) {
      // Halves to one shop, the quarters of one side to another, as the demo documents do.
      give(d, "MS", s.butchers[i % butchers], 140 + i % 20, 80 + i % 5);
      // The remainder wraps round the register. With 37 shops, document i = 36 gives its parts to
      // shops 36, 0 and 1.
      give(d, "MD", s.butchers[(i + 1) % butchers], 138 + i % 20, 80 + i % 4);
      give(d, "AS", s.butchers[(i + 2) % butchers], 60 + i % 9);
    }
    s.documents.push_back(std::move(d));
  }
  if (Slaughterhouse* sh = s.find_slaughterhouse(QStringLiteral("VR00123")))
    sh->last_doc_number = std::max(sh->last_doc_number, number);
}

}  // namespace docvarn
