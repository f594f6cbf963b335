// The processing core: cuts, the "Aggiungi" checks of the three entries, destinations read
// back, the residual, the proposals and the uniqueness of an outgoing lot.

#include <gtest/gtest.h>

#include "processing/core.h"

namespace processing {
namespace {

using ui::Icon;

// Runs taglio over the whole list as well as on single texts, so the 43 and the 19 are tied to
// each other: a cut added to the list, or one that changes side, has to be counted here too.
TEST(Cuts, ListHoldsFortyThreeTextsAndNineteenNeedNoLaboratory) {
  ASSERT_EQ(cut_list().size(), 43);
  EXPECT_EQ(cut_list().first(), "ANIMALE INTERO");
  EXPECT_EQ(cut_list().last(), "TAGLI MISTI");
  int carcass = 0;
  for (const QString& c : cut_list()) carcass += taglio(c) ? 1 : 0;
  EXPECT_EQ(carcass, 19);
  EXPECT_TRUE(taglio("PANCIA (ant)"));
  EXPECT_FALSE(taglio("FESA (pos)"));
  EXPECT_FALSE(taglio("pancia (ant)"));  // letter for letter
  // An empty cut does not count as one that goes without a laboratory; the case "shop, no cut, no
  // lab" below gets the laboratory's message as well.
  EXPECT_FALSE(taglio(""));
}

// One case of "Aggiungi": what the boxes hold and the prompts that follow.
struct AddCase {
  const char* name;
  // The same boxes can pass at one entry and be refused at another: an empty cut with a laboratory
  // is accepted by Page3New and refused by Page3Stored and Form, each with its own text.
  Entry entry;
  const char* lotto_out;
  const char* peso;
  const char* cut;
  Kind kind;
  bool declassato;
  const char* dest;  // 7-character code, or ""
  // An empty name stands for a destination that was not found, even when a code is given: VR09999
  // with "" is refused. Declassed goods are accepted in the form without one.
  const char* dest_name;
  // Empty means that no laboratory was found; input_of then leaves the laboratory's code empty
  // too.
  const char* lab_ragi;
  double residual;
  std::vector<const char*> expected;  // texts in order; empty: accepted
};

// Turns a table row into the input of check_entry. The destination code is split after two
// characters, so "VR00301" becomes "VR" and "00301", and "" gives two empty parts. The holder is
// the same in each case, VR00200, which is also the laboratory's code whenever lab_ragi is filled;
// the cases about a lot going back to its own laboratory depend on that match.
EntryInput input_of(const AddCase& c) {
  EntryInput in;
  in.lotto_out = c.lotto_out;
  in.peso = c.peso;
  in.cut = c.cut;
  in.destination.kind = c.kind;
  in.destination.declassato = c.declassato;
  in.destination.prov = QString(c.dest).left(2);
  in.destination.codi = QString(c.dest).mid(2);
  in.destination.name = c.dest_name;
  in.lab_ragi = c.lab_ragi;
  in.lab_prov = QString(c.lab_ragi).isEmpty() ? "" : "VR";
  in.lab_codi = QString(c.lab_ragi).isEmpty() ? "" : "00200";
  in.residual = c.residual;
  in.holder_option = 1;
  in.holder_prov = "VR";
  in.holder_codi = "00200";
  return in;
}

// Each row is one press of "Aggiungi" and fixes which check speaks first when several would fail.
// With weight 0 and an unknown destination only the weight is reported; with 101 of 100 kg and an
// unknown destination only the destination is. A verdict can still carry two prompts: on Page3New
// a missing cut without a laboratory gives the cut's message and then the laboratory's.
TEST(AddChecks, RunInOrderAndStopAtTheFirstRefusal) {
  const Entry N = Entry::Page3New, S = Entry::Page3Stored, F = Entry::Form;
  const std::vector<AddCase> cases = {
      {"no lot", N, "", "10", "PERA", Kind::Macelleria, false, "VR00301", "MAC", "LAB", 100,
       {"Inserire il numero di lotto in uscita"}},
      {"lot too long", F, "815.1.12345", "10", "PERA", Kind::Macelleria, false, "VR00301", "MAC",
       "LAB", 100,
       {"Il lotto in uscita 815.1.12345 supera i 10 caratteri: inserire un numero di lotto più corto"}},
      {"weight 0", N, "815.1.1", "0", "PERA", Kind::Macelleria, false, "VR00301", "MAC", "LAB", 100,
       {"Inserire il peso certificato"}},
      // Both the weight and the destination wrong: the weight is said first, the residual
      // after the destination.
      {"weight 0, no destination", N, "815.1.1", "0", "PERA", Kind::Macelleria, false, "VR09999", "", "LAB",
       100, {"Inserire il peso certificato"}},
      {"weight 0, no destination, second entry", S, "815.1.1", "0", "PERA", Kind::Macelleria, false, "VR09999",
       "", "LAB", 100, {"Inserire il peso certificato"}},
      {"weight 0, no destination, form", F, "815.1.1", "0", "PERA", Kind::Macelleria, false, "VR09999", "", "LAB",
       100, {"Inserire il peso certificato"}},
      {"above residual, no destination", N, "815.1.1", "101", "PERA", Kind::Macelleria, false, "VR09999", "",
       "LAB", 100, {"Destinazione non trovata o non inserita"}},
      {"above residual, no destination, form", F, "815.1.1", "101", "PERA", Kind::Macelleria, false, "VR09999",
       "", "LAB", 100, {"Destinazione non trovata o non inserita"}},
      {"letters", S, "815.1.1", "1O", "PERA", Kind::Macelleria, false, "VR00301", "MAC", "LAB", 100,
       {"Il peso può contenere solo cifre"}},
      {"no destination", F, "815.1.1", "10", "PERA", Kind::Macelleria, false, "VR09999", "", "LAB",
       100, {"Destinazione non trovata o non inserita"}},
      {"shop, carcass cut, no lab", N, "815.1.1", "10", "PANCIA (ant)", Kind::Macelleria, false,
       "VR00301", "MAC", "", 100, {}},
      {"shop, fine cut, no lab", N, "815.1.1", "10", "FESA (pos)", Kind::Macelleria, false,
       "VR00301", "MAC", "", 100, {"Laboratorio non trovato"}},
      {"shop, no cut, no lab", N, "815.1.1", "10", "", Kind::Macelleria, false, "VR00301", "MAC",
       "", 100, {"Inserire la parte destinata", "Laboratorio non trovato"}},
      {"first entry accepts an empty cut with a lab", N, "815.1.1", "10", "", Kind::Macelleria,
       false, "VR00301", "MAC", "LAB", 100, {}},
      {"second entry refuses it", S, "815.1.1", "10", "", Kind::Macelleria, false, "VR00301", "MAC",
       "LAB", 100, {"Inserire la parte destinata"}},
      {"form refuses it", F, "815.1.1", "10", "", Kind::Macelleria, false, "VR00301", "MAC", "LAB",
       100, {"Inserire taglio"}},
      {"lab destination needs no lab on a new lot", N, "815.1.1", "10", "FESA (pos)",
       Kind::LabSezionamento, false, "VR00201", "LAB2", "", 100, {}},
      {"but does after AGG. LAVORAZIONE", S, "815.1.1", "10", "FESA (pos)", Kind::LabSezionamento,
       false, "VR00201", "LAB2", "", 100, {"Laboratorio non trovato"}},
      {"declassed on a new lot", N, "815.1.1", "10", "FESA (pos)", Kind::None, true, "",
       "DECLASSATA", "", 100, {}},
      {"declassed in the form, fine cut", F, "815.1.1", "10", "FESA (pos)", Kind::None, true, "",
       "", "", 100, {"Laboratorio non trovato"}},
      {"declassed in the form, carcass cut", F, "815.1.1", "10", "PANCIA (ant)", Kind::None, true,
       "", "", "", 100, {}},
      {"above residual", N, "815.1.1", "101", "PERA", Kind::Macelleria, false, "VR00301", "MAC",
       "LAB", 100, {"Il peso inserito supera quello residuo"}},
      {"exactly the residual", F, "815.1.1", "100", "PERA", Kind::Macelleria, false, "VR00301",
       "MAC", "LAB", 100, {}},
      {"lot back to its own lab", N, "815.1.1", "10", "PERA", Kind::LabSezionamento, false,
       "VR00200", "LAB", "LAB", 100, {"Lotto già creato per il laboratorio!"}},
      {"form: lab to itself", F, "815.1.1", "10", "PERA", Kind::LabSezionamento, false, "VR00200",
       "LAB", "LAB", 100, {"Impossibile creare un lotto a se stessi"}},
  };
  for (const AddCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The callback answers that no outgoing lot is in use yet, so uniqueness cannot refuse any of
    // these cases and the prompts come from the other checks alone.
    const Verdict v = check_entry(c.entry, input_of(c), [](const QString&, const QString&) { return false; });
    QStringList texts;
    for (const auto& p : v.prompts) texts << p.text;
    QStringList expected;
    for (const char* e : c.expected) expected << QString::fromUtf8(e);
    // Comparing whole lists catches a wrong order and an extra message as well as a missing one.
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(v.accepted, c.expected.empty());
  }
}

// One case is changed step by step, so each call has a single reason to be refused: first 101 kg
// against a residual of 100, then weight 0, then a valid weight with the lot's own laboratory as
// destination. The complete prompt is compared, because the title and the icon differ from message
// to message.
TEST(AddChecks, IconsAndTitlesOfTheirMessages) {
  AddCase c{"", Entry::Page3New, "815.1.1", "101", "PERA", Kind::Macelleria, false, "VR00301",
            "MAC", "LAB", 100, {}};
  Verdict v = check_entry(c.entry, input_of(c));
  // Has to be fatal: the next line reads the first prompt, which would not exist in an empty list.
  ASSERT_EQ(v.prompts.size(), 1u);
  EXPECT_EQ(v.prompts[0], (ui::Prompt{"Il peso inserito supera quello residuo", Icon::Stop,
                                      "Attenzione", ui::Buttons::Ok}));
  c.peso = "0";
  v = check_entry(c.entry, input_of(c));
  EXPECT_EQ(v.prompts[0], (ui::Prompt{"Inserire il peso certificato", Icon::Stop,
                                      "Dettagli Sezionamento", ui::Buttons::Ok}));
  // The weight is back to 10, under the residual, so only the destination is left to refuse:
  // VR00200 is the code that input_of gives both to the laboratory and to the holder.
  c.peso = "10";
  c.kind = Kind::LabSezionamento;
  c.dest = "VR00200";
  v = check_entry(c.entry, input_of(c));
  EXPECT_EQ(v.prompts[0], (ui::Prompt{"Lotto già creato per il laboratorio!", Icon::None, "",
                                      ui::Buttons::Ok}));
}

// Covers two refusals of the form: goods sent to the intermediary that already holds the lot, and
// an outgoing lot number already in use. The input is built by hand because input_of sets no
// intermediary for the lot.
TEST(AddChecks, OperatorLotAndTheUniquenessOfTheOutgoingLot) {
  EntryInput in;
  in.lotto_out = "815.1.1";
  in.peso = "10";
  in.cut = "PERA";
  in.destination = {Kind::Intermediario, false, "VR", "00401", "INT"};
  in.residual = 50;
  // Together with the next line this equals the destination's code, VR00401, and that equality is
  // what triggers the first refusal.
  in.lot_int_prov = "VR";
  in.lot_int_codi = "00401";
  // An operator passing goods to the intermediary that holds the lot.
  EXPECT_EQ(check_entry(Entry::Form, in).prompts.at(0).text, "Impossibile creare un lotto a se stessi");
  // A lot held by a laboratory has no intermediary: any operator may receive from it.
  in.lot_int_prov.clear();
  in.lot_int_codi.clear();
  // Filled by the callback, to show which holder codes the check asks about.
  QString asked_int, asked_lab;
  // Answering true reports the lot as used, so an entry that passes the other checks must end in
  // the request to change its number.
  auto used = [&](const QString& i, const QString& l) {
    asked_int = i;
    asked_lab = l;
    return true;
  };
  const Verdict v = check_entry(Entry::Form, in, used);
  EXPECT_EQ(v.prompts.at(0).text, "Cambiare il numero di lotto in uscita!");
  // The destination is an intermediary, so its code arrives joined in the first argument and the
  // laboratory's stays empty.
  EXPECT_EQ(asked_int, "VR00401");
  EXPECT_EQ(asked_lab, "");
}

// Follows a lot of 120 kg through three entries: 80 is accepted and leaves 40, 50 is more than 40
// and is refused without changing anything, and 40 equals what is left, so it is accepted and
// leaves 0.
TEST(Residual, HundredTwentyKilos) {
  Residual r{120, 120};
  EntryInput in;
  in.lotto_out = "815.1.1";
  in.cut = "PERA";
  in.destination = {Kind::Macelleria, false, "VR", "00301", "MAC"};
  in.lab_ragi = "LAB";
  const std::vector<std::pair<const char*, bool>> steps = {{"80", true}, {"50", false}, {"40", true}};
  for (const auto& [peso, ok] : steps) {
    in.peso = peso;
    // The input holds a copy of the residual, so it has to be refreshed before each check;
    // otherwise the 50 would be measured against the first 120 and pass.
    in.residual = r.shown;
    const Verdict v = check_entry(Entry::Page3New, in);
    EXPECT_EQ(v.accepted, ok) << peso;
    // A refused weight must not be booked. The number subtracted is the one the verdict read from
    // the text, not the text itself.
    if (v.accepted) r.add(v.peso);
  }
  EXPECT_EQ(r.shown, 0);
  EXPECT_EQ(r.stored, 0);
  r.remove(30);  // "Elimina" gives the weight back to both
  EXPECT_EQ(r.shown, 30);
  EXPECT_EQ(r.stored, 30);
}

// The two proposals count in different places. On page 3 the number goes last, so 3 gives 815.1.3;
// in the form the second argument goes in the middle and the last part is 1, so "2" gives 815.2.1.
// Blanks that pad the lot on the left are dropped.
TEST(Proposals, PageThreeCountsOnAndTheFormStaysPut) {
  QStringList p3;
  for (int n = 1; n <= 4; ++n) p3 << proposal_page3("       815", n);
  EXPECT_EQ(p3, (QStringList{"815.1.1", "815.1.2", "815.1.3", "815.1.4"}));
  EXPECT_EQ(proposal_entry("       815", "1"), "815.1.1");
  EXPECT_EQ(proposal_entry("815", "2"), "815.2.1");
  // The limit is inclusive: this text has exactly 10 characters and passes, while the one below
  // has 11 and gets a prompt that quotes it.
  EXPECT_FALSE(lot_too_long("1234567.1.", "t"));
  ASSERT_TRUE(lot_too_long("1234567.1.1", "t"));
  EXPECT_TRUE(lot_too_long("1234567.1.1", "t")->text.contains("1234567.1.1"));
}

// Builds a processings table in memory with the real structure, one record for each set of
// assignments; no sets give an empty table. Callers that read it go to the first record
// themselves.
xbase::Table lavor_with(const std::vector<xbase::Assignments>& rows) {
  xbase::Table t = xbase::Table::in_memory("lavor", lavor_structure());
  for (const auto& r : rows) EXPECT_TRUE(t.append(r).ok());
  return t;
}

// Writes each destination into a fresh one-row table and reads it back, so the expected values
// come from the stored fields alone. The kind does not fully survive: Mensa, RistoranteNonIscritto
// and Altro all return as Target::Text.
TEST(Destinations, WrittenAndReadBackWithTheirDocument) {
  struct Case {
    Destination d;
    Target target;
    const char* code;
    // The document letter: "a" for intermediaries and laboratories, "c" for butchers and
    // restaurants. Free text and declassed goods depend on the wording: MENSA gives "c" even with
    // blanks around it, whereas "Mensa" and FIERA give "n".
    const char* des_tipo;
  };
  const std::vector<Case> cases = {
      {{Kind::Intermediario, false, "VR", "00401", "X"}, Target::Intermediary, "VR00401", "a"},
      {{Kind::LabSezionamento, false, "VR", "00201", "X"}, Target::Laboratory, "VR00201", "a"},
      {{Kind::Macelleria, false, "VR", "00301", "X"}, Target::Butcher, "VR00301", "c"},
      {{Kind::Ristorante, false, "VR", "00501", "X"}, Target::Restaurant, "VR00501", "c"},
      {{Kind::Mensa, false, "", "", "MENSA"}, Target::Text, "", "c"},
      {{Kind::RistoranteNonIscritto, false, "", "", "RISTORANTE"}, Target::Text, "", "c"},
      {{Kind::Altro, false, "", "", "  MENSA "}, Target::Text, "", "c"},
      {{Kind::Altro, false, "", "", "Mensa"}, Target::Text, "", "n"},
      {{Kind::Altro, false, "", "", "FIERA"}, Target::Text, "", "n"},
      {{Kind::None, true, "", "", "DECLASSATA"}, Target::Declassed, "", "n"},
      {{Kind::None, true, "", "", "MENSA"}, Target::Declassed, "", "c"},
  };
  for (const Case& c : cases) {
    // Several cases share a kind, so the trace adds the name to tell them apart.
    SCOPED_TRACE(kind_caption(c.d.kind).toStdString() + " " + c.d.name.toStdString());
    xbase::Table t = lavor_with({destination_fields(c.d)});
    t.go_top();
    const RowDestination r = read_destination(t);
    EXPECT_EQ(r.target, c.target);
    EXPECT_EQ(r.code(), c.code);
    EXPECT_EQ(des_tipo(r), c.des_tipo);
  }
}

TEST(Destinations, DeclassedWithoutTextIsListedAsDeclassata) {
  xbase::Table t = lavor_with({destination_fields({Kind::None, true, "", "", ""})});
  t.go_top();
  const RowDestination r = read_destination(t);
  // The word DECLASSATA is supplied on reading, since the row was written with an empty name;
  // passing false as the last argument returns the empty name as it is.
  EXPECT_EQ(destination_name({}, r), "DECLASSATA");
  EXPECT_EQ(destination_name({}, r, false), "");
}

// Texts shorter than their field are padded on the left: 815VARN has 7 characters and gets 3
// blanks to fill 10. Longer ones lose their end, as the user's name does after its tenth
// character.
TEST(LavorRow, FieldsRightAlignedAndCut) {
  Processing p;
  p.lab_prov = "VR";
  p.lab_codi = "00200";
  p.lotto_ing = "815VARN";
  p.lotto_out = "815.1.2";
  p.n_prog = 2;
  p.peso_cer = 40;
  p.destination = {Kind::Macelleria, false, "VR", "00301", "MAC"};
  p.taglio = "PERA";
  p.utente = "LABORATORIO ORSANO";
  p.data_ins = "2026031636000";
  xbase::Table t = lavor_with({lavor_assignments(p)});
  t.go_top();
  EXPECT_EQ(t.text("lotto_ing"), "   815VARN");
  EXPECT_EQ(t.text("lotto_out"), "   815.1.2");
  EXPECT_EQ(t.text("n_prog"), "         2");
  EXPECT_EQ(t.text("utente"), "LABORATORI");
  EXPECT_EQ(t.text("validi"), "1");
  EXPECT_EQ(t.number("decla"), 0);
  // The butcher's fields are filled because the destination's kind is Macelleria.
  EXPECT_EQ(t.text("mac_prov") + t.text("mac_codi"), "VR00301");
}

// The stored lot is 815.1.10, and asking for 815.1.1 already finds it because the stored number
// begins with that text; 815.1.2 does not match. The holder's code must agree as well, so VR00202
// finds nothing.
TEST(ControllaLotti, PrefixOfHolderAndLot) {
  Processing p;
  p.lotto_out = "815.1.10";
  p.destination = {Kind::LabSezionamento, false, "VR", "00201", "L"};
  xbase::Table stored = lavor_with({lavor_assignments(p)});
  // Stays empty for the first three checks, which shows that a match in either table of the list
  // is enough.
  xbase::Table typed = lavor_with({});
  EXPECT_TRUE(controlla_lotti({&stored, &typed}, "", "VR00201", "815.1.1"));
  EXPECT_FALSE(controlla_lotti({&stored, &typed}, "", "VR00202", "815.1.1"));
  EXPECT_FALSE(controlla_lotti({&stored, &typed}, "", "VR00201", "815.1.2"));
  // Shops are no new holders: the same number to two shops is fine.
  p.destination = {Kind::Macelleria, false, "VR", "00301", "M"};
  ASSERT_TRUE(typed.append(lavor_assignments(p)).ok());
  // Here the number is identical and the row exists, yet nothing is found, because a butcher's
  // code is not looked up as a holder.
  EXPECT_FALSE(controlla_lotti({&stored, &typed}, "", "VR00301", "815.1.10"));
}

}  // namespace
}  // namespace processing
