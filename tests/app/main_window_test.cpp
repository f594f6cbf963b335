// The main window per role: caption, header lines, the menu pads and bars with their
// captions and hot keys, entries present but disabled, and the menu actions that the
// frame carries out itself (version box, index rebuild, update, exit, reset).

#include <QAction>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QThread>

#include "app/menus.h"
#include "app/main_window.h"
#include "app/z8.h"
#include "fixture.h"
#include "store/check.h"
#include "store/data_folder.h"
#include "store/layouts.h"

namespace {

using namespace apptest;
using app::MenuAction;

// Every entry available, each run recorded.
class Recorder : public app::MenuHandler {
 public:
  bool available(MenuAction) const override { return true; }
  void run(MenuAction a) override { runs.push_back(a); }
  // Holds the actions in the order they were triggered. The tests compare the whole vector, so a
  // recorder shared by two windows has to be cleared between them.
  std::vector<MenuAction> runs;
};

// Builds the session a login would leave behind, without any login. Only role 1 also gets the
// dove_ fields, because its first header line names the slaughterhouse and the person moves to the
// second. The three trailing blanks of the names matter: label 21 keeps them and adds two, so five
// blanks end the line, while label 22 for role 1 ends with just two.
app::Session logged_in(int role) {
  app::Session s;
  s.tipo_utente = role;
  s.chi_pro = QStringLiteral("VR");
  s.chi_codi = QStringLiteral("01001");
  s.chi_nome = QStringLiteral("ROSSI MARIO   ");
  if (role == 1) {
    s.dove_pro = QStringLiteral("VR");
    s.dove_codi = QStringLiteral("00123");
    s.dove_ragi = QStringLiteral("MACELLO VALLE   ");
  }
  return s;
}

// The menu bar as shown: "Pad" or "Pad>Bar" per entry, hot keys as "&".
QStringList shown_menu(app::MainWindow& w) {
  QStringList out;
  for (QAction* pad : w.menuBar()->actions()) {
    // A pad without a drop-down is an entry in itself, such as "&Stampa", and gets no ">" part.
    if (!pad->menu()) {
      out << pad->text();
      continue;
    }
    // The bars come out in menu order, so comparing the resulting list checks captions, hot keys
    // and sequence together. A pad whose drop-down is empty would leave no line at all.
    for (QAction* bar : pad->menu()->actions()) out << pad->text() + ">" + bar->text();
  }
  return out;
}

// Compares the header texts blank for blank, since the padding is part of what is shown. Roles 6
// and 7 expect the same two lines, and roles 2 and 3 leave label 22 empty.
TEST(MainWindow, HeaderLinesByRole) {
  ensure_qt_app();
  struct Case {
    int role;
    const char *label21, *label22;
  } cases[] = {
      {1, "  MACELLO: VR00123  MACELLO VALLE     ", "  CONTROLLORE: VR01001  ROSSI MARIO  "},
      {2, "  LABORATORIO DI SEZIONAMENTO: VR01001  ROSSI MARIO     ", ""},
      {3, "  OPERATORE COMMERCIALE: VR01001  ROSSI MARIO     ", ""},
      {6, "   VR01001  ROSSI MARIO     ", "   CARICAMENTO LOTTI  "},
      {7, "   VR01001  ROSSI MARIO     ", "   CARICAMENTO LOTTI  "},
  };
  Recorder handler;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.role);
    app::MainWindow w(logged_in(c.role), &handler);
    EXPECT_TRUE(w.has_header());
    EXPECT_EQ(w.windowTitle(), "Zelvora- Gestione etichettatura delle carni");
    EXPECT_EQ(w.label(21)->text(), c.label21);
    EXPECT_EQ(w.label(22)->text(), c.label22);
    // The header may touch only labels 21 and 22. Labels 1 to 3 in particular must start out
    // empty, because the index rebuild shows its progress there.
    for (int n = 1; n <= 20; ++n) EXPECT_TRUE(w.label(n)->text().isEmpty()) << n;
    // The label must be reachable under its object name too, and both ways must lead to the same
    // widget.
    EXPECT_EQ(w.findChild<QLabel*>("label22"), w.label(22));
  }
  // Role 5 is the exception: its window is built without header lines and without a menu, so
  // menu() is an empty optional.
  app::MainWindow lot_loading_slaughterhouse(logged_in(5), &handler);
  EXPECT_FALSE(lot_loading_slaughterhouse.has_header());
  EXPECT_FALSE(lot_loading_slaughterhouse.menu().has_value());
}

// Flattens each role's menu bar with shown_menu and compares it with a complete list, so a
// missing, extra, renamed or moved entry fails the test.
TEST(MainWindow, MenusByRole) {
  ensure_qt_app();
  const QStringList varn_web = {
      "&Certificazione",
      "&Utility>Ricerca Animale",
      "&Utility>Ricerca Allevatore",
      "&Utility>Ricerca Macelleria",
      "&Utility>Stampa Codici a Barre",
      "&Utility>Gestione utenti",
      "&Utility>Scarica Destinatari",
      "&Utility>Ricostruzione Indici",
      "&Utility>Azzeramento Archivi",
      "&Utility>Informazioni sulla Versione",
      "&Stampa",
      "&Aggiorna Vers.",
      "&Esci"};
  // The captions without their pad, which is put in front below. The list serves roles 2 and 3
  // only: the menu for roles 6 and 7 has the same ten captions but puts "Scarica Destinatari"
  // last, so it is written out separately.
  const QStringList lab_utility = {"Ricerca Macelleria",  "Ricerca Animali",
                                   "Ricerca Allevatori",  "Stampa Codici a Barre",
                                   "Configura",           "Gestione utenti",
                                   "Scarica Destinatari", "Ricostruzione Indici",
                                   "Azzeramento Archivi", "Informazioni sulla Versione"};
  QStringList varn_web_lab = {"&Certificazione>Ricerca Certificati"};
  for (const QString& b : lab_utility) varn_web_lab << "&Utility>" + b;
  varn_web_lab << "&Stampe>Lotti in ingresso" << "&Stampe>Lavorazioni" << "&Aggiornamento" << "&Esci";
  const QStringList varn_web_lotti = {
      "&Certificazione>CARICA LOTTI",
      "&Utility>Ricerca Macelleria",
      "&Utility>Ricerca Animali",
      "&Utility>Ricerca Allevatori",
      "&Utility>Stampa Codici a Barre",
      "&Utility>Configura",
      "&Utility>Gestione utenti",
      "&Utility>Ricostruzione Indici",
      "&Utility>Azzeramento Archivi",
      "&Utility>Informazioni sulla Versione",
      "&Utility>Scarica Destinatari",
      "&Esci"};
  // The name is checked twice per role, in the menu specification and as the object name of the
  // menu bar.
  struct Case {
    int role;
    const char* name;
    QStringList entries;
  } cases[] = {{1, "varn_web", varn_web},
               {2, "varn_web_lab", varn_web_lab},
               {3, "varn_web_lab", varn_web_lab},
               {6, "varn_web_lotti", varn_web_lotti},
               {7, "varn_web_lotti", varn_web_lotti}};
  Recorder handler;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.role);
    app::MainWindow w(logged_in(c.role), &handler);
    // Has to stop the test here, since the next line dereferences the optional.
    ASSERT_TRUE(w.menu().has_value());
    EXPECT_EQ(w.menu()->name, c.name);
    EXPECT_EQ(w.menuBar()->objectName(), c.name);
    EXPECT_EQ(shown_menu(w), c.entries);
  }
  // A build for another destination installs no menu.
  app::Session other = logged_in(1);
  // Role 1 would get varn_web, as checked above. Only destinat differs here, so an empty menu bar
  // can come from nothing else.
  other.destinat = QStringLiteral("ALTRO");
  app::MainWindow w(other, &handler);
  EXPECT_TRUE(w.menuBar()->actions().isEmpty());

  // varn_web_com, which no role gets.
  const app::MenuSpec com = app::varn_web_com();
  // No window can show this menu, so its specification is read directly. Caption and hot key are
  // joined by a slash, for example "Bolle/B".
  QStringList pads;
  for (const auto& p : com.pads) pads << p.caption + "/" + p.hot_key;
  EXPECT_EQ(pads, (QStringList{"Certificazione/C", "Utility/U", "Bolle/B", "Stampe/S", "Esci/E"}));
  EXPECT_EQ(com.pads[2].bars.size(), 2u);
  EXPECT_EQ(com.pads[2].bars[0].caption, "Ricerca");
  EXPECT_EQ(com.pads[2].bars[1].caption, "Nuova");
  EXPECT_EQ(com.pads[2].bars[0].action, MenuAction::None);
}

// Checks the link between entry and handler in both directions: available() decides whether an
// entry is enabled, and triggering an entry passes its action to run().
TEST(MainWindow, EntriesRunTheirActionsAndMissingFormsAreDisabled) {
  ensure_qt_app();
  // Overrides only available(), so run() still records as in the base. The two refused actions
  // belong to a pad without drop-down and to a bar inside "Utility", which covers both kinds of
  // entry.
  struct Partial : Recorder {
    bool available(MenuAction a) const override {
      return a != MenuAction::DocumentSearch && a != MenuAction::BarcodeSheets;
    }
  } handler;
  app::MainWindow w(logged_in(1), &handler);
  // The entry is still found by its caption: an unavailable action disables it but does not remove
  // it.
  EXPECT_FALSE(w.action("Certificazione")->isEnabled());
  EXPECT_FALSE(w.action("Utility", "Stampa Codici a Barre")->isEnabled());
  EXPECT_TRUE(w.action("Utility", "Ricostruzione Indici")->isEnabled());
  w.action("Utility", "Informazioni sulla Versione")->trigger();
  w.action("Utility", "Azzeramento Archivi")->trigger();
  w.action("Aggiorna Vers.")->trigger();
  w.action("Esci")->trigger();
  // The order is that of the four triggers above.
  EXPECT_EQ(handler.runs, (std::vector<MenuAction>{MenuAction::VersionBox, MenuAction::ResetFromMainMenu,
                                                   MenuAction::Update, MenuAction::Exit}));
  // The same caption stands for another action here: "Azzeramento Archivi" gives ResetFromMainMenu
  // for role 1 but ResetAndEnd for role 2.
  app::MainWindow lab(logged_in(2), &handler);
  // The recorder still holds the four runs of the first window.
  handler.runs.clear();
  lab.action("Utility", "Azzeramento Archivi")->trigger();
  EXPECT_EQ(handler.runs, std::vector<MenuAction>{MenuAction::ResetAndEnd});
}

// ---- Actions carried out by the start-up ------------------------------------------------

class MenuActionsTest : public FrameTest {
 protected:
  // A start-up whose login is made by hand: the tables created, the eight open.
  std::unique_ptr<app::Z8> opened(int role) {
    app::Environment env;
    env.workdir = dir();
    env.scelta = QStringLiteral("0");
    // Replaces the download with one that does nothing, so the start-up fetches no tables through
    // it.
    env.download = [](store::DataFolder&, ui::TextScreen&) {};
    auto z8 = std::make_unique<app::Z8>(env);
    const app::Session s = logged_in(role);
    // A reference, so the assignments below write into the program's own session. They have to
    // come before start(), which builds the window for the role found there.
    app::Session& session = z8->session();
    // Copies field by field instead of assigning the whole session, which would overwrite whatever
    // else the new Z8 has put in it.
    session.tipo_utente = s.tipo_utente;
    session.chi_pro = s.chi_pro, session.chi_codi = s.chi_codi, session.chi_nome = s.chi_nome;
    session.dove_pro = s.dove_pro, session.dove_codi = s.dove_codi, session.dove_ragi = s.dove_ragi;
    // The login dialog still opens during start(), so its answer must be queued beforehand.
    // Accepting it is enough, as the session is already filled.
    modals_->expect("utenti", [](QDialog& d) { d.accept(); });
    // These checks are EXPECT and not ASSERT because a fatal assertion returns without a value,
    // which does not compile in a function that returns a pointer.
    EXPECT_EQ(z8->start(), app::StartResult::EventWait);
    EXPECT_TRUE(z8->folder().all_open());
    // Forgets what the start-up said, so that each test sees only the prompts of its own menu
    // action.
    prompts_.clear();
    return z8;
  }
};

TEST_F(MenuActionsTest, VersionBox) {
  auto z8 = opened(1);
  z8->main_window()->action("Utility", "Informazioni sulla Versione")->trigger();
  // Fatal, because the next line reads the first prompt.
  ASSERT_EQ(prompts_.prompts().size(), 1u);
  // Compares the whole prompt: text, icon, title and buttons.
  EXPECT_EQ(prompts_.prompts()[0], (ui::Prompt{"Versione: 6.00.01\nData: 03-02-2009", ui::Icon::Information,
                                               "Informazioni sulla versione", ui::Buttons::Ok}));
}

TEST_F(MenuActionsTest, RebuildShowsItsLinesInTheLabelsAndReopensTheTables) {
  auto z8 = opened(2);
  // A row in macel, to see it survive the rebuild.
  ASSERT_TRUE(z8->folder().table("macel")->append({{"MAC_PROV", std::string("VR")},
                                                   {"MAC_CODI", std::string("10001")},
                                                   {"MAC_RAGI", std::string("MACELLERIA UNO")}})
                  .ok());
  app::MainWindow* w = z8->main_window();
  // The labels are read while the rebuild runs: each tag's lines are on them when the
  // progress reaches the window, and they are empty once the rebuild is over.
  QStringList during;
  // The window is also the context object, so the connection ends with it. The lambda writes to a
  // local list, which is fine because the rebuild runs to its end inside trigger().
  QObject::connect(w, &app::MainWindow::progress_shown, w,
                   [w, &during](const QString& a, const QString& b, const QString& c) {
                     // What the labels hold at that moment.
                     EXPECT_EQ(w->label(1)->text() + w->label(2)->text() + w->label(3)->text(), a + b + c);
                     during << a + "|" + b + "|" + c;
                   });
  w->action("Utility", "Ricostruzione Indici")->trigger();

  // Looks for single steps with contains(), as the other tables and tags report their progress
  // into the same list.
  EXPECT_TRUE(during.contains("Reindicizzazione archivio: DOCMA.DBF in corso....|Tag nome: Docma_n|Index expr:DOC_TIPO+DOC_NUME"))
      << during.join("\n").toStdString();
  EXPECT_TRUE(during.contains("Reindicizzazione archivio: LAVOR.DBF in corso....|Tag nome: LAVOR_I|Index expr:int_prov+int_codi+lotto_ing+lotto_out+n_prog"))
      << during.join("\n").toStdString();
  // The end is announced once, in a box without icon or title, and nothing else is said.
  EXPECT_EQ(prompts_.prompts(), (std::vector<ui::Prompt>{{"Ricostruzione terminata", ui::Icon::None, {}, ui::Buttons::Ok}}));
  for (int n = 1; n <= 3; ++n) EXPECT_TRUE(w->label(n)->text().isEmpty());
  ASSERT_TRUE(z8->folder().all_open());
  // Fetched by its position, then checked by name: the reopening must put each table back into its
  // old slot, or code that uses slot numbers would reach the wrong one.
  xbase::Table* macel = z8->folder().table(2);
  ASSERT_NE(macel, nullptr);
  EXPECT_EQ(macel->name(), "macel");
  // One record, so the rebuild has neither lost the row nor doubled it.
  EXPECT_EQ(macel->record_count(), 1u);
  // The tag must exist again and be usable. Its key joins province and code, so "VR" and "10001"
  // are found as "VR10001".
  ASSERT_TRUE(macel->set_order("macel_c").ok());
  EXPECT_TRUE(macel->seek("VR10001"));
  EXPECT_FALSE(z8->ended());
}

TEST_F(MenuActionsTest, RebuildNamesATableItCannotOpenAgain) {
  auto z8 = opened(1);
  // config is not rebuilt; gone from the folder, it is the table the reopening misses.
  ASSERT_TRUE(QFile::remove(QDir(dir()).filePath("config.dbf")));
  // The rebuild itself succeeds. Only the reopening of all tables afterwards meets the missing
  // file.
  z8->main_window()->action("Utility", "Ricostruzione Indici")->trigger();
  const QStringList texts = prompts_.texts();
  // Two messages in this order: the end of the rebuild first, then the table that stayed closed.
  ASSERT_EQ(texts.size(), 2) << texts.join("|").toStdString();
  EXPECT_EQ(texts[0], "Ricostruzione terminata");
  // Only the start of the message is fixed, and the rest is printed if the check fails.
  EXPECT_TRUE(texts[1].startsWith("La tabella config non può essere aperta")) << texts[1].toStdString();
  EXPECT_EQ(prompts_.prompts()[1].icon, ui::Icon::Stop);
  EXPECT_EQ(prompts_.prompts()[1].title, "Attenzione");
  // A table that cannot be reopened is reported but does not end the program.
  EXPECT_FALSE(z8->ended());
}

TEST_F(MenuActionsTest, UpdateStartsTheUpdaterDetachedAndEnds) {
  const QString updater = QDir(dir()).filePath("agg.sh");
  {
    QFile f(updater);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The script leaves its working directory in a file, which proves both that it ran and where.
    f.write("#!/bin/sh\npwd > started.txt\n");
  }
  // Without the execute permission the script could not be started as a program.
  QFile::setPermissions(updater, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // Written before opened(), so that the start-up already finds this updater in its settings.
  write_ini({}, updater);
  auto z8 = opened(1);
  z8->main_window()->action("Aggiorna Vers.")->trigger();
  // The program ends the ordinary way: the window is closed, ended_at_once() stays false and no
  // message appears.
  EXPECT_TRUE(z8->ended());
  EXPECT_FALSE(z8->ended_at_once());
  EXPECT_FALSE(z8->main_window()->isVisible());
  EXPECT_TRUE(prompts_.prompts().empty());
  const QString marker = QDir(dir()).filePath("started.txt");
  // The updater is detached, so there is no process to wait for. Its file is polled for up to 100
  // times 20 ms, about two seconds.
  for (int i = 0; i < 100 && !QFile::exists(marker); ++i) QThread::msleep(20);
  // The shell creates the file for the redirection before pwd writes to it, so its existence does
  // not yet mean it has content.
  QThread::msleep(50);
  QFile f(marker);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // trimmed() drops the newline of pwd. Canonical paths are compared because the same folder may
  // be reached through a symbolic link.
  EXPECT_EQ(QDir(QString::fromUtf8(f.readAll()).trimmed()).canonicalPath(), QDir(dir()).canonicalPath());
}

TEST_F(MenuActionsTest, MissingUpdaterIsNamedAndTheEndIsSaid) {
  struct Case {
    int role;
    const char* entry;
    QString updater;  // empty: the default agg.exe, not there
    QString shown;
  };
  const QString folder_file = QDir(dir()).filePath("updater.txt");  // there, but no program
  {
    // Opening for writing creates the file, which stays empty and gets no execute permission.
    QFile f(folder_file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  const Case cases[] = {
      {2, "Aggiornamento", {}, "Programma di aggiornamento non trovato:\n" + QDir(dir()).filePath("agg.exe")},
      {1, "Aggiorna Vers.", folder_file, "Programma di aggiornamento non trovato:\n" + folder_file},
  };
  // Both a missing file and one that cannot be run lead to the same message, which names the full
  // path that was tried.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    write_ini({}, c.updater);
    prompts_.clear();
    auto z8 = opened(c.role);
    z8->main_window()->action(c.entry)->trigger();
    ASSERT_EQ(prompts_.prompts().size(), 1u);
    EXPECT_EQ(prompts_.prompts()[0],
              (ui::Prompt{c.shown + "\n\nIl programma ora verrà chiuso.", ui::Icon::Stop, "Attenzione"}));
    // The program ends even though no updater was started, just as the message announces.
    EXPECT_TRUE(z8->ended());
  }
}

TEST_F(MenuActionsTest, ExitEndsTheEventWait) {
  auto z8 = opened(3);
  // The frame is hidden while the main window waits for events, and leaving through "Esci" brings
  // it back.
  EXPECT_FALSE(z8->frame().isVisible());
  z8->main_window()->action("Esci")->trigger();
  EXPECT_TRUE(z8->ended());
  EXPECT_FALSE(z8->ended_at_once());
  EXPECT_TRUE(z8->frame().isVisible());
}

// Shared by the reset tests. The last field is the default answer, No, so that a careless Enter
// deletes nothing.
const ui::Prompt kResetQuestion{
    "Azzerare tutti gli archivi locali? I dati non inviati al servizio andranno persi.",
    ui::Icon::Question, "Attenzione", ui::Buttons::YesNo, ui::Answer::No};

TEST_F(MenuActionsTest, ResetFromAMenuAsksFirstAndNoChangesNothing) {
  // Unanswered, the question takes its default button: No.
  for (int role : {1, 2, 3}) {
    SCOPED_TRACE(role);
    // Each role starts again in the same folder, which works because the declined reset before it
    // left the tables in place.
    auto z8 = opened(role);
    z8->main_window()->action("Utility", "Azzeramento Archivi")->trigger();
    ASSERT_EQ(prompts_.prompts().size(), 1u);
    EXPECT_EQ(prompts_.prompts()[0], kResetQuestion);
    // Checks the files on disk, while the next line checks that the program still has them open.
    for (auto name : store::slot_order()) EXPECT_TRUE(xbase::Table::exists(dir().toStdString(), name)) << name;
    EXPECT_TRUE(z8->folder().all_open());
    EXPECT_FALSE(z8->ended());
    EXPECT_TRUE(z8->main_window()->isVisible());
  }
}

TEST_F(MenuActionsTest, ResetFromTheSlaughterhouseMenuClosesTheWindow) {
  auto z8 = opened(1);
  prompts_.queue(ui::Answer::Yes);
  z8->main_window()->action("Utility", "Azzeramento Archivi")->trigger();
  // The question, the completion and the need to restart, in this order. Only the question's text
  // is compared, as the whole prompt is checked in the test above.
  EXPECT_EQ(prompts_.texts(), (QStringList{kResetQuestion.text, "Azzeramento completato",
                                           "E' necessario riavviare l'applicazione ora."}));
  for (auto name : store::slot_order()) EXPECT_FALSE(xbase::Table::exists(dir().toStdString(), name)) << name;
  EXPECT_TRUE(z8->ended());
  // For role 1 the window is closed and the wait ends normally, unlike the laboratory's reset
  // below.
  EXPECT_FALSE(z8->ended_at_once());
  EXPECT_FALSE(z8->main_window()->isVisible());
}

TEST_F(MenuActionsTest, ResetFromTheLaboratoryMenuEndsAtOnce) {
  auto z8 = opened(2);
  prompts_.queue(ui::Answer::Yes);
  z8->main_window()->action("Utility", "Azzeramento Archivi")->trigger();
  EXPECT_EQ(prompts_.texts(), (QStringList{kResetQuestion.text, "Azzeramento completato",
                                           "E' necessario riavviare l'applicazione ora."}));
  EXPECT_TRUE(z8->ended());
  // Here the program stops on the spot, which is why the window is still visible afterwards.
  EXPECT_TRUE(z8->ended_at_once());
  EXPECT_TRUE(z8->main_window()->isVisible());  // not closed first
}

}  // namespace
