/*
 * Loads lots from the simulated service into the lotti table and checks three things together: the
 * row written, the message boxes shown and the calls the service received. The LotLoading tests
 * call CaricaLottiLogic directly on a table and a launcher the fixture keeps open. The RunFixture
 * tests run lavorazioni_carica_lotti as a whole, with a scripted form typed into by key, and open
 * the table themselves once it has returned. Prompts and service calls pile up over a test, so
 * they are cleared before a step whose own traces are to be compared. A form's script has to be
 * registered before the run that opens it.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QScreen>
#include <QTest>
#include <optional>

#include "fixture.h"
#include "platform/cipher/cipher.h"
#include "processing/caricamento_lotti.h"
#include "processing/lavorazioni_carica_lotti.h"
#include "service/launcher.h"
#include "store/check.h"
#include "store/layouts.h"
#include "../../support/typing.h"
#include "../../support/widgets.h"

namespace {

using lots_testing::RunFixture;
using processing::CaricaInput;
using processing::CaricaLottiLogic;
using testsupport::focus_name;
using testsupport::named_child;
using testsupport::press;
using testsupport::type_into;
using testsupport::type_keys;

// The same box answers a bad date on leaving the field and on pressing "Carica", so the tests
// compare both with this one value.
const ui::Prompt kDateRefused{"Data non valida!\nInserire giorno, mese e anno esistenti (gg-mm-aaaa).", ui::Icon::Stop,
                              "Attenzione"};

// The form as it opens on the screen: active, its controls taking the focus.
void show_active(QDialog& d) {
  testsupport::activate(d);
  // A failed ASSERT returns from this helper only, so callers wrap the call in
  // ASSERT_NO_FATAL_FAILURE to stop their own script too.
  ASSERT_TRUE(testsupport::window_active(&d));
}

// Derived once, on the first call, from the phrase RunFixture puts in the run's context; later
// tests share the result.
const cipher::Key& key() {
  static const cipher::Key k = std::move(cipher::Key::derive(lots_testing::kPhrase)).value();
  return k;
}

// The field's blanks are kept, so callers either trim the text or compare it with its padding.
QString text(const xbase::Table& t, const char* field) { return QString::fromStdString(t.text(field)); }

// Adds to RunFixture the started launcher, the open lotti table and the loading logic over both,
// for tests that need no form. The login is the laboratory PG20001 unless a test builds a logic of
// its own.
class LotLoading : public RunFixture {
 protected:
  void SetUp() override {
    // Without the simulated service there is nothing for the launcher to reach, so a failure in
    // the base class must end this SetUp as well.
    ASSERT_NO_FATAL_FAILURE(RunFixture::SetUp());
    launcher_ = std::make_unique<service::Launcher>(ctx_.service);
    ASSERT_TRUE(launcher_->start());
    bool held = false;
    auto t = processing::open_lotti_for_loading(ctx_.dir, held);
    ASSERT_TRUE(t.ok()) << t.message();
    lotti_.emplace(std::move(t.value()));
    // Comes last because it is built on the open table and the started launcher.
    logic_ = std::make_unique<CaricaLottiLogic>(*lotti_, *launcher_, key(), ctx_.login);
  }
  void TearDown() override {
    // The reverse of SetUp: the logic goes before the table and the launcher it works on, and the
    // simulator ends last, in the base class.
    logic_.reset();
    lotti_.reset();
    launcher_.reset();
    RunFixture::TearDown();
  }
  // An input that passes the form checks as long as the lot number is free, so that a test spoils
  // just the value it is about. The document type is left at the default of CaricaInput.
  static CaricaInput input(const QString& lot, const QString& doc, const QString& percent = "90") {
    CaricaInput in;
    in.lotto_in = lot;
    in.find_doc = doc;
    in.data_ing = "16-03-2026";
    in.bolla = "B-12";
    in.provenienza = "MACELLO VALLE";
    in.percent = percent;
    return in;
  }
  xbase::Table& lotti() { return *lotti_; }

  std::unique_ptr<service::Launcher> launcher_;
  std::optional<xbase::Table> lotti_;
  std::unique_ptr<CaricaLottiLogic> logic_;
};

TEST_F(LotLoading, ChecksComeInTheirOrder) {
  add_lot_document(60, 250.5, "VR20010", 2, "Razza: Chianina");  // another laboratory's lot
  {
    // Loading document 54 as L-1 prepares two refusals below: the lot number taken and the
    // document already loaded.
    CaricaInput first = input("L-1", "54");
    ASSERT_EQ(logic_->carica(first), CaricaLottiLogic::Outcome::Loaded);
  }
  prompts_->clear();
  // The preparing load asked the service too; its call must not count in the cases.
  sim_->clear_calls();

  const ui::Prompt empty{"Inserire Num. lotto, Tipo Documento e Num. Documento.", ui::Icon::Stop, "Attenzione!"};
  const ui::Prompt used{"Numero lotto già utilizzato!", ui::Icon::None, ""};
  const ui::Prompt percent{"Percentuale non valida!", ui::Icon::None, ""};
  const ui::Prompt missing{"Documento non trovato", ui::Icon::Exclamation, "Ricerca Documenti di Macellazione"};
  const ui::Prompt not_ours{"Il lotto non è destinato a questo laboratorio!", ui::Icon::None, "Attenzione!"};
  const ui::Prompt loaded{"Documento già caricato!", ui::Icon::None, "Attenzione!"};
  const ui::Prompt date = kDateRefused;
  // Takes the input by value, so each case gets its own copy with just the arrival date changed.
  auto dated = [](CaricaInput in, const char* data_ing) {
    in.data_ing = QString::fromLatin1(data_ing);
    return in;
  };
  // Several inputs break more than one rule, and the single box expected shows which check comes
  // first: the date, then the empty fields, then the lot number, then the percentage. The service
  // is asked only when these four have passed, as in the last three cases.
  struct Case {
    const char* what;
    CaricaInput in;
    ui::Prompt shown;
    bool asks_service;
  } cases[] = {
      {"arrival date that does not exist", dated(input("L-2", "54"), "31-02-2026"), date, false},
      {"arrival date incomplete", dated(input("L-2", "54"), "12-03-"), date, false},
      {"arrival date before every other check", dated(input("", "", "150"), "32-02-2026"), date, false},
      {"no lot number", input("  ", "54"), empty, false},
      {"no document number", input("L-2", ""), empty, false},
      {"both missing, percentage bad too", input("", "", "150"), empty, false},
      {"lot number taken (trimmed, right-aligned)", input(" L-1 ", "99"), used, false},
      {"lot number taken beats a bad percentage", input("L-1", "54", "150"), used, false},
      {"percentage over 100", input("L-2", "54", "101"), percent, false},
      {"percentage empty", input("L-2", "54", ""), percent, false},
      {"document unknown", input("L-2", "999"), missing, true},
      {"another laboratory's lot", input("L-2", "60"), not_ours, true},
      {"document already loaded", input("L-2", "54"), loaded, true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    prompts_->clear();
    sim_->clear_calls();
    EXPECT_EQ(logic_->carica(c.in), CaricaLottiLogic::Outcome::Refused);
    EXPECT_EQ(prompts_->prompts(), std::vector<ui::Prompt>{c.shown});
    EXPECT_EQ(calls("Agg_Files"), c.asks_service ? 1 : 0);
    // The one row is L-1 from the preparation; a refusal must add none.
    EXPECT_EQ(lotti().record_count(), 1u);
  }
}

// check_percent takes the text by reference: a value over 100 or empty is replaced by 90 and
// reported, so the caller's box can show the corrected value straight away.
TEST_F(LotLoading, PercentageOutOfRangeIsResetInCarica) {
  for (const char* bad : {"101", "150", "999", ""}) {
    QString p = QString::fromLatin1(bad);
    prompts_->clear();
    EXPECT_FALSE(logic_->check_percent(p));
    EXPECT_EQ(p, "90");
    EXPECT_EQ(prompts_->texts(), QStringList{"Percentuale non valida!"});
  }
  // Both ends of the range are valid, and an accepted text is left exactly as typed.
  for (const char* good : {"0", "100", "45"}) {
    QString p = QString::fromLatin1(good);
    EXPECT_TRUE(logic_->check_percent(p));
    EXPECT_EQ(p, good);
  }
}

TEST_F(LotLoading, ResidualIsTheWholeKilosTimesThePercentage) {
  // Grams are dropped before the percentage is applied: 250.5 kg becomes 250, and 90 % of it is
  // 225, not 225.45. The plain text under the cipher has three decimals and is padded to seven
  // characters, hence the two blanks before 0.000.
  struct Case {
    int doc;
    const char* percent;
    double res_peso;
    const char* listed;
    const char* plain;
  } cases[] = {{61, "90", 225, "225", "225.000"}, {62, "100", 250, "250", "250.000"}, {63, "0", 0, "0", "  0.000"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.percent);
    add_lot_document(c.doc, 250.5, "PG20001", 2, "Razza: Chianina");
    CaricaInput in = input(QString("R%1").arg(c.doc), QString::number(c.doc), c.percent);
    ASSERT_EQ(logic_->carica(in), CaricaLottiLogic::Outcome::Loaded);
    // The table still stands on the row just written, so its fields are read without moving first.
    EXPECT_DOUBLE_EQ(lotti().number("res_peso"), c.res_peso);
    // The carcass weight is the 312 that add_lot_document gives each document; the percentage
    // touches the residual only.
    EXPECT_DOUBLE_EQ(lotti().number("sog_peso"), 312);
    EXPECT_EQ(logic_->loaded().back().residuo_kg, c.listed);
    // The row key is made of lot number, document type and document number as the table holds
    // them. It is part of the binding, so a weight can be deciphered only with the key of its own
    // row.
    const QString row_key = processing::lot_row_key(text(lotti(), "lotto_n"), text(lotti(), "doc_tipo"),
                                                    text(lotti(), "doc_nume"));
    auto res = key().decipher(text(lotti(), "res_cryp"), cipher::binding("lotti", "res_cryp", row_key));
    ASSERT_TRUE(res.ok()) << res.message();
    EXPECT_EQ(*res, c.plain);
    auto sog = key().decipher(text(lotti(), "sog_cryp"), cipher::binding("lotti", "sog_cryp", row_key));
    ASSERT_TRUE(sog.ok()) << sog.message();
    EXPECT_EQ(*sog, "312.000");
    // The residual's stored form does not decipher as the carcass weight's.
    EXPECT_FALSE(key().decipher(text(lotti(), "res_cryp"), cipher::binding("lotti", "sog_cryp", row_key)).ok());
  }
  // Nor does one row's weight decipher as another row's.
  lotti().go_to(1).ok();
  // Taken before the table moves on, because the next go_to makes text() read the second row.
  const QString first = text(lotti(), "res_cryp");
  lotti().go_to(2).ok();
  const QString second_key = processing::lot_row_key(text(lotti(), "lotto_n"), text(lotti(), "doc_tipo"),
                                                     text(lotti(), "doc_nume"));
  // Row 2 reads with its own key first, which shows that key and binding are right; the failure
  // that follows can then only come from the weight belonging to row 1.
  EXPECT_TRUE(key().decipher(text(lotti(), "res_cryp"), cipher::binding("lotti", "res_cryp", second_key)).ok());
  EXPECT_FALSE(key().decipher(first, cipher::binding("lotti", "res_cryp", second_key)).ok());
}

// sog_peso and res_peso hold at most 999.99 kg: the 7-character weight text, whose stored
// form fills sog_cryp / res_cryp exactly. A wider weight would be cut in those fields and
// never decipher: it is refused before anything is written, with its own words.
TEST_F(LotLoading, EncipheredWeightsFitTheirFieldsOrTheLotIsRefused) {
  // The residuals are chosen around the limit at 90 %: 1111 gives 999.9, still seven characters as
  // 999.900, while 1112 gives 1000.8 and needs eight. A carcass of 1000 kg overruns in the same
  // way, and there the message names SOG_CRYP.
  struct Case {
    int doc;
    int doc_peso;
    double res_peso;     // the service's residual, loaded at 90 %
    const char* sog;     // what sog_cryp deciphers to; empty: refused
    const char* res;
    const char* refusal;
  } cases[] = {
      {81, 999, 1111, "999.000", "999.900", ""},  // the widest that fit
      {82, 1000, 500, "", "", "Peso troppo grande (1000.000 kg): il valore cifrato non entra nel campo SOG_CRYP.\n"
                              "Lotto non caricato."},
      {83, 312, 1112, "", "", "Peso troppo grande (1000.800 kg): il valore cifrato non entra nel campo RES_CRYP.\n"
                              "Lotto non caricato."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.doc);
    add_lot_document(c.doc, c.res_peso, "PG20001", 2, "Razza: Chianina");
    // add_lot_document puts its document at the end of the list, so back() is the one just added.
    // Its fixed 312 kg is replaced before the load asks for it.
    sim().documents.back().doc_peso = c.doc_peso;
    prompts_->clear();
    // The count is compared with its value before the load, since the first case has already left
    // a row.
    const uint32_t before = lotti().record_count();
    CaricaInput in = input(QString("W%1").arg(c.doc), QString::number(c.doc));
    if (!*c.sog) {
      EXPECT_EQ(logic_->carica(in), CaricaLottiLogic::Outcome::Refused);
      EXPECT_EQ(prompts_->prompts(), (std::vector<ui::Prompt>{{c.refusal, ui::Icon::Stop, "Attenzione!"}}));
      EXPECT_EQ(lotti().record_count(), before);
      // The list of loaded lots may hold the earlier success, but its last entry must not be the
      // refused document.
      EXPECT_TRUE(logic_->loaded().empty() || logic_->loaded().back().numero != QString::number(c.doc));
      continue;
    }
    ASSERT_EQ(logic_->carica(in), CaricaLottiLogic::Outcome::Loaded);
    const QString row_key = processing::lot_row_key(text(lotti(), "lotto_n"), text(lotti(), "doc_tipo"),
                                                    text(lotti(), "doc_nume"));
    // Trimming removes nothing, so the enciphered text has no padding at either end.
    EXPECT_EQ(text(lotti(), "sog_cryp").size(), text(lotti(), "sog_cryp").trimmed().size()) << "fills the field";
    auto sog = key().decipher(text(lotti(), "sog_cryp"), cipher::binding("lotti", "sog_cryp", row_key));
    ASSERT_TRUE(sog.ok()) << sog.message();
    EXPECT_EQ(*sog, c.sog);
    auto res = key().decipher(text(lotti(), "res_cryp"), cipher::binding("lotti", "res_cryp", row_key));
    ASSERT_TRUE(res.ok()) << res.message();
    EXPECT_EQ(*res, c.res);
  }
  // What was refused can be loaded once the service's weights are mended.
  sim().find_document("1", 82)->doc_peso = 420;
  prompts_->clear();
  // The same lot number serves again, because the refusal wrote no row that would hold it. The
  // residual is now 500 at 90 %, 450 kg, and 420 kg fits as well.
  CaricaInput again = input("W82", "82");
  EXPECT_EQ(logic_->carica(again), CaricaLottiLogic::Outcome::Loaded);
}

// breed_codes works on the text alone, so this test needs neither service nor table.
TEST(BreedCodes, FirstCaseThatApplies) {
  // A text with "Incrocio" gives the animal 00 and puts the breed found in the mother's code,
  // empty if none is known. "Razza:" sets sog_lgn to S even when the breed name is not recognised,
  // while "Tipo Genetico:" accepts a form such as Chianino and leaves sog_lgn empty.
  struct Case {
    const char* text;
    const char* sog_razz;
    const char* mad_razz;
    const char* sog_lgn;
  } cases[] = {
      {"Razza: Chianina", "52", "", "S"},
      {"Razza: Marchigiana", "51", "", "S"},
      {"Razza: Podolica", "56", "", "S"},
      {"Incrocio: madre Romagnola", "00", "54", ""},
      {"Incrocio: madre sconosciuta", "00", "", ""},
      {"Tipo Genetico: Chianino", "52", "", ""},
      {"Tipo Genetico: Maremmano", "55", "", ""},
      {"Razza: Chianino", "", "", "S"},            // a pure breed needs the full name
      {"Incrocio Razza Marchigiana", "00", "51", ""},  // the crossbreed case comes first
      {"razza: chianina", "", "", ""},             // case matters
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    const auto b = processing::breed_codes(QString::fromUtf8(c.text));
    EXPECT_EQ(b.sog_razz, c.sog_razz) << c.text;
    EXPECT_EQ(b.mad_razz, c.mad_razz) << c.text;
    EXPECT_EQ(b.sog_lgn, c.sog_lgn) << c.text;
  }
}

TEST_F(LotLoading, OperatorLoadsItsOwnLot) {
  // The login is changed after logic_ was built in SetUp. That one still acts as the laboratory,
  // as the last refusal of this test shows, so the operator needs a logic of its own.
  ctx_.login.tipo_utente = 7;
  ctx_.login.chi_pro = "RM";
  ctx_.login.chi_codi = "30001";
  CaricaLottiLogic op(lotti(), *launcher_, key(), ctx_.login);
  CaricaInput mine = input("OP-1", "55");
  EXPECT_EQ(op.carica(mine), CaricaLottiLogic::Outcome::Loaded);
  EXPECT_EQ(prompts_->texts(), QStringList{"Lotto caricato con successo"});
  // The user field is the province and code of the login followed by OL.
  EXPECT_EQ(text(lotti(), "utente"), "RM30001OL ");
  ASSERT_FALSE(sim_->calls().empty());
  // The service is asked with the holder, the document type, the document number and the kind of
  // user, 7 for the operator.
  EXPECT_EQ(sim_->calls().back().arguments, (QStringList{"RM30001", "1", "55", "7"}));
  // The laboratory's lot 54 is not the operator's.
  prompts_->clear();
  CaricaInput theirs = input("OP-2", "54");
  EXPECT_EQ(op.carica(theirs), CaricaLottiLogic::Outcome::Refused);
  EXPECT_EQ(prompts_->texts(), QStringList{"Il lotto non è destinato a questo laboratorio!"});
  // Nor is an operator's lot a laboratory's.
  prompts_->clear();
  CaricaInput lab = input("LB-1", "55");
  // Kind 3 makes the operator the holder of the lot, in the intermediary's fields of the document.
  add_lot_document(70, 80, "RM30001", 3, "Razza: Chianina");
  // Replaces the 55 given above, so document 70 is the one asked for.
  lab.find_doc = "70";
  EXPECT_EQ(logic_->carica(lab), CaricaLottiLogic::Outcome::Refused);
  EXPECT_EQ(prompts_->texts(), QStringList{"Il lotto non è destinato a questo laboratorio!"});
}

TEST_F(LotLoading, DocumentLoadedTwiceUnderAnotherNumberIsRefused) {
  CaricaInput first = input("A1", "54");
  ASSERT_EQ(logic_->carica(first), CaricaLottiLogic::Outcome::Loaded);
  prompts_->clear();
  // A2 is a free lot number, so the check on the number lets it through and the refusal comes from
  // the document itself.
  CaricaInput again = input("A2", "54");
  EXPECT_EQ(logic_->carica(again), CaricaLottiLogic::Outcome::Refused);
  EXPECT_EQ(prompts_->prompts(),
            (std::vector<ui::Prompt>{{"Documento già caricato!", ui::Icon::None, "Attenzione!"}}));
  EXPECT_EQ(lotti().record_count(), 1u);
  EXPECT_EQ(again.lotto_in, "A2");  // nothing emptied on a refusal
}

// ---- The whole road: the launcher, the form typed into key by key ----------------------

TEST_F(RunFixture, LaboratoryLoadsALotThroughTheForm) {
  // Differs from document 54 in type and breed, so the two rows cannot pass by repeating the same
  // values.
  add_lot_document(64, 250.5, "PG20001", 2, "Incrocio: madre Romagnola", "2");
  modals_->expect("lavorazioni_carica_lotti", [&](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), "Caricamento lotti");
    auto* doc = named_child<QLineEdit>(d, "cfind_doc");
    auto* lot = named_child<QLineEdit>(d, "clotto_in");
    EXPECT_EQ(named_child<QLineEdit>(d, "cdata_ing")->text(), "16-03-2026");
    EXPECT_EQ(named_child<QLineEdit>(d, "cpercent")->text(), "90");
    type_into(doc, "54");
    type_into(lot, "A-017");
    // Typed in lower case on purpose: the form turns note and origin into capitals, and the row is
    // checked for them further down.
    type_into(named_child<QLineEdit>(d, "cbolla"), "bl 4411");
    type_into(named_child<QLineEdit>(d, "cprovenienza"), "macello valle");
    named_child<QCheckBox>(d, "cmaschera")->click();
    named_child<QPushButton>(d, "carica")->click();
    // A successful load empties the document and lot number only. The note stays for the next lot
    // of the same delivery.
    EXPECT_EQ(doc->text(), "");
    EXPECT_EQ(lot->text(), "");
    EXPECT_EQ(named_child<QLineEdit>(d, "cbolla")->text(), "BL 4411");
    // The second lot: the kept values serve again; a percentage out of range is put back
    // to 90 as soon as its box is left (three digits fill it and leave it).
    type_into(doc, "64");
    type_into(lot, "A-018");
    auto* percent = named_child<QLineEdit>(d, "cpercent");
    type_into(percent, "150");
    EXPECT_EQ(percent->text(), "90");
    // With 100 % the residual is the 250.5 kg cut to 250, with nothing taken off.
    type_into(percent, "100");
    named_child<QPushButton>(d, "carica")->click();
    auto* list = named_child<QTableWidget>(d, "elenco");
    EXPECT_EQ(list->rowCount(), 2);
    // The empty texts in columns 4 to 6 only keep the positions right; the loop below leaves those
    // columns out.
    const QStringList expected[] = {
        {"A-017", "54", "VARN", "IT054990000205", "", "", "", "180", "1"},
        {"A-018", "64", "IGP", "IT054990000205", "", "", "", "250", "1"}};
    for (int r = 0; r < 2; ++r)
      for (int c : {0, 1, 2, 3, 7, 8}) EXPECT_EQ(list->item(r, c)->text(), expected[r][c]) << r << "," << c;
    EXPECT_EQ(named_child<QLabel>(d, "lotto")->text(), "2");
    named_child<QPushButton>(d, "esci")->click();
  });
  EXPECT_TRUE(processing::lavorazioni_carica_lotti(ctx_));
  EXPECT_TRUE(modals_->unexpected().isEmpty()) << modals_->unexpected().join(",").toStdString();
  ASSERT_FALSE(sim_->calls().empty());
  EXPECT_EQ(sim_->calls().front().operation, "Agg_Files");
  EXPECT_EQ(sim_->calls().front().arguments, (QStringList{"PG20001", "1", "54", "6"}));
  // The percentage box comes between the two successes because it appears on leaving the field,
  // before the second "Carica".
  EXPECT_EQ(prompts_->texts(), (QStringList{"Lotto caricato con successo", "Percentuale non valida!",
                                            "Lotto caricato con successo"}));
  EXPECT_EQ(prompts_->prompts().front(),
            (ui::Prompt{"Lotto caricato con successo", ui::Icon::Information, "Caricamento lotti"}));

  // Closed by the launcher: the table is there to be read.
  auto t = xbase::Table::open(ctx_.dir, "lotti", xbase::Share::Exclusive);
  ASSERT_TRUE(t.ok()) << t.message();
  ASSERT_EQ(t->record_count(), 2u);
  t->go_to(1).ok();
  const docvarn::Document& d54 = *sim().find_document("1", 54);
  // Lot and document numbers are stored right-aligned in ten characters, which later searches by
  // text depend on.
  EXPECT_EQ(text(*t, "lotto_n"), "     A-017");
  EXPECT_EQ(text(*t, "doc_nume"), "        54");
  EXPECT_EQ(text(*t, "doc_tipo"), "1");
  EXPECT_EQ(text(*t, "sog_matr"), "IT054990000205");
  EXPECT_EQ(text(*t, "ing_boll").trimmed(), "BL 4411");
  EXPECT_EQ(text(*t, "proven").trimmed(), "MACELLO VALLE");
  EXPECT_EQ(t->date("ing_data"), (xbase::Date{2026, 3, 16}));
  EXPECT_EQ(text(*t, "pro_indi").trimmed(), "ITALIA");
  EXPECT_EQ(text(*t, "pro_ragi").trimmed(), d54.pro_ragic.left(27));
  // The cut at 27 characters can leave a blank at the end, so the expected text is trimmed after
  // it as well.
  EXPECT_EQ(text(*t, "mac_ragi").trimmed(), d54.mat_ragi.left(27).trimmed());
  EXPECT_EQ(text(*t, "mac_nume").trimmed(), d54.mat_nume);
  EXPECT_DOUBLE_EQ(t->number("res_peso"), 180);  // 200.5 kg: 200 at 90 %
  EXPECT_EQ(text(*t, "utente"), "PG20001OL ");
  EXPECT_EQ(text(*t, "validi"), "1");
  EXPECT_EQ(text(*t, "data_ins"), "2026031636000");
  // The header lines are compared untrimmed, since the blanks that bring each to 27 characters
  // belong to the text.
  EXPECT_EQ(text(*t, "riga_1"), "CONSORZIO  ALLEVATORI UNITI");
  EXPECT_EQ(text(*t, "riga_2"), "  ARMENTI GENUINI  DELLE   ");
  EXPECT_EQ(text(*t, "riga_3"), "  VALLI ORSANESI (KX690VW) ");
  EXPECT_EQ(text(*t, "riga_6"), "Fraz.  Morlena - Vespi - ZV");
  // A lot that was just loaded has each of its eight part fields at N.
  for (const char* part : {"ms", "md", "as", "ad", "ls", "ld", "ps", "pd"}) EXPECT_EQ(text(*t, part), "N") << part;
  EXPECT_EQ(text(*t, "sog_razz"), "52");  // "Razza: Chianina"
  EXPECT_EQ(text(*t, "mad_razz"), "  ");
  EXPECT_EQ(text(*t, "sog_lgn"), "S");
  // The two province fields stay blank, two characters each, although the document names the
  // laboratory.
  EXPECT_EQ(text(*t, "lab_prov") + text(*t, "int_prov"), "    ");

  t->go_to(2).ok();
  // No type was typed into the form, yet the row has the 2 that the document was added with.
  EXPECT_EQ(text(*t, "doc_tipo"), "2");
  EXPECT_EQ(text(*t, "riga_3"), "  VALLI ORSANESI (KX690VW) ");  // type "1" lines whatever the type
  EXPECT_DOUBLE_EQ(t->number("res_peso"), 250);
  EXPECT_EQ(text(*t, "pro_indi").trimmed(), "ITALIA");  // the mask box kept its tick
  EXPECT_EQ(text(*t, "sog_razz"), "00");
  EXPECT_EQ(text(*t, "mad_razz"), "54");
  EXPECT_EQ(text(*t, "sog_lgn"), " ");
}

// Every check of the form's boxes through the boxes themselves, typed key by key: an
// arrival date that does not exist and an empty percentage are refused on leaving the box
// and again on "Carica", and nothing is asked or written until they are mended.
TEST_F(RunFixture, ImpossibleArrivalDateAndEmptyPercentageAreRefusedInTheForm) {
  const ui::Prompt percent{"Percentuale non valida!", ui::Icon::None, ""};
  modals_->expect("lavorazioni_carica_lotti", [&](QDialog& d) {
    // The focus checks below mean something only while the window is active.
    ASSERT_NO_FATAL_FAILURE(show_active(d));
    auto* carica = named_child<QPushButton>(d, "carica");
    auto* date = named_child<QLineEdit>(d, "cdata_ing");
    auto* pct = named_child<QLineEdit>(d, "cpercent");
    named_child<QLineEdit>(d, "cfind_doc")->setFocus(Qt::MouseFocusReason);
    type_keys(d, "54");
    press(d, Qt::Key_Tab);
    type_keys(d, "A-1");
    press(d, Qt::Key_Tab);
    ASSERT_EQ(focus_name(d), "cdata_ing");
    // Only digits are typed, and the box shows them with its dashes. They replace the date the
    // form opened with.
    type_keys(d, "31022026");  // the last digit fills the box, which is then left
    EXPECT_EQ(prompts_->prompts(), std::vector<ui::Prompt>{kDateRefused});
    EXPECT_EQ(focus_name(d), "cdata_ing");
    EXPECT_EQ(date->text(), "31-02-2026");
    // click() presses the button without moving the focus, so the box is not left a second time
    // and the one new message comes from the load itself.
    carica->click();
    EXPECT_EQ(prompts_->prompts(), (std::vector<ui::Prompt>{kDateRefused, kDateRefused}));
    EXPECT_EQ(focus_name(d), "cdata_ing");
    EXPECT_EQ(calls("Agg_Files"), 0);
    type_keys(d, "28022026");  // over the refused date, which the refusal selected
    EXPECT_EQ(date->text(), "28-02-2026");
    // A valid date lets the cursor go on by itself once the eighth digit is in.
    EXPECT_EQ(focus_name(d), "cbolla");
    prompts_->clear();

    // The percentage emptied and left, then emptied and not left.
    pct->setFocus(Qt::MouseFocusReason);
    // Focus given with the mouse reason does not select the text, so the cursor goes to the end
    // and two Backspaces remove the 90.
    press(d, Qt::Key_End);
    press(d, Qt::Key_Backspace);
    press(d, Qt::Key_Backspace);
    press(d, Qt::Key_Tab);
    EXPECT_EQ(prompts_->prompts(), std::vector<ui::Prompt>{percent});
    EXPECT_EQ(pct->text(), "90");
    pct->setFocus(Qt::MouseFocusReason);
    press(d, Qt::Key_End);
    press(d, Qt::Key_Backspace);
    press(d, Qt::Key_Backspace);
    // Here the box is still in use, so no check has run on leaving it; the refusal that follows
    // must come from the button.
    ASSERT_EQ(pct->text(), "");
    carica->click();
    EXPECT_EQ(prompts_->prompts(), (std::vector<ui::Prompt>{percent, percent}));
    // The refused load also puts 90 back, which is why the same button works a moment later with
    // nothing retyped.
    EXPECT_EQ(pct->text(), "90");
    EXPECT_EQ(calls("Agg_Files"), 0);
    EXPECT_EQ(named_child<QTableWidget>(d, "elenco")->rowCount(), 0);

    prompts_->clear();
    // Document and lot number are the ones typed at the start; the refusals in between have not
    // emptied them.
    carica->click();
    EXPECT_EQ(prompts_->texts(), QStringList{"Lotto caricato con successo"});
    named_child<QPushButton>(d, "esci")->click();
  });
  EXPECT_TRUE(processing::lavorazioni_carica_lotti(ctx_));
  EXPECT_TRUE(modals_->unexpected().isEmpty()) << modals_->unexpected().join(",").toStdString();
  auto t = xbase::Table::open(ctx_.dir, "lotti", xbase::Share::Exclusive);
  ASSERT_TRUE(t.ok()) << t.message();
  ASSERT_EQ(t->record_count(), 1u);
  t->go_top();
  EXPECT_EQ(t->date("ing_data"), (xbase::Date{2026, 2, 28}));
  EXPECT_DOUBLE_EQ(t->number("res_peso"), 180);  // 200.5 kg: 200 at 90 %
}

// The residual the list shows is rounded as the processing search rounds it.
TEST_F(RunFixture, LoadedResidualIsListedRoundedToWholeKilos) {
  // The table keeps the half kilo and the list rounds it up: 165 at 50 % is stored as 82.5 and
  // listed as 83. For 249.9 the grams go first, so 249 gives 124.5 and 125. Rounding halves to the
  // even number would show 82 and 124.
  struct Case {
    int doc;
    double res_peso;
    const char* percent;
    double stored;
    const char* listed;
  } cases[] = {{71, 165, "50", 82.5, "83"}, {72, 249.9, "50", 124.5, "125"}, {73, 164, "50", 82, "82"},
               {74, 250.5, "90", 225, "225"}};
  for (const auto& c : cases) add_lot_document(c.doc, c.res_peso, "PG20001", 2, "Razza: Chianina");
  modals_->expect("lavorazioni_carica_lotti", [&](QDialog& d) {
    ASSERT_NO_FATAL_FAILURE(show_active(d));
    for (const auto& c : cases) {
      named_child<QLineEdit>(d, "cfind_doc")->setFocus(Qt::MouseFocusReason);
      type_keys(d, QString::number(c.doc));
      press(d, Qt::Key_Tab);
      type_keys(d, QString("R%1").arg(c.doc));
      for (int i = 0; i < 4; ++i) press(d, Qt::Key_Tab);  // over date, note and origin
      ASSERT_EQ(focus_name(d), "cpercent");
      type_keys(d, c.percent);  // over the percentage, which Tab selected
      named_child<QPushButton>(d, "carica")->click();
    }
    auto* list = named_child<QTableWidget>(d, "elenco");
    ASSERT_EQ(list->rowCount(), 4);
    int r = 0;
    // The rows stand in the order of loading, the same as the cases, and column 7 is the residual.
    for (const auto& c : cases) EXPECT_EQ(list->item(r++, 7)->text(), c.listed) << c.doc;
    named_child<QPushButton>(d, "esci")->click();
  });
  EXPECT_TRUE(processing::lavorazioni_carica_lotti(ctx_));
  EXPECT_EQ(prompts_->texts().count("Lotto caricato con successo"), 4) << prompts_->texts().join("|").toStdString();
  // The four loads were made in a single opening of the form.
  ASSERT_EQ(modals_->runs().size(), 1);
  auto t = xbase::Table::open(ctx_.dir, "lotti", xbase::Share::Exclusive);
  ASSERT_TRUE(t.ok()) << t.message();
  ASSERT_EQ(t->record_count(), 4u);
  int r = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.doc);
    // Records are numbered from 1, so r is raised before it is used.
    ASSERT_TRUE(t->go_to(static_cast<uint32_t>(++r)).ok());
    EXPECT_DOUBLE_EQ(t->number("res_peso"), c.stored);
  }
}

// The form at the keyboard: Enter loads, and after each load or refusal the cursor is in
// the box the next keys belong to; the list shows its columns whole where the screen has
// room; Enter on a button reached with Tab presses it.
TEST_F(RunFixture, LoadingAtTheKeyboard) {
  add_lot_document(64, 250.5, "PG20001", 2, "Razza: Chianina");
  // Set inside the script and checked after the run, since the dialog is gone by then.
  bool closed_by_enter = false;
  modals_->expect("lavorazioni_carica_lotti", [&](QDialog& d) {
    testsupport::activate(d);
    ASSERT_EQ(focus_name(d), "cfind_doc");
    type_keys(d, "54");
    press(d, Qt::Key_Tab);
    ASSERT_EQ(focus_name(d), "clotto_in");
    type_keys(d, "A-017");
    // Enter in the lot box loads without "Carica" being pressed.
    press(d, Qt::Key_Return);
    auto* list = named_child<QTableWidget>(d, "elenco");
    ASSERT_EQ(list->rowCount(), 1) << prompts_->texts().join("|").toStdString();
    EXPECT_EQ(focus_name(d), "cfind_doc");  // the next lot
    // The steps build on each other: each types where the one before left the cursor. The first
    // fills the document but not the lot, the second gives a number already taken, and the third
    // turns A-017 into A-018.
    struct Step {
      const char* typed;
      const char* shown;  // empty: loaded
      const char* then;   // where the cursor is after it
    } steps[] = {
        {"64", "Inserire Num. lotto, Tipo Documento e Num. Documento.", "clotto_in"},
        {"A-017", "Numero lotto già utilizzato!", "clotto_in"},
        {"\b8", "", "cfind_doc"},  // the last character put right
    };
    for (const Step& st : steps) {
      SCOPED_TRACE(st.typed);
      prompts_->clear();
      // A backspace in the text is sent as the key; the other characters are typed one at a time.
      for (QChar c : QString::fromUtf8(st.typed))
        c == QLatin1Char('\b') ? press(d, Qt::Key_Backspace) : type_keys(d, QString(c));
      press(d, Qt::Key_Return);
      EXPECT_EQ(prompts_->texts(), QStringList{QString::fromUtf8(*st.shown ? st.shown : "Lotto caricato con successo")});
      EXPECT_EQ(focus_name(d), st.then);
    }
    ASSERT_EQ(list->rowCount(), 2);
    // Every column in view, as far as the screen has room.
    int columns = 0;
    for (int c = 0; c < list->columnCount(); ++c) columns += list->columnWidth(c);
    const int room = d.screen()->availableGeometry().width() - 120;
    // The list must be as wide as its columns together, or as the screen less 120 pixels where
    // that is smaller.
    EXPECT_GE(list->viewport()->width(), std::min(columns, room));
    EXPECT_LT(d.frameGeometry().width(), d.screen()->availableGeometry().width() + 1);
    // The number of Tabs is bounded, so a button that cannot be reached fails the check below
    // instead of looping for ever.
    for (int tabs = 0; tabs < 15 && focus_name(d) != "esci"; ++tabs) press(d, Qt::Key_Tab);
    ASSERT_EQ(focus_name(d), "esci");
    press(d, Qt::Key_Return);
    // Read straight after the key, so it tells whether Enter itself closed the form.
    closed_by_enter = !d.isVisible();
  });
  EXPECT_TRUE(processing::lavorazioni_carica_lotti(ctx_));
  EXPECT_TRUE(closed_by_enter);
  EXPECT_TRUE(modals_->unexpected().isEmpty()) << modals_->unexpected().join(",").toStdString();
}

// The phrase is checked before anything else happens: no form opens, the service gets no call and
// the lotti table is not even created.
TEST_F(RunFixture, LoadingRefusedWithoutAValidPassPhrase) {
  for (const char* phrase : {"", "password1234", "a1b2c3"}) {
    SCOPED_TRACE(phrase);
    prompts_->clear();
    ctx_.pass_phrase = QString::fromLatin1(phrase);
    EXPECT_FALSE(processing::lavorazioni_carica_lotti(ctx_));
    ASSERT_EQ(prompts_->prompts().size(), 1u);
    EXPECT_TRUE(prompts_->texts()[0].contains("[cipher] pass_phrase"));
    // The message must not show the phrase. The empty one is left out because a string contains
    // the empty string in any case.
    if (*phrase) {
      EXPECT_FALSE(prompts_->texts()[0].contains(QString::fromLatin1(phrase)));
    }
  }
  EXPECT_TRUE(sim_->calls().empty());
  EXPECT_TRUE(modals_->runs().isEmpty());
  EXPECT_FALSE(xbase::Table::exists(ctx_.dir, "lotti"));
}

// A pass phrase of the right form that deciphers none of the weights already in lotti is
// another installation's: refused before the service is asked anything, naming the
// setting and not its value. Rows with no enciphered weight say nothing of the key.
TEST_F(RunFixture, PassPhraseThatReadsNoStoredWeightIsRefused) {
  {
    auto t = xbase::Table::create(ctx_.dir, "lotti", store::layout("lotti").fields);
    ASSERT_TRUE(t.ok());
    // A row with a plain residual only, as the normal layout holds it, so there is no enciphered
    // weight to test a phrase against.
    ASSERT_TRUE(t->append({{"lotto_n", std::string("     OLD-1")}, {"doc_tipo", std::string("1")},
                           {"doc_nume", std::string("        41")}, {"res_peso", 77.25}})
                    .ok());
  }
  add_lot_document(65, 120, "PG20001", 2, "Razza: Chianina");
  const QString other = QStringLiteral("b8n3x5w2v7z4");
  // The phrase must be valid in form, so that the first load can go through and a later refusal
  // can only be about the stored weights.
  ASSERT_TRUE(cipher::pass_phrase_valid(other));
  // One complete run under a given phrase: sets it in the context, scripts the form for one
  // document and returns what the loading returned.
  auto load = [&](const QString& phrase, const char* doc, const char* lot) {
    ctx_.pass_phrase = phrase;
    // The two texts are captured by value because a refused run opens no form, and its script then
    // outlives this call.
    modals_->expect("lavorazioni_carica_lotti", [&, doc, lot](QDialog& d) {
      ASSERT_NO_FATAL_FAILURE(show_active(d));
      named_child<QLineEdit>(d, "cfind_doc")->setFocus(Qt::MouseFocusReason);
      type_keys(d, doc);
      press(d, Qt::Key_Tab);
      type_keys(d, lot);
      named_child<QPushButton>(d, "carica")->click();
      named_child<QPushButton>(d, "esci")->click();
    });
    return processing::lavorazioni_carica_lotti(ctx_);
  };
  // Opens the table for the count and closes it on return, so that it is not in the way of the
  // next load.
  auto rows = [&] {
    auto t = xbase::Table::open(ctx_.dir, "lotti", xbase::Share::Shared);
    return t.ok() ? t->record_count() : 0u;
  };
  // Only rows without enciphered weights: any phrase of the right form goes on.
  EXPECT_TRUE(load(other, "54", "A-1"));
  // The table is extended once, on the first run that finds the old structure; the last load of
  // this test shows the success alone.
  EXPECT_EQ(prompts_->texts(), (QStringList{"Aggiornamento file lotti.dbf completato", "Lotto caricato con successo"}));
  ASSERT_EQ(rows(), 2u);

  // That phrase's weights are there now: the installation's own phrase reads none of them.
  prompts_->clear();
  sim_->clear_calls();
  EXPECT_FALSE(load(lots_testing::kPhrase, "65", "A-2"));
  ASSERT_EQ(prompts_->prompts().size(), 1u);
  const ui::Prompt& refusal = prompts_->prompts()[0];
  EXPECT_EQ(refusal, (ui::Prompt{"Chiave di cifratura errata: [cipher] pass_phrase in zelvora.ini non è quella dei "
                                 "lotti già caricati.\nNessun lotto caricato.",
                                 ui::Icon::Stop, "Attenzione!"}));
  EXPECT_FALSE(refusal.text.contains(lots_testing::kPhrase));
  EXPECT_FALSE(refusal.text.contains(other));
  EXPECT_TRUE(sim_->calls().empty());
  EXPECT_EQ(modals_->runs().size(), 1);  // the form of the first load only
  // The refusal comes before the form opens, so the script registered for it is still waiting.
  EXPECT_EQ(modals_->pending(), 1);
  EXPECT_EQ(rows(), 2u);

  // The phrase that wrote them goes on, and its new row reads with it beside the first.
  modals_.reset();  // its unclaimed expectation with it
  modals_ = std::make_unique<ui::ScriptedModals>();
  prompts_->clear();
  EXPECT_TRUE(load(other, "65", "A-2"));
  EXPECT_EQ(prompts_->texts(), QStringList{"Lotto caricato con successo"});
  auto t = xbase::Table::open(ctx_.dir, "lotti", xbase::Share::Shared);
  ASSERT_TRUE(t.ok());
  ASSERT_EQ(t->record_count(), 3u);
  // This local key hides the function key(), whose phrase could not read these rows.
  auto key = cipher::Key::derive(other);
  ASSERT_TRUE(key.ok());
  // True although record 1 has no enciphered weight: such rows do not count against a key.
  EXPECT_TRUE(processing::key_reads_lotti(*t, *key));
  for (uint32_t r : {2u, 3u}) {
    ASSERT_TRUE(t->go_to(r).ok());
    const QString row = processing::lot_row_key(text(*t, "lotto_n"), text(*t, "doc_tipo"), text(*t, "doc_nume"));
    EXPECT_TRUE(key->decipher(text(*t, "res_cryp"), cipher::binding("lotti", "res_cryp", row)).ok()) << r;
  }
}

TEST_F(RunFixture, ServiceFailureShowsTheServicesTextAndEndsTheLoading) {
  modals_->expect("lavorazioni_carica_lotti", [&](QDialog& d) {
    type_into(named_child<QLineEdit>(d, "cfind_doc"), "54");
    type_into(named_child<QLineEdit>(d, "clotto_in"), "F1");
    // Set just before the button is pressed, so that the call made by this load is the one that
    // fails.
    sim_->fail_next(docvarn::Failure::SoapFault);
    // The script does not press "esci": after a service failure the form closes by itself and the
    // loading returns false.
    named_child<QPushButton>(d, "carica")->click();
  });
  EXPECT_FALSE(processing::lavorazioni_carica_lotti(ctx_));
  ASSERT_EQ(prompts_->prompts().size(), 1u);
  EXPECT_TRUE(prompts_->texts()[0].startsWith("Error: ")) << prompts_->texts()[0].toStdString();
  // A failing service must not be reported as a table in use, which has a message of its own.
  EXPECT_FALSE(prompts_->texts()[0].contains("Impossibile Aggiornare"));
  EXPECT_EQ(prompts_->prompts()[0].icon, ui::Icon::None);
}

TEST_F(RunFixture, LottiHeldByAnotherCopyStopsTheLoading) {
  bool held = false;
  // Held open until the test ends, so the loading below finds lotti taken.
  auto mine = processing::open_lotti_for_loading(ctx_.dir, held);
  ASSERT_TRUE(mine.ok()) << mine.message();
  const int timeout = xbase::Table::lock_timeout_ms();
  // With no waiting time the refusal comes at once. The setting is shared by the whole program, so
  // the old value is put back for the tests that follow.
  xbase::Table::set_lock_timeout_ms(0);
  EXPECT_FALSE(processing::lavorazioni_carica_lotti(ctx_));
  xbase::Table::set_lock_timeout_ms(timeout);
  EXPECT_EQ(prompts_->prompts(),
            (std::vector<ui::Prompt>{{"Impossibile Aggiornare.\nChiudere tutte le istanze di VARN!",
                                      ui::Icon::Information, "Attenzione!"}}));
  EXPECT_TRUE(modals_->runs().isEmpty());
  EXPECT_EQ(calls("Agg_Files"), 0);
}

TEST_F(RunFixture, EarlierLottiKeepsItsRowsAndEveryStartKeepsTheLoadingFields) {
  const store::Layout& normal = store::layout("lotti");
  ASSERT_EQ(normal.fields.size(), 45u);
  {
    auto t = xbase::Table::create(ctx_.dir, "lotti", normal.fields);
    ASSERT_TRUE(t.ok());
    ASSERT_TRUE(t->append({{"lotto_n", std::string("     OLD-1")}, {"doc_tipo", std::string("1")},
                           {"doc_nume", std::string("        41")}, {"res_peso", 77.25}})
                    .ok());
    // The second row fills just two fields, one of them riga_6, to show that text in a header line
    // survives the change of structure.
    ASSERT_TRUE(t->append({{"lotto_n", std::string("     OLD-2")}, {"riga_6", std::string("RIGA SEI")}}).ok());
  }
  bool held = false;
  {
    auto t = processing::open_lotti_for_loading(ctx_.dir, held);
    ASSERT_TRUE(t.ok()) << t.message();
    // Opening for loading brings the table to the wider structure in place, and the two old rows
    // must still be there with their values.
    EXPECT_EQ(t->structure(), store::lotti_loading_layout().fields);
    ASSERT_EQ(t->record_count(), 2u);
    t->go_to(1).ok();
    EXPECT_EQ(text(*t, "lotto_n"), "     OLD-1");
    EXPECT_DOUBLE_EQ(t->number("res_peso"), 77.25);
    t->go_to(2).ok();
    EXPECT_EQ(text(*t, "riga_6").trimmed(), "RIGA SEI");
    ASSERT_TRUE(t->set_order("lotti_c").ok());
    // The search key is the document type followed by the number right-aligned in ten characters,
    // so document 41 of type 1 is found among the rows carried over.
    EXPECT_TRUE(t->seek("1        41"));
  }
  EXPECT_EQ(prompts_->texts(), QStringList{"Aggiornamento file lotti.dbf completato"});
  // The normal start finds every field it lists and leaves the three others alone.
  EXPECT_EQ(store::corr_ver_lotti(ctx_.dir), store::CheckOutcome::Current);
  auto after = xbase::Table::read_structure(ctx_.dir, "lotti");
  ASSERT_TRUE(after.ok());
  EXPECT_EQ(*after, store::lotti_loading_layout().fields);
  // RES_CRYP closes the loading layout with 64 characters, the space an enciphered residual has to
  // fit into.
  EXPECT_EQ(store::lotti_loading_layout().fields.back(), (xbase::Field{"RES_CRYP", 'C', 64, 0}));
}

}  // namespace
