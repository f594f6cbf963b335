/*
 * Sets up and takes down the surroundings the document tests run in. SetUp creates the tables on
 * disk, reopens them through a data folder, starts the simulated service, then builds a launcher
 * and a client pointed at it; ctx_ carries the tables and the client to the code under test.
 * Helpers for butchers, laboratories and intermediaries write the same party to the local register
 * and to the simulator's state, so both sides agree. The order matters: tables are closed before
 * the folder opens them, the simulator runs before settings() asks for its address, and TearDown
 * drops users before what they use.
 */
#include "fixture.h"

#include "documents/parts.h"
#include "store/config.h"
#include "store/layouts.h"

namespace documents::testing {

// Qt allows one application object per process, so the static is built on the first call and
// shared by the tests that follow. argc and argv are static too, because QApplication keeps
// referring to them.
QApplication& app() {
  static int argc = 1;
  static char arg0[] = "documents_tests";
  static char* argv[] = {arg0, nullptr};
  static QApplication* a = [] {
    // Must be set before QApplication is constructed, which is when the platform plugin is chosen;
    // offscreen lets the widgets run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *a;
}

void DocFixture::SetUp() {
  app();
  platform::set_fixed_now({2026, 12, 21, 36000});
  ASSERT_TRUE(tmp_.isValid());
  dir_ = std::filesystem::path(tmp_.path().toStdString());
  for (const store::Layout& layout : store::layouts()) {
    auto t = xbase::Table::create(dir_, layout.name, layout.fields);
    ASSERT_TRUE(t.ok()) << t.message();
    for (const store::TagDef& tag : layout.tags)
      ASSERT_TRUE(t->create_tag(tag.tag, tag.expression).ok()) << tag.tag;
    if (layout.name == "config") {
      ASSERT_TRUE(store::ensure_config_records(*t).ok());
    }
    // The data folder below opens the same files, so this handle has to be finished with them
    // first.
    ASSERT_TRUE(t->close().ok());
  }
  folder_ = std::make_unique<store::DataFolder>(dir_);
  ASSERT_TRUE(folder_->sel().ok());
  ctx_.tables = tables_of(*folder_);
  // Needs ctx_.tables, filled just above. The simulator's last number is 150, so the next one is
  // 150 + 1 = 151.
  set_varn("151");

  sim_ = std::make_unique<docvarn::Simulator>();
  ASSERT_TRUE(sim_->start(0));
  sim().clear();
  docvarn::Slaughterhouse sh;
  sh.code = "AB12345";
  sh.ragi = "MATTATOIO DI VALLE";
  sh.bcee = "IT 1234 CE";
  sh.last_doc_number = 150;
  sim().slaughterhouses.push_back(sh);

  ctx_.dir = dir_;
  // The second code pair and the name repeat the slaughterhouse put into the simulator above, so
  // the login matches a party the service knows.
  ctx_.login = Login{"CD", "54321", "ROSSI MARIO", "AB", "12345", "MATTATOIO DI VALLE",
                     "IT 1234 CE", "S", "MATT. VALLE", "VIA DEL MACELLO 1"};
  ctx_.telefono = "0123 456789";
  ASSERT_TRUE(QDir(tmp_.path()).mkpath(QStringLiteral("printer")));
  printer_ = std::make_unique<report::PdfPrintRunner>(tmp_.filePath(QStringLiteral("printer")));
  new_service();
  prompts_ = std::make_unique<ui::ScriptedPrompter>();
}

soap::Settings DocFixture::settings() const {
  soap::Settings settings;
  settings.wsdl_url = sim_->wsdl_url();
  settings.timeout_ms = 10000;
  return settings;
}

void DocFixture::new_service() {
  // The client holds a reference to the launcher, so it goes before the launcher is replaced;
  // ctx_.service is renewed at the end for the same reason.
  service_.reset();
  launcher_ = std::make_unique<service::Launcher>(settings());
  ASSERT_TRUE(launcher_->start()) << launcher_->failure().user_text().toStdString();
  service_ = std::make_unique<SoapDocService>(
      *launcher_, settings(),
      [this](const platform::Error& e) { abandon_messages_.push_back(q(e.message)); });
  ctx_.service = service_.get();
}

std::vector<Printed> DocFixture::printed() const {
  std::vector<Printed> out;
  for (const auto& p : printer_->printed()) {
    Printed seen;
    seen.layout = p.title == QLatin1String("Certificato") ? QStringLiteral("varn")
                  : p.title == QLatin1String("Documento di accompagnamento")
                      ? QStringLiteral("documento_di_accompagnamento")
                      : p.title;
    seen.pdf = p.path;
    seen.text = pdf_text(p.path);
    // pdftotext ends each page with a form feed, so two pages count as 2.
    seen.rows = int(seen.text.count(QLatin1Char('\f')));  // one page a row
    out.push_back(seen);
  }
  return out;
}

void DocFixture::TearDown() {
  printer_.reset();
  prompts_.reset();
  service_.reset();
  launcher_.reset();
  // TearDown also runs after a failed assertion in SetUp, when there may be no simulator yet.
  if (sim_) sim_->stop();
  folder_.reset();
  platform::reset_clock();
}

// The code is split after two characters: BU00001 becomes BU and 00001. Without enrolment the date
// stays empty on both sides.
void DocFixture::add_butcher(const QString& code, const QString& name, bool enrolled) {
  ASSERT_TRUE(ctx_.tables.macel
                  ->append({{"mac_prov", s8(code.left(2))},
                            {"mac_codi", s8(code.mid(2))},
                            {"mac_ragi", s8(name)},
                            {"isc_d820", enrolled ? xbase::Date{2020, 1, 1} : xbase::Date{}}})
                  .ok());
  docvarn::Butcher b;
  b.prov = code.left(2), b.codi = code.mid(2), b.ragi = name;
  if (enrolled) b.isc_d820 = QDate(2020, 1, 1);
  sim().butchers.push_back(b);
}

void DocFixture::add_lab(const QString& code, const QString& name, const QString& bcee, bool enrolled) {
  ASSERT_TRUE(ctx_.tables.labse
                  ->append({{"lab_prov", s8(code.left(2))},
                            {"lab_codi", s8(code.mid(2))},
                            {"lab_ragi", s8(name)},
                            {"lab_bcee", s8(bcee)},
                            {"isc_d820", enrolled ? xbase::Date{2020, 1, 1} : xbase::Date{}}})
                  .ok());
  docvarn::Laboratory l;
  l.prov = code.left(2), l.codi = code.mid(2), l.ragi = name, l.bcee = bcee;
  if (enrolled) l.isc_d820 = QDate(2020, 1, 1);
  sim().laboratories.push_back(l);
}

void DocFixture::add_interm(const QString& code, const QString& name) {
  ASSERT_TRUE(ctx_.tables.interm
                  ->append({{"int_prov", s8(code.left(2))}, {"int_codi", s8(code.mid(2))},
                            {"int_ragi", s8(name)}})
                  .ok());
  docvarn::Intermediary i;
  i.prov = code.left(2), i.codi = code.mid(2), i.ragi = name;
  sim().intermediaries.push_back(i);
}

void DocFixture::set_varn(const QString& varn) {
  ASSERT_TRUE(store::set_config_varn(*ctx_.tables.config, varn).ok());
}

// varn as stored, blanks included.
QString DocFixture::varn() {
  // The table keeps a current record, so move to the first one before reading.
  ctx_.tables.config->go_top();
  return q(ctx_.tables.config->text("varn"));
}

// The reference points into the simulator's own list; use it before adding another animal.
docvarn::Animal& DocFixture::add_animal(const QString& ear_tag, const QString& note) {
  docvarn::Animal a;
  a.ear_tag = ear_tag;
  a.sog_note = note;
  a.sog_razz = "Razza Orsanese";
  a.sog_sess = "M";
  a.nas_data = QDate(2024, 3, 5);
  a.nas_prov = "ZV";
  a.nas_codi = "00011";
  a.nas_ragi = "AZ. AGR. MONTE";
  a.nas_sigl = "ZV";
  a.pro_prov = "ZV";
  a.pro_codi = "00022";
  a.pro_ragi = "ALLEVAMENTO PIANA";
  a.pro_ragic = "ALL. PIANA";
  a.pro_indic = "VIA DEI CAMPI 3";
  a.pro_sigl = "ZV";
  sim().animals.push_back(a);
  return sim().animals.back();
}

}  // namespace documents::testing
