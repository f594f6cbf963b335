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

const cipher::Key& key() {
  static const cipher::Key k = std::move(cipher::Key::derive(lots_testing::kPhrase)).value();
  return k;
}

QString text(const xbase::Table& t, const char* field) { return QString::fromStdString(t.text(field)); }

class LotLoading : public RunFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(RunFixture::SetUp());
    launcher_ = std::make_unique<service::Launcher>(ctx_.service);
    ASSERT_TRUE(launcher_->start());
    bool held = false;
    auto t = processing::open_lotti_for_loading(ctx_.dir, held);
    ASSERT_TRUE(t.ok()) << t.message();
    lotti_.emplace(std::move(t.value()));
    logic_ = std::make_unique<CaricaLottiLogic>(*lotti_, *launcher_, key(), ctx_.login);
  }
  void TearDown() override {
    logic_.reset();
    lotti_.reset();
    launcher_.reset();
    RunFixture::TearDown();
  }
  static CaricaInput input(const QString& lot, const QString& doc, const QString& percent = "90") {
    CaricaInput in;
    in.lotto_in = lot;
    in.find_doc = doc;
    in.data_ing = QDate(2026, 3, 16);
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
    CaricaInput first = input("L-1", "54");
    ASSERT_EQ(logic_->carica(first), CaricaLottiLogic::Outcome::Loaded);
  }
  prompts_->clear();
  sim_->clear_calls();

  const ui::Prompt empty{"Inserire Num. lotto, Tipo Documento e Num. Documento.", ui::Icon::Stop, "Attenzione!"};
  const ui::Prompt used{"Numero lotto già utilizzato!", ui::Icon::None, ""};
  const ui::Prompt percent{"Percentuale non valida!", ui::Icon::None, ""};
  const ui::Prompt missing{"Documento non trovato", ui::Icon::Exclamation, "Ricerca Documenti di Macellazione"};
  const ui::Prompt not_ours{"Il lotto non è destinato a questo laboratorio!", ui::Icon::None, "Attenzione!"};
  const ui::Prompt loaded{"Documento già caricato!", ui::Icon::None, "Attenzione!"};
  struct Case {
    const char* what;
    CaricaInput in;
    ui::Prompt shown;
    bool asks_service;
  } cases[] = {
      {"no lot number", input("  ", "54"), empty, false},
      {"no document number", input("L-2", ""), empty, false},
      {"both missing, percentage bad too", input("", "", "150"), empty, false},
      {"lot number taken (trimmed, right-aligned)", input(" L-1 ", "99"), used, false},
      {"lot number taken beats a bad percentage", input("L-1", "54", "150"), used, false},
      {"percentage over 100", input("L-2", "54", "101"), percent, false},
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
    EXPECT_EQ(lotti().record_count(), 1u);
  }
}

TEST_F(LotLoading, PercentageOutOfRangeIsResetInCarica) {
  for (const char* bad : {"101", "150", "999"}) {
    QString p = QString::fromLatin1(bad);
    prompts_->clear();
    EXPECT_FALSE(logic_->check_percent(p));
    EXPECT_EQ(p, "90");
    EXPECT_EQ(prompts_->texts(), QStringList{"Percentuale non valida!"});
  }
  for (const char* good : {"0", "100", "45"}) {
    QString p = QString::fromLatin1(good);
    EXPECT_TRUE(logic_->check_percent(p));
    EXPECT_EQ(p, good);
  }
}

TEST_F(LotLoading, ResidualIsTheWholeKilosTimesThePercentage) {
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
    EXPECT_DOUBLE_EQ(lotti().number("res_peso"), c.res_peso);
    EXPECT_DOUBLE_EQ(lotti().number("sog_peso"), 312);
    EXPECT_EQ(logic_->loaded().back().residuo_kg, c.listed);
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
  const QString first = text(lotti(), "res_cryp");
  lotti().go_to(2).ok();
  const QString second_key = processing::lot_row_key(text(lotti(), "lotto_n"), text(lotti(), "doc_tipo"),
                                                     text(lotti(), "doc_nume"));
  EXPECT_TRUE(key().decipher(text(lotti(), "res_cryp"), cipher::binding("lotti", "res_cryp", second_key)).ok());
  EXPECT_FALSE(key().decipher(first, cipher::binding("lotti", "res_cryp", second_key)).ok());
}

TEST(BreedCodes, FirstCaseThatApplies) {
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
  ctx_.login.tipo_utente = 7;
  ctx_.login.chi_pro = "RM";
  ctx_.login.chi_codi = "30001";
  CaricaLottiLogic op(lotti(), *launcher_, key(), ctx_.login);
  CaricaInput mine = input("OP-1", "55");
  EXPECT_EQ(op.carica(mine), CaricaLottiLogic::Outcome::Loaded);
  EXPECT_EQ(prompts_->texts(), QStringList{"Lotto caricato con successo"});
  EXPECT_EQ(text(lotti(), "utente"), "RM30001OL ");
  ASSERT_FALSE(sim_->calls().empty());
  EXPECT_EQ(sim_->calls().back().arguments, (QStringList{"RM30001", "1", "55", "7"}));
  // The laboratory's lot 54 is not the operator's.
  prompts_->clear();
  CaricaInput theirs = input("OP-2", "54");
  EXPECT_EQ(op.carica(theirs), CaricaLottiLogic::Outcome::Refused);
  EXPECT_EQ(prompts_->texts(), QStringList{"Il lotto non è destinato a questo laboratorio!"});
  // Nor is an operator's lot a laboratory's.
  prompts_->clear();
  CaricaInput lab = input("LB-1", "55");
  add_lot_document(70, 80, "RM30001", 3, "Razza: Chianina");
  lab.find_doc = "70";
  EXPECT_EQ(logic_->carica(lab), CaricaLottiLogic::Outcome::Refused);
  EXPECT_EQ(prompts_->texts(), QStringList{"Il lotto non è destinato a questo laboratorio!"});
}

TEST_F(LotLoading, DocumentLoadedTwiceUnderAnotherNumberIsRefused) {
  CaricaInput first = input("A1", "54");
  ASSERT_EQ(logic_->carica(first), CaricaLottiLogic::Outcome::Loaded);
  prompts_->clear();
  CaricaInput again = input("A2", "54");
  EXPECT_EQ(logic_->carica(again), CaricaLottiLogic::Outcome::Refused);
  EXPECT_EQ(prompts_->prompts(),
            (std::vector<ui::Prompt>{{"Documento già caricato!", ui::Icon::None, "Attenzione!"}}));
  EXPECT_EQ(lotti().record_count(), 1u);
  EXPECT_EQ(again.lotto_in, "A2");  // nothing emptied on a refusal
}

// ---- The whole road: the launcher, the form typed into key by key ----------------------

TEST_F(RunFixture, LaboratoryLoadsALotThroughTheForm) {
  add_lot_document(64, 250.5, "PG20001", 2, "Incrocio: madre Romagnola", "2");
  modals_->expect("lavorazioni_carica_lotti", [&](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), "Caricamento lotti");
    auto* doc = named_child<QLineEdit>(d, "cfind_doc");
    auto* lot = named_child<QLineEdit>(d, "clotto_in");
    EXPECT_EQ(named_child<QLineEdit>(d, "cdata_ing")->text(), "16-03-2026");
    EXPECT_EQ(named_child<QLineEdit>(d, "cpercent")->text(), "90");
    type_into(doc, "54");
    type_into(lot, "A-017");
    type_into(named_child<QLineEdit>(d, "cbolla"), "bl 4411");
    type_into(named_child<QLineEdit>(d, "cprovenienza"), "macello valle");
    named_child<QCheckBox>(d, "cmaschera")->click();
    named_child<QPushButton>(d, "carica")->click();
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
    type_into(percent, "100");
    named_child<QPushButton>(d, "carica")->click();
    auto* list = named_child<QTableWidget>(d, "elenco");
    EXPECT_EQ(list->rowCount(), 2);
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
  EXPECT_EQ(text(*t, "lotto_n"), "     A-017");
  EXPECT_EQ(text(*t, "doc_nume"), "        54");
  EXPECT_EQ(text(*t, "doc_tipo"), "1");
  EXPECT_EQ(text(*t, "sog_matr"), "IT054990000205");
  EXPECT_EQ(text(*t, "ing_boll").trimmed(), "BL 4411");
  EXPECT_EQ(text(*t, "proven").trimmed(), "MACELLO VALLE");
  EXPECT_EQ(t->date("ing_data"), (xbase::Date{2026, 3, 16}));
  EXPECT_EQ(text(*t, "pro_indi").trimmed(), "ITALIA");
  EXPECT_EQ(text(*t, "pro_ragi").trimmed(), d54.pro_ragic.left(27));
  EXPECT_EQ(text(*t, "mac_ragi").trimmed(), d54.mat_ragi.left(27).trimmed());
  EXPECT_EQ(text(*t, "mac_nume").trimmed(), d54.mat_nume);
  EXPECT_DOUBLE_EQ(t->number("res_peso"), 180);  // 200.5 kg: 200 at 90 %
  EXPECT_EQ(text(*t, "utente"), "PG20001OL ");
  EXPECT_EQ(text(*t, "validi"), "1");
  EXPECT_EQ(text(*t, "data_ins"), "2026031636000");
  EXPECT_EQ(text(*t, "riga_1"), "CONSORZIO  ALLEVATORI UNITI");
  EXPECT_EQ(text(*t, "riga_2"), "  ARMENTI GENUINI  DELLE   ");
  EXPECT_EQ(text(*t, "riga_3"), "  VALLI ORSANESI (KX690VW) ");
  EXPECT_EQ(text(*t, "riga_6"), "Fraz.  Morlena - Vespi - ZV");
  for (const char* part : {"ms", "md", "as", "ad", "ls", "ld", "ps", "pd"}) EXPECT_EQ(text(*t, part), "N") << part;
  EXPECT_EQ(text(*t, "sog_razz"), "52");  // "Razza: Chianina"
  EXPECT_EQ(text(*t, "mad_razz"), "  ");
  EXPECT_EQ(text(*t, "sog_lgn"), "S");
  EXPECT_EQ(text(*t, "lab_prov") + text(*t, "int_prov"), "    ");

  t->go_to(2).ok();
  EXPECT_EQ(text(*t, "doc_tipo"), "2");
  EXPECT_EQ(text(*t, "riga_3"), "  VALLI ORSANESI (KX690VW) ");  // type "1" lines whatever the type
  EXPECT_DOUBLE_EQ(t->number("res_peso"), 250);
  EXPECT_EQ(text(*t, "pro_indi").trimmed(), "ITALIA");  // the mask box kept its tick
  EXPECT_EQ(text(*t, "sog_razz"), "00");
  EXPECT_EQ(text(*t, "mad_razz"), "54");
  EXPECT_EQ(text(*t, "sog_lgn"), " ");
}

// The form at the keyboard: Enter loads, and after each load or refusal the cursor is in
// the box the next keys belong to; the list shows its columns whole where the screen has
// room; Enter on a button reached with Tab presses it.
TEST_F(RunFixture, LoadingAtTheKeyboard) {
  add_lot_document(64, 250.5, "PG20001", 2, "Razza: Chianina");
  bool closed_by_enter = false;
  modals_->expect("lavorazioni_carica_lotti", [&](QDialog& d) {
    testsupport::activate(d);
    ASSERT_EQ(focus_name(d), "cfind_doc");
    type_keys(d, "54");
    press(d, Qt::Key_Tab);
    ASSERT_EQ(focus_name(d), "clotto_in");
    type_keys(d, "A-017");
    press(d, Qt::Key_Return);
    auto* list = named_child<QTableWidget>(d, "elenco");
    ASSERT_EQ(list->rowCount(), 1) << prompts_->texts().join("|").toStdString();
    EXPECT_EQ(focus_name(d), "cfind_doc");  // the next lot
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
    EXPECT_GE(list->viewport()->width(), std::min(columns, room));
    EXPECT_LT(d.frameGeometry().width(), d.screen()->availableGeometry().width() + 1);
    for (int tabs = 0; tabs < 15 && focus_name(d) != "esci"; ++tabs) press(d, Qt::Key_Tab);
    ASSERT_EQ(focus_name(d), "esci");
    press(d, Qt::Key_Return);
    closed_by_enter = !d.isVisible();
  });
  EXPECT_TRUE(processing::lavorazioni_carica_lotti(ctx_));
  EXPECT_TRUE(closed_by_enter);
  EXPECT_TRUE(modals_->unexpected().isEmpty()) << modals_->unexpected().join(",").toStdString();
}

TEST_F(RunFixture, LoadingRefusedWithoutAValidPassPhrase) {
  for (const char* phrase : {"", "password1234", "a1b2c3"}) {
    SCOPED_TRACE(phrase);
    prompts_->clear();
    ctx_.pass_phrase = QString::fromLatin1(phrase);
    EXPECT_FALSE(processing::lavorazioni_carica_lotti(ctx_));
    ASSERT_EQ(prompts_->prompts().size(), 1u);
    EXPECT_TRUE(prompts_->texts()[0].contains("[cipher] pass_phrase"));
    if (*phrase) {
      EXPECT_FALSE(prompts_->texts()[0].contains(QString::fromLatin1(phrase)));
    }
  }
  EXPECT_TRUE(sim_->calls().empty());
  EXPECT_TRUE(modals_->runs().isEmpty());
  EXPECT_FALSE(xbase::Table::exists(ctx_.dir, "lotti"));
}

TEST_F(RunFixture, ServiceFailureShowsTheServicesTextAndEndsTheLoading) {
  modals_->expect("lavorazioni_carica_lotti", [&](QDialog& d) {
    type_into(named_child<QLineEdit>(d, "cfind_doc"), "54");
    type_into(named_child<QLineEdit>(d, "clotto_in"), "F1");
    sim_->fail_next(docvarn::Failure::SoapFault);
    named_child<QPushButton>(d, "carica")->click();
  });
  EXPECT_FALSE(processing::lavorazioni_carica_lotti(ctx_));
  ASSERT_EQ(prompts_->prompts().size(), 1u);
  EXPECT_TRUE(prompts_->texts()[0].startsWith("Error: ")) << prompts_->texts()[0].toStdString();
  EXPECT_FALSE(prompts_->texts()[0].contains("Impossibile Aggiornare"));
  EXPECT_EQ(prompts_->prompts()[0].icon, ui::Icon::None);
}

TEST_F(RunFixture, LottiHeldByAnotherCopyStopsTheLoading) {
  bool held = false;
  auto mine = processing::open_lotti_for_loading(ctx_.dir, held);
  ASSERT_TRUE(mine.ok()) << mine.message();
  const int timeout = xbase::Table::lock_timeout_ms();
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
    ASSERT_TRUE(t->append({{"lotto_n", std::string("     OLD-2")}, {"riga_6", std::string("RIGA SEI")}}).ok());
  }
  bool held = false;
  {
    auto t = processing::open_lotti_for_loading(ctx_.dir, held);
    ASSERT_TRUE(t.ok()) << t.message();
    EXPECT_EQ(t->structure(), store::lotti_loading_layout().fields);
    ASSERT_EQ(t->record_count(), 2u);
    t->go_to(1).ok();
    EXPECT_EQ(text(*t, "lotto_n"), "     OLD-1");
    EXPECT_DOUBLE_EQ(t->number("res_peso"), 77.25);
    t->go_to(2).ok();
    EXPECT_EQ(text(*t, "riga_6").trimmed(), "RIGA SEI");
    ASSERT_TRUE(t->set_order("lotti_c").ok());
    EXPECT_TRUE(t->seek("1        41"));
  }
  EXPECT_EQ(prompts_->texts(), QStringList{"Aggiornamento file lotti.dbf completato"});
  // The normal start finds every field it lists and leaves the three others alone.
  EXPECT_EQ(store::corr_ver_lotti(ctx_.dir), store::CheckOutcome::Current);
  auto after = xbase::Table::read_structure(ctx_.dir, "lotti");
  ASSERT_TRUE(after.ok());
  EXPECT_EQ(*after, store::lotti_loading_layout().fields);
  EXPECT_EQ(store::lotti_loading_layout().fields.back(), (xbase::Field{"RES_CRYP", 'C', 64, 0}));
}

}  // namespace
