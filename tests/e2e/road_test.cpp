// A slaughterhouse controller's whole road through the program, driven through its real
// objects as a person drives them: the start-up on an empty data folder, the login, the
// register download, the main window, "Certificazione", a new slaughter document with two
// parts for two butchers, the save and the certificate, "Esci"; then the tables the run
// left behind, opened afresh. Every modal form and message goes through the seams; the
// service is the simulated one, in-process on a free port.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QAbstractItemModel>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <memory>

#include "../support/login_form.h"
#include "../support/qt_app.h"
#include "../support/simulated_run.h"
#include "../support/widgets.h"
#include "app/main_window.h"
#include "app/z8.h"
#include "common/run_context.h"
#include "documents/context.h"
#include "docvarn-sim/simulator.h"
#include "docvarn-sim/state.h"
#include "platform/clock.h"
#include "platform/report/print.h"
#include "platform/soap/table_xml.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompt.h"
#include "platform/xbase/table.h"
#include "store/config.h"
#include "store/data_folder.h"
#include "store/keys.h"
#include "store/layouts.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
namespace ui {
inline void PrintTo(const Prompt& p, std::ostream* os) {
  *os << "{\"" << p.text.toStdString() << "\", icon " << int(p.icon) << ", title \""
      << p.title.toStdString() << "\", buttons " << int(p.buttons) << "}";
}
}  // namespace ui

namespace {

using namespace testsupport;

// The certification the road reaches after the print: what the documents handed it.
struct RecordingCertifier : documents::Certifier {
  void certify(documents::Context& ctx, const QString& doc_key,
               const xbase::Table* anima_dati) override {
    keys << doc_key;
    docma_matr << QString::fromStdString(ctx.tables.docma->text("doc_matr"));
    animal = anima_dati ? QString::fromStdString(anima_dati->text("sog_razz")).trimmed() : QString();
    controller = ctx.run ? ctx.run->login.chi_pro + ctx.run->login.chi_codi : QString();
  }
  QStringList keys, docma_matr;
  QString animal, controller;
};

// A certifiable demo animal ("OK") that has no document yet.
const QString kEarTag = QStringLiteral("IT054990000101");

// What one carcass part is given: butcher, weight in kg, yield in per cent.
struct Given {
  const char* part;  // two letters, as the form names its boxes
  QString butcher;   // 7 characters
  QString name;      // the register's name of the butcher
  int peso = 0, resa = 0;
};

// The print preview as the user saw it: its pages and their text (rendered to PDF).
struct Preview {
  QString title;
  int pages = -1;
  QString text;
};

// The text of a box, empty (after a failure) when the form has no such box.
QString text_of(QObject& parent, const char* name) {
  if (auto* e = named_child<QLineEdit>(parent, name, false)) return e->text();
  if (auto* e = named_child<QPlainTextEdit>(parent, name, false)) return e->toPlainText();
  ADD_FAILURE() << "no box " << name;
  return {};
}

class Road : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(testsupport::start_simulated_run(tmp_, sim_));
    write_ini(dir(), sim_->wsdl_url());
  }
  void TearDown() override { testsupport::end_simulated_run(*sim_); }
  QString dir() const { return tmp_.path(); }
  docvarn::State& sim() { return sim_->state(); }
  std::vector<docvarn::ReceivedCall> calls_of(const QString& operation) const {
    std::vector<docvarn::ReceivedCall> out;
    for (const auto& c : sim_->calls())
      if (c.operation == operation) out.push_back(c);
    return out;
  }
  // Two butchers of the demo register, enrolled in the circuit and still in it.
  std::vector<Given> two_enrolled_butchers() {
    std::vector<Given> out;
    for (const docvarn::Butcher& b : sim().butchers) {
      if (!b.isc_d820.isValid() || b.dim_d820.isValid() || b.dim_data.isValid()) continue;
      if (b.prov + b.codi == QLatin1String("8956786")) continue;  // the retailer platform
      out.push_back({out.empty() ? "ms" : "md", b.prov + b.codi, b.ragi, 0, 0});
      if (out.size() == 2) break;
    }
    return out;
  }

  QTemporaryDir tmp_;
  std::unique_ptr<docvarn::Simulator> sim_;
};

TEST_F(Road, ControllerCertifiesASlaughteredAnimalForTwoButchers) {
  ui::ScriptedPrompter prompts;
  ui::ScriptedModals modals;
  const QString data = dir();
  const std::string data_dir = data.toStdString();

  const docvarn::Slaughterhouse* slaughterhouse = sim().find_slaughterhouse(kSlaughterhouse);
  ASSERT_NE(slaughterhouse, nullptr);
  const int doc_varn = slaughterhouse->last_doc_number;
  const QString assigned = QString::number(doc_varn + 1);  // what Memorizza_b numbers
  const docvarn::User* controller = sim().find_user(kController, 1);
  ASSERT_NE(controller, nullptr);
  ASSERT_NE(sim().find_animal(kEarTag), nullptr);
  std::vector<Given> given = two_enrolled_butchers();
  ASSERT_EQ(given.size(), 2u);
  given[0].peso = 150, given[0].resa = 80;
  given[1].peso = 148, given[1].resa = 79;

  // ---- 1. Start-up on the empty data folder: login, tables, download, main window.
  app::Environment env;
  env.workdir = data;
  env.scelta = "0";
  auto z8 = std::make_unique<app::Z8>(env);
  auto certifier = std::make_shared<RecordingCertifier>();
  z8->extensions().certifier = certifier;
  modals.expect("utenti", [&](QDialog& login) {
    EXPECT_EQ(login.windowTitle(), "LOGIN");
    auto* macello = named_child<QRadioButton>(login, "opzione1");
    ASSERT_NE(macello, nullptr);
    EXPECT_EQ(macello->text(), "Macello");
    fill_and_continue(login, {1, kSlaughterhouse, kController, kControllerPassword}, Entry::Keys);
    EXPECT_EQ(login.result(), QDialog::Accepted);
  });
  ASSERT_EQ(z8->start(), app::StartResult::EventWait);
  EXPECT_EQ(modals.pending(), 0);
  EXPECT_TRUE(modals.unexpected().isEmpty()) << modals.unexpected().join(",").toStdString();
  EXPECT_TRUE(z8->downloaded());
  ASSERT_TRUE(z8->folder().all_open());
  for (auto name : store::slot_order())
    EXPECT_TRUE(xbase::Table::exists(data_dir, name)) << name;
  {
    std::lock_guard lock(sim().mutex);
    EXPECT_EQ(z8->folder().table("macel")->record_count(), sim().butchers.size());
    EXPECT_EQ(z8->folder().table("labse")->record_count(), sim().laboratories.size());
    EXPECT_EQ(z8->folder().table("ris")->record_count(), sim().restaurants.size());
    EXPECT_EQ(z8->folder().table("interm")->record_count(), sim().intermediaries.size());
  }
  xbase::Table& config = *z8->folder().table("config");
  EXPECT_EQ(store::config_varn(config), assigned);
  // The new tables get their tags (start-up check), the download rebuilds them again.
  const ui::Prompt rebuilt{"Ricostruzione terminata", ui::Icon::None, {}, ui::Buttons::Ok};
  EXPECT_EQ(prompts.prompts(),
            (std::vector<ui::Prompt>{rebuilt, rebuilt,
                                     {"Archivi aggiornati con successo!", ui::Icon::Exclamation,
                                      "Zelvora", ui::Buttons::Ok}}));

  app::MainWindow* w = z8->main_window();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->objectName(), "principale");
  EXPECT_TRUE(w->isVisible());
  ASSERT_TRUE(w->menu().has_value());
  EXPECT_EQ(w->menu()->name, "varn_web");
  // The slaughterhouse's name keeps the blanks of its field in the login answer.
  EXPECT_TRUE(w->label(21)->text().startsWith("  MACELLO: " + kSlaughterhouse + "  " + slaughterhouse->ragi))
      << w->label(21)->text().toStdString();
  EXPECT_TRUE(w->label(21)->text().endsWith("  "));
  EXPECT_EQ(w->label(22)->text(), "  CONTROLLORE: " + kController + "  " + controller->name + "  ");

  // ---- 2. "Certificazione", "Nuovo", the slaughter document, "Salva", the certificate.
  prompts.clear();
  sim_->clear_calls();
  QAction* certificazione = w->action("Certificazione");
  ASSERT_NE(certificazione, nullptr);
  ASSERT_TRUE(certificazione->isEnabled());

  QString proposed, shown_after_new;
  QStringList listed;
  Preview preview;
  modals.expect("documenti_di_macellazione_ricerca", [&](QDialog& search) {
    EXPECT_EQ(search.windowTitle(), "Gestione Documenti di Macellazione");
    auto* nuovo = named_child<QPushButton>(search, "Nuovo");
    ASSERT_NE(nuovo, nullptr);
    nuovo->click();
    shown_after_new = text_of(search, "cfind_doc");
    // The number shown is the document just made: "Ricerca" finds it.
    auto* ricerca = named_child<QPushButton>(search, "Ricerca");
    ASSERT_NE(ricerca, nullptr);
    ricerca->click();
    if (auto* elenco = named_child<QTableView>(search, "elenco")) {
      QAbstractItemModel* m = elenco->model();
      ASSERT_EQ(m->rowCount(), 1);
      for (int c = 0; c < 4; ++c) listed << m->index(0, c).data().toString();
    }
    if (auto* esci = named_child<QPushButton>(search, "Esci")) esci->click();
  });
  modals.expect("documenti_di_macellazione", [&](QDialog& form) {
    proposed = text_of(form, "cdoc_nume");
    auto* frame = named_child<QTabWidget>(form, "frame");
    ASSERT_NE(frame, nullptr);
    // Page 1: the animal, then the slaughter data in the order the guards open them.
    type_into(named_child<QLineEdit>(form, "cdoc_matr"), kEarTag.toLower());
    const QString animal = text_of(form, "csog_dati");
    EXPECT_TRUE(animal.startsWith(sim().find_animal(kEarTag)->sog_razz)) << animal.toStdString();
    type_into(named_child<QLineEdit>(form, "cmat_data"), "15-03-2026");
    type_into(named_child<QLineEdit>(form, "cmat_nume"), "27");
    choose(named_child<QComboBox>(form, "cdoc_tani"), "A");
    choose(named_child<QComboBox>(form, "cdoc_seur"), "U");
    choose(named_child<QComboBox>(form, "cdoc_ingr"), "2");
    type_into(named_child<QLineEdit>(form, "cdoc_peso"), "320");
    // Page 2: the two half carcasses to the two butchers.
    ASSERT_TRUE(frame->isTabEnabled(1));
    frame->setCurrentIndex(1);
    for (const Given& g : given) {
      const QString c = QStringLiteral("c") + g.part;
      type_into(named_child<QLineEdit>(form, (c + "_prov").toLatin1()), g.butcher.left(2));
      type_into(named_child<QLineEdit>(form, (c + "_codi").toLatin1()), g.butcher.mid(2));
      EXPECT_EQ(text_of(form, (c + "_ragi").toLatin1()), g.name);
      type_into(named_child<QLineEdit>(form, (c + "_peso").toLatin1()), QString::number(g.peso));
      type_into(named_child<QLineEdit>(form, (c + "_resa").toLatin1()), QString::number(g.resa));
    }
    auto* salva = named_child<QPushButton>(form, "Command4");
    ASSERT_NE(salva, nullptr);
    ASSERT_TRUE(salva->isEnabled());
    prompts.queue(ui::Answer::Yes);  // "STAMPARE ORA IL CERTIFICATO?"
    prompts.queue(ui::Answer::Ok);   // the parts to print
    prompts.queue(ui::Answer::Yes);  // "Effettuare la certificazione ora?"
    salva->click();
    EXPECT_FALSE(form.isVisible());  // the save closes the form
  });
  {
    // A test never reaches a real printer: what the preview's "Stampa" prints is written
    // as a PDF.
    report::PdfPrintRunner printer(data);
    certificazione->trigger();
    if (!printer.printed().empty()) {
      preview.title = printer.printed()[0].title;
      preview.text = pdf_text(printer.printed()[0].path);
      preview.pages = static_cast<int>(preview.text.count('\f'));
    }
  }
  EXPECT_EQ(modals.pending(), 0);
  EXPECT_TRUE(modals.unexpected().isEmpty()) << modals.unexpected().join(",").toStdString();
  EXPECT_EQ(modals.runs(), (QStringList{"utenti", "documenti_di_macellazione_ricerca",
                                        "documenti_di_macellazione"}));
  EXPECT_EQ(proposed, assigned.leftJustified(10));
  EXPECT_EQ(shown_after_new, assigned);
  EXPECT_EQ(listed, (QStringList{assigned.rightJustified(10), "VARN", kEarTag, "15-03-2026"}));
  // What the service was asked, in order: the animal when its ear tag was left, the
  // save, which parts to print, and the search for the number shown.
  QStringList operations;
  for (const auto& c : sim_->calls()) operations << c.operation;
  EXPECT_EQ(operations, (QStringList{"Ritorna_Dati_Animale", "Memorizza_b", "Stampe",
                                     "Ritorna_Domumenti_Incompleti_b"}));

  // ---- 3. What the road left: service, local copy, next number, certificate, messages.
  const docvarn::Document* stored = sim().find_document("1", doc_varn + 1);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->doc_matr, kEarTag);
  EXPECT_EQ(stored->mat_data, QDate(2026, 3, 15));
  EXPECT_EQ(stored->mat_nume.trimmed(), "27");
  EXPECT_EQ(stored->mat_prov + stored->mat_codi, kSlaughterhouse);
  EXPECT_EQ(stored->con_prov + stored->con_codi, kController);
  EXPECT_EQ(stored->doc_tani + stored->doc_seur + stored->doc_ingr, "AU2");
  EXPECT_EQ(stored->doc_peso, 320);
  for (size_t i = 0; i < docvarn::kPartCodes.size(); ++i) {
    const docvarn::DocumentPart& p = stored->parts[i];
    const QString code = QString::fromLatin1(docvarn::kPartCodes[i]);
    SCOPED_TRACE(code.toStdString());
    const Given* g = nullptr;
    for (const Given& x : given)
      if (code.compare(QLatin1String(x.part), Qt::CaseInsensitive) == 0) g = &x;
    if (!g) {
      EXPECT_FALSE(p.destined());
      continue;
    }
    EXPECT_EQ(p.prov + p.codi, g->butcher);
    EXPECT_EQ(p.peso, g->peso);
    EXPECT_EQ(p.resa, g->resa);
    EXPECT_TRUE(p.printed);  // the Stampe before the print marked it
  }

  // The save sent the document work table: one row per part given, nothing else.
  const auto saves = calls_of("Memorizza_b");
  ASSERT_EQ(saves.size(), 1u);
  ASSERT_EQ(saves[0].arguments.size(), 2);
  EXPECT_EQ(saves[0].arguments[1], "1");  // a new document
  auto sent = soap::read_first_table(saves[0].arguments[0]);
  ASSERT_TRUE(sent.ok()) << sent.message();
  EXPECT_EQ(sent->name(), "docma_web");
  QStringList rows;
  for (sent->go_top(); !sent->eof(); sent->skip())
    rows << QStringList{QString::fromStdString(sent->text("des_part")).trimmed(),
                        QString::fromStdString(sent->text("des_prov") + sent->text("des_codi")),
                        QString::number(sent->number("des_peso")),
                        QString::number(sent->number("des_resa")),
                        QString::fromStdString(sent->text("doc_matr")).trimmed()}
                .join('|');
  EXPECT_EQ(rows, (QStringList{"MS|" + given[0].butcher + "|150|80|" + kEarTag,
                               "MD|" + given[1].butcher + "|148|79|" + kEarTag}));

  // The local copy under its key, with the parts' codes, weights and yields.
  xbase::Table& docma = *z8->folder().table("docma");
  ASSERT_TRUE(docma.set_order("docma_n").ok());
  const std::string key = store::docma_n("1", assigned).toStdString();
  ASSERT_TRUE(docma.seek(key, true)) << key;
  EXPECT_EQ(docma.text("doc_matr"), kEarTag.toStdString());
  EXPECT_EQ(docma.text("doc_nume"), assigned.rightJustified(10).toStdString());
  EXPECT_EQ(docma.text("doc_tipo"), "1");
  EXPECT_EQ(docma.text("mat_nume").substr(0, 2), "27");
  // The carcass weight is not part of the local copy the save writes: a new row keeps it empty.
  EXPECT_EQ(docma.number("doc_peso"), 0);
  for (const Given& g : given) {
    const std::string p = g.part;
    SCOPED_TRACE(p);
    EXPECT_EQ(docma.text(p + "_prov") + docma.text(p + "_codi"), g.butcher.toStdString());
    EXPECT_EQ(docma.number(p + "_peso"), g.peso);
    EXPECT_EQ(docma.number(p + "_resa"), g.resa);
  }
  EXPECT_EQ(store::config_varn(config), QString::number(doc_varn + 2));

  // The certificate: the service was asked which parts to print, and both were printed.
  // Certificates and the list of parts to print follow the rows by recipient code (tag dest).
  std::vector<Given> by_dest = given;
  std::sort(by_dest.begin(), by_dest.end(),
            [](const Given& a, const Given& b) { return a.butcher < b.butcher; });
  const auto stampe = calls_of("Stampe");
  ASSERT_EQ(stampe.size(), 1u);
  EXPECT_EQ(stampe[0].arguments, (QStringList{"1" + assigned.rightJustified(10), "1"}));
  EXPECT_EQ(preview.title, "Certificato");
  EXPECT_EQ(preview.pages, 2);  // one certificate per part
  // One page per part, in the same order.
  const QStringList pages = preview.text.split('\f');
  ASSERT_GE(pages.size(), 2) << preview.text.toStdString();
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(pages[i].contains(by_dest[size_t(i)].name)) << pages[i].toStdString();
    EXPECT_TRUE(pages[i].contains(by_dest[size_t(i)].butcher)) << pages[i].toStdString();
  }
  EXPECT_TRUE(preview.text.contains(kEarTag)) << preview.text.toStdString();
  EXPECT_EQ(preview.text.count('\f'), 2);

  QString to_print;
  for (const Given& g : by_dest) to_print += QString::fromLatin1(g.part).toUpper() + ", ";
  EXPECT_EQ(prompts.prompts(),
            (std::vector<ui::Prompt>{
                {"Salvataggio riuscito, dati registrati in banca dati centrale\n"
                 "Certificato registrato con numero: " + assigned + "\n"
                 "STAMPARE ORA IL CERTIFICATO?",
                 ui::Icon::None, "Zelvora", ui::Buttons::YesNo},
                {"Parti da stampare: " + to_print, ui::Icon::Information, "Stampa Certificati",
                 ui::Buttons::Ok},
                {"Effettuare la certificazione ora?", ui::Icon::None, "Certificazine:",
                 ui::Buttons::YesNo}}));
  // The certification got the saved document's key, the docma row standing on it, the
  // animal as the service gave it and the run's login.
  EXPECT_EQ(certifier->keys, QStringList{QString::fromStdString(key)});
  EXPECT_EQ(certifier->docma_matr, QStringList{kEarTag});
  EXPECT_EQ(certifier->animal, sim().find_animal(kEarTag)->sog_razz);
  EXPECT_EQ(certifier->controller, kController);
  // The work tables of the form went with it.
  for (const char* t : {"docma_web", "anima_dati"})
    EXPECT_FALSE(xbase::Table::exists(data_dir, t)) << t;

  // ---- 4. "Esci" from the event wait: the run ends; the tables open afresh.
  QAction* esci = w->action("Esci");
  ASSERT_NE(esci, nullptr);
  QTimer::singleShot(0, esci, &QAction::trigger);
  // A road that does not end leaves the wait by the close box instead, and fails.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, w, [w] {
    ADD_FAILURE() << "\"Esci\" did not end the event wait";
    w->close();
  });
  guard.start(10000);
  z8->wait_events();
  guard.stop();
  EXPECT_TRUE(z8->ended());
  EXPECT_FALSE(z8->ended_at_once());
  EXPECT_FALSE(w->isVisible());
  EXPECT_TRUE(z8->frame().isVisible());
  z8.reset();  // main() returns: the tables are closed

  ASSERT_TRUE(xbase::Table::find_file(data_dir, "docma.cdx").has_value());
  auto reopened = xbase::Table::open(data_dir, "docma", xbase::Share::Exclusive);
  ASSERT_TRUE(reopened.ok()) << reopened.message();
  bool has_tag = false;
  for (const auto& tag : reopened->tags()) has_tag = has_tag || tag.name == "DOCMA_N";
  EXPECT_TRUE(has_tag);
  ASSERT_TRUE(reopened->set_order("docma_n").ok());
  ASSERT_TRUE(reopened->seek(key, true)) << key;
  EXPECT_EQ(reopened->text("doc_matr"), kEarTag.toStdString());
  EXPECT_EQ(reopened->text("ms_prov") + reopened->text("ms_codi"), given[0].butcher.toStdString());
  EXPECT_EQ(reopened->text("md_prov") + reopened->text("md_codi"), given[1].butcher.toStdString());
  ASSERT_TRUE(reopened->close().ok());
  for (auto name : store::slot_order()) {
    auto t = xbase::Table::open(data_dir, name, xbase::Share::Exclusive);
    EXPECT_TRUE(t.ok()) << name << ": " << (t.ok() ? "" : t.message());
  }
  auto config_again = xbase::Table::open(data_dir, "config", xbase::Share::Shared);
  ASSERT_TRUE(config_again.ok());
  EXPECT_EQ(store::config_varn(*config_again), QString::number(doc_varn + 2));
}

}  // namespace
