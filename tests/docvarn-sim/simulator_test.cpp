// End-to-end checks of the simulated service over loopback: the published WSDL in both
// styles, calls in both styles, the call record, the failure switches, and the save of a
// document with its later print, load title and completion.

#include <gtest/gtest.h>
#include <httplib.h>

#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <chrono>
#include <utility>
#include <vector>

#include "docvarn-sim/simulator.h"
#include "docvarn-sim/state.h"
#include "platform/clock.h"
#include "platform/soap/table_xml.h"
#include "platform/xbase/table.h"

namespace {

using docvarn::Failure;
using docvarn::Simulator;
using docvarn::Style;
using Args = std::vector<std::pair<QString, QString>>;

// Starts the simulated service on a loopback port and talks to it as a client would, with
// hand-built SOAP envelopes in the rpc and document styles. A call posts an envelope and picks the
// result text out of the answer; two further helpers turn that text into a table or a single
// trimmed field, so most tests read as an operation, its arguments and the expected value. The
// tests also reach into the simulator's state to prepare or check what the calls leave behind, and
// later steps in a test often depend on what earlier ones stored. A status of 0 here means that no
// answer came at all.
struct Reply {
  int status = 0;
  QString body;
  QString result;  // text of the <Op>Result element, when there is one
};

// Builds the request in the form the chosen style wants. In both, the operation's element is in
// the service's namespace; the parameters are in it only in the document style.
QString envelope(Style style, const QString& op, const Args& args) {
  QString out;
  QXmlStreamWriter w(&out);
  w.writeStartDocument();
  w.writeNamespace(QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/"), QStringLiteral("soap"));
  w.writeStartElement(QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/"), QStringLiteral("Envelope"));
  w.writeStartElement(QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/"), QStringLiteral("Body"));
  if (style == Style::Rpc) {
    // Declared before the operation's element is written, so that the element gets this prefix and
    // not a generated one.
    w.writeNamespace(QStringLiteral("urn:DocVarn"), QStringLiteral("ns"));
    w.writeStartElement(QStringLiteral("urn:DocVarn"), op);
    for (const auto& [name, value] : args) w.writeTextElement(name, value);
  } else {
    // As the default namespace it covers the operation and its parameters without prefixes.
    w.writeDefaultNamespace(QStringLiteral("urn:DocVarn"));
    w.writeStartElement(QStringLiteral("urn:DocVarn"), op);
    for (const auto& [name, value] : args) w.writeTextElement(QStringLiteral("urn:DocVarn"), name, value);
  }
  // Closes the elements still open: the operation, Body and Envelope.
  w.writeEndDocument();
  return out;
}

// Takes the first element with this local name, whatever its namespace or prefix, so it works on
// answers in either style. An absent element and an empty one both give an empty text. A parse
// error also ends the loop, so a broken body comes back as empty too.
QString element_text(const QString& xml, const QString& local_name) {
  QXmlStreamReader r(xml);
  while (!r.atEnd()) {
    if (r.readNext() == QXmlStreamReader::StartElement && r.name() == local_name)
      return r.readElementText(QXmlStreamReader::IncludeChildElements);
  }
  return {};
}

// Seconds a raw request waits for its answer: far longer than the largest answer takes
// under a sanitizer on a busy machine, so that only a hang ends it.
constexpr time_t kPatient = 300;

class SimTest : public ::testing::Test {
 protected:
  // The clock is shared beyond this fixture, hence the reset when the test ends.
  void SetUp() override { platform::set_fixed_now({2026, 3, 16, 10 * 3600}); }
  void TearDown() override { platform::reset_clock(); }

  // Can be called again within a test to go on in the other style; the new simulator starts with
  // its own state and call record.
  void start(Style style) {
    style_ = style;
    sim_ = std::make_unique<Simulator>(style);
    // Port 0 lets the system pick a free one, so the client can be made only after the start, when
    // the port is known.
    ASSERT_TRUE(sim_->start(0));
    client_ = std::make_unique<httplib::Client>("127.0.0.1", sim_->port());
    client_->set_read_timeout(kPatient, 0);
  }

  Reply call(const QString& op, const Args& args) {
    Reply reply;
    auto res = client_->Post("/DocVarn", envelope(style_, op, args).toStdString(), "text/xml; charset=utf-8");
    // No connection or a time-out leaves the reply untouched, with status 0 and empty texts; an
    // HTTP error still counts as an answer and is filled in below.
    if (!res) return reply;
    reply.status = res->status;
    reply.body = QString::fromStdString(res->body);
    // The result element is named after the operation: Stampe answers in StampeResult.
    reply.result = element_text(reply.body, op + QStringLiteral("Result"));
    return reply;
  }

  // The first table of an operation's answer.
  xbase::Table table(const QString& op, const Args& args) {
    const Reply r = call(op, args);
    EXPECT_EQ(r.status, 200) << r.body.toStdString();
    auto t = soap::read_first_table(r.result);
    EXPECT_TRUE(t.ok()) << (t.ok() ? "" : t.message());
    // An ASSERT cannot be used in a function that returns a value, so after the failed check the
    // caller gets a small empty table and the test goes on.
    if (!t.ok()) return xbase::Table::in_memory("none", {{"x", 'C', 1, 0}});
    // Puts the table on its first row, so callers can read fields at once.
    t->go_top();
    return std::move(t).value();
  }

  // Table texts are padded to their field's width, so they are trimmed here; a blank field comes
  // out as an empty text.
  QString field(const QString& op, const Args& args, const char* name) {
    xbase::Table t = table(op, args);
    return QString::fromStdString(t.text(name)).trimmed();
  }

  // Set by start() to the style of the running simulator, so that call() writes its envelopes to
  // match.
  Style style_ = Style::Rpc;
  std::unique_ptr<Simulator> sim_;
  std::unique_ptr<httplib::Client> client_;
};

// The arguments are in the order the service declares them, which is also the order in which the
// call record shows them.
Args login(const char* mac, const char* user, const char* pw, const char* role) {
  return {{"macello", mac}, {"utente", user}, {"password", pw}, {"tipo", role}};
}

TEST_F(SimTest, PublishesAWellFormedWsdlInEachStyle) {
  for (Style style : {Style::Rpc, Style::Document}) {
    start(style);
    // Both addresses have to give the same kind of document, so all the checks below run on each.
    for (const char* path : {"/DocVarn.wsdl", "/DocVarn?wsdl"}) {
      auto res = client_->Get(path);
      ASSERT_TRUE(res) << path;
      ASSERT_EQ(res->status, 200) << path;
      const QString wsdl = QString::fromStdString(res->body);
      QXmlStreamReader r(wsdl);
      int operations_bound = 0;
      QString binding_style, service, port, location, body_use;
      QStringList elements;
      while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement) continue;
        const auto a = r.attributes();
        // The namespace is checked because WSDL has its own elements called binding and operation;
        // without it the style could be overwritten by a blank and the operations counted more
        // than once.
        if (r.name() == QLatin1String("binding") && r.namespaceUri() == QLatin1String("http://schemas.xmlsoap.org/wsdl/soap/"))
          binding_style = a.value(QStringLiteral("style")).toString();
        if (r.name() == QLatin1String("operation") && r.namespaceUri() == QLatin1String("http://schemas.xmlsoap.org/wsdl/soap/"))
          ++operations_bound;
        if (r.name() == QLatin1String("body")) body_use = a.value(QStringLiteral("use")).toString();
        if (r.name() == QLatin1String("service")) service = a.value(QStringLiteral("name")).toString();
        if (r.name() == QLatin1String("port")) port = a.value(QStringLiteral("name")).toString();
        if (r.name() == QLatin1String("address")) location = a.value(QStringLiteral("location")).toString();
        if (r.name() == QLatin1String("element")) elements << a.value(QStringLiteral("name")).toString();
      }
      // A parse error also ends the reading loop, so this comes before the values gathered in it
      // are looked at.
      ASSERT_FALSE(r.hasError()) << r.errorString().toStdString();
      EXPECT_EQ(service, QStringLiteral("DocVarn"));
      EXPECT_EQ(port, QStringLiteral("DocVarnSoapPort"));
      EXPECT_EQ(operations_bound, 20);
      // The published address must carry the port that was really taken, since a client that reads
      // the WSDL calls whatever is written there.
      EXPECT_EQ(location, QStringLiteral("http://127.0.0.1:%1/DocVarn").arg(sim_->port()));
      if (style == Style::Rpc) {
        EXPECT_EQ(binding_style, QStringLiteral("rpc"));
        EXPECT_EQ(body_use, QStringLiteral("encoded"));
        // In the rpc style the parameters are typed message parts; in the document style they are
        // described by elements, which is why the other branch looks at element names.
        EXPECT_TRUE(wsdl.contains(QStringLiteral("<wsdl:part name=\"tipo_detentore\" type=\"xsd:int\"/>")));
      } else {
        EXPECT_EQ(binding_style, QStringLiteral("document"));
        EXPECT_EQ(body_use, QStringLiteral("literal"));
        EXPECT_TRUE(elements.contains(QStringLiteral("Ritorna_Domumenti_Incompleti_b")));
        EXPECT_TRUE(elements.contains(QStringLiteral("StampeResponse")));
        EXPECT_TRUE(elements.contains(QStringLiteral("StampeResult")));
      }
    }
    // The next round starts a new simulator in the other style.
    sim_->stop();
  }
}

TEST_F(SimTest, AnswersInBothStylesAndRecordsTheCalls) {
  for (Style style : {Style::Rpc, Style::Document}) {
    start(style);
    xbase::Table t = table(QStringLiteral("Autenticazione"), login("VR00123", "VR01001", "macello01", "1"));
    EXPECT_EQ(t.name(), "login");
    EXPECT_EQ(QString::fromStdString(t.text("ok")).trimmed(), QStringLiteral("1"));
    EXPECT_EQ(QString::fromStdString(t.text("con_nome")).trimmed(), QStringLiteral("ROSSI MARIO"));
    // The last document number of the slaughterhouse comes with the login.
    EXPECT_EQ(QString::fromStdString(t.text("doc_varn")).trimmed(), QStringLiteral("57"));

    // Parameters are taken by name: sent out of order, they are recorded in declared order.
    call(QStringLiteral("Stampe"), {{"stampa", "1"}, {"documento", "1        42"}});
    const auto calls = sim_->calls();
    // The login made through table() and the Stampe call: the helpers add no calls of their own.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].operation, QStringLiteral("Autenticazione"));
    EXPECT_EQ(calls[0].arguments, (QStringList{"VR00123", "VR01001", "macello01", "1"}));
    // The first argument is one text: the document type "1" followed by the number right-aligned
    // in 10 characters.
    EXPECT_EQ(calls[1].arguments, (QStringList{"1        42", "1"}));
    sim_->clear_calls();
    EXPECT_TRUE(sim_->calls().empty());
    sim_->stop();
  }
}

TEST_F(SimTest, LoginAnswersEveryOutcome) {
  start(Style::Rpc);
  // Most rows change one thing in a good login and show which code that gives: a blank password or
  // slaughterhouse gives 0, a password in capitals 2, an unknown user 3, a malformed
  // slaughterhouse code 4. The rows with role 2 and 3 show that a user is looked up together with
  // the role: PG20001 is accepted as 2 and unknown as 3.
  struct Case {
    Args args;
    const char* ok;
  } cases[] = {
      {login("VR00123", "VR01001", "", "1"), "0"},
      {login("", "VR01001", "macello01", "1"), "0"},
      {login("VR00123", "VR01001", "macello01", "1"), "1"},
      {login("VR00123", "VR01001", "MACELLO01", "1"), "2"},
      {login("VR00123", "VR09999", "macello01", "1"), "3"},
      {login("V00123", "VR01001", "macello01", "1"), "4"},
      {login("VR00123", "VR01003", "macello03", "1"), "5"},
      {login("VR00123", "VR01002", "macello02", "1"), "6"},
      {login("", "PG20001", "sezione01", "2"), "1"},
      {login("", "PG20001", "sezione01", "3"), "3"},
      {login("", "RM30001", "commercio01", "3"), "1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(field(QStringLiteral("Autenticazione"), c.args, "ok"), QLatin1String(c.ok))
        << c.args[1].second.toStdString() << " / " << c.args[2].second.toStdString();

  // A laboratory can log in correctly and still be marked as not enrolled; the mark is a field of
  // its own, apart from the outcome code.
  EXPECT_EQ(field(QStringLiteral("Autenticazione"), login("", "RM20007", "sezione07", "2"), "varn"), QStringLiteral("N"));

  // Role 2: the laboratory's name in mat_ragi, no document number.
  xbase::Table lab = table(QStringLiteral("Autenticazione"), login("", "PG20001", "sezione01", "2"));
  // The same field carries the slaughterhouse's name for role 1, so a client must read it
  // according to the role it logged in with.
  EXPECT_FALSE(QString::fromStdString(lab.text("mat_ragi")).trimmed().isEmpty());
  EXPECT_TRUE(QString::fromStdString(lab.text("doc_varn")).trimmed().isEmpty());
  // The slaughterhouse that is not enrolled answers "N".
  sim_->state().users.push_back({"PG01009", 1, "altro09", "NERI ELSA", docvarn::PasswordState::Valid, "S"});
  // The user was added to the running simulator just above; the answer depends on the
  // slaughterhouse given, PG00456, and not on the user's own code.
  EXPECT_EQ(field(QStringLiteral("Autenticazione"), login("PG00456", "PG01009", "altro09", "1"), "varn"),
            QStringLiteral("N"));

  // Passwd_b: a wrong old password is refused, a right one changes the login.
  const Args wrong = {{"utente", "VR01001"}, {"vecchia", "nope"}, {"nuova", "nuova001"}, {"tipo", "1"}};
  // The refusal must also leave the password as it was, which the next change proves by giving
  // macello01 as the old one.
  EXPECT_EQ(field(QStringLiteral("Passwd_b"), wrong, "ok"), QStringLiteral("0"));
  const Args right = {{"utente", "VR01001"}, {"vecchia", "macello01"}, {"nuova", "nuova001"}, {"tipo", "1"}};
  EXPECT_EQ(field(QStringLiteral("Passwd_b"), right, "ok"), QStringLiteral("1"));
  // The old password now counts as a wrong one, code 2, and the new one logs in.
  EXPECT_EQ(field(QStringLiteral("Autenticazione"), login("VR00123", "VR01001", "macello01", "1"), "ok"),
            QStringLiteral("2"));
  EXPECT_EQ(field(QStringLiteral("Autenticazione"), login("VR00123", "VR01001", "nuova001", "1"), "ok"),
            QStringLiteral("1"));
}

// The verdict travels as words inside the note sog_note, so each tag is checked for a telling
// piece of its text and not for the whole note.
TEST_F(SimTest, AnimalsCarryEveryVerdict) {
  start(Style::Rpc);
  const std::pair<const char*, const char*> cases[] = {
      {"IT054990000101", "OK"},
      {"IT054990000108", "AZIENDA DI NASCITA"},
      {"IT054990000109", "METICCIO DI RAZZA SCONOSCIUTA"},
      {"IT054990000110", "IMPOSSIBILE CONTINUARE LA CERTIFICAZIONE"},
  };
  for (const auto& [tag, verdict] : cases) {
    xbase::Table t = table(QStringLiteral("Ritorna_Dati_Animale"),
                           {{"matricola", tag}, {"doc_tipo", "1"}, {"doc_nume", "58        "}, {"riservato", ""}});
    EXPECT_EQ(t.name(), "anima_dati");
    // A problem with the animal does not remove its row: the data come back together with the
    // verdict.
    ASSERT_EQ(t.record_count(), 1u) << tag;
    EXPECT_TRUE(QString::fromStdString(t.text("sog_note")).contains(QLatin1String(verdict))) << tag;
    EXPECT_FALSE(t.date("nas_data").empty());
  }
  // An unknown ear tag is not an error for the service: it answers a readable table without rows.
  EXPECT_EQ(table(QStringLiteral("Ritorna_Dati_Animale"),
                  {{"matricola", "IT000000000000"}, {"doc_tipo", "1"}, {"doc_nume", ""}, {"riservato", ""}})
                .record_count(),
            0u);
}

// Each switch is set just before one call. The calls that follow are not reset in any way, so a
// switch that stayed on would spoil the next check.
TEST_F(SimTest, FailureSwitchesAffectOneCallOnly) {
  start(Style::Document);
  const Args args = login("VR00123", "VR01001", "macello01", "1");

  sim_->fail_next(Failure::SoapFault);
  Reply fault = call(QStringLiteral("Autenticazione"), args);
  EXPECT_EQ(fault.status, 500);
  // The fault blames the server side; a request the service cannot accept is answered with
  // soap:Client instead, as a later test shows.
  EXPECT_EQ(element_text(fault.body, QStringLiteral("faultcode")), QStringLiteral("soap:Server"));
  EXPECT_FALSE(element_text(fault.body, QStringLiteral("faultstring")).isEmpty());
  EXPECT_FALSE(element_text(fault.body, QStringLiteral("detail")).isEmpty());

  sim_->fail_next(Failure::Http500);
  Reply http = call(QStringLiteral("Autenticazione"), args);
  EXPECT_EQ(http.status, 500);
  // No envelope at all: the client gets a plain HTTP error that it cannot read as a fault.
  EXPECT_FALSE(http.body.contains(QStringLiteral("Envelope")));

  sim_->fail_next(Failure::MalformedXml);
  Reply bad = call(QStringLiteral("Autenticazione"), args);
  // The damage is inside the table text. The HTTP status and the envelope are in order, so a
  // client notices it only when it reads the table.
  EXPECT_EQ(bad.status, 200);
  EXPECT_FALSE(bad.result.isEmpty());
  EXPECT_FALSE(soap::read_first_table(bad.result).ok());

  sim_->set_slow_ms(700);
  sim_->fail_next(Failure::Slow);
  const auto t0 = std::chrono::steady_clock::now();
  Reply slow = call(QStringLiteral("Autenticazione"), args);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
  // The delay is set to 700 ms; the 50 ms of slack allow for coarse timers. There is no upper
  // limit, because a busy machine may take longer.
  EXPECT_GE(ms, 650);
  EXPECT_EQ(slow.status, 200);
  EXPECT_TRUE(soap::read_first_table(slow.result).ok());

  // A client whose time-out is shorter gives up on a slow answer.
  sim_->fail_next(Failure::Slow);
  // The second argument is in microseconds: 200 ms, well below the 700 ms that the slow answer
  // takes.
  client_->set_read_timeout(0, 200 * 1000);
  EXPECT_EQ(call(QStringLiteral("Autenticazione"), args).status, 0);
  // Restored before the next call, which would otherwise run under the short limit too.
  client_->set_read_timeout(kPatient, 0);

  // Every failed call was recorded, and the next call is normal again.
  EXPECT_EQ(sim_->calls().size(), 5u);
  EXPECT_EQ(field(QStringLiteral("Autenticazione"), args, "ok"), QStringLiteral("1"));
}

TEST_F(SimTest, RefusesRequestsThatAreNotPlainSoap) {
  start(Style::Rpc);
  // Posted as raw text, because envelope() cannot write a document type. The entity in it points
  // to a local file.
  const std::string with_dtd =
      "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
      "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
      "<ns:Autenticazione xmlns:ns=\"urn:DocVarn\"><macello>&e;</macello></ns:Autenticazione>"
      "</soap:Body></soap:Envelope>";
  auto res = client_->Post("/DocVarn", with_dtd, "text/xml");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 500);
  // The request itself is at fault here, so the code is soap:Client.
  EXPECT_EQ(element_text(QString::fromStdString(res->body), QStringLiteral("faultcode")), QStringLiteral("soap:Client"));
  // The usual first entry of that file begins with this text; its absence shows that the file's
  // contents were not copied into the answer.
  EXPECT_FALSE(QString::fromStdString(res->body).contains(QStringLiteral("root:")));

  // The name resembles real operations but is not one of them; the fault has to repeat it so that
  // a caller can see what was asked for.
  Reply unknown = call(QStringLiteral("Ritorna_Documenti"), {});
  EXPECT_EQ(unknown.status, 500);
  EXPECT_TRUE(element_text(unknown.body, QStringLiteral("faultstring")).contains(QStringLiteral("Ritorna_Documenti")));
}

// docma_web in the layout that the save sends.
xbase::Table docma_web() {
  // The layout is written out by hand here, so the test does not lean on the code that builds the
  // table for the program.
  xbase::Structure s;
  auto c = [&s](const char* n, int w) { s.push_back({n, 'C', w, 0}); };
  auto n = [&s](const char* f, int w) { s.push_back({f, 'N', w, 0}); };
  auto d = [&s](const char* f) { s.push_back({f, 'D', 8, 0}); };
  for (const char* f : {"cons_r1", "cons_r2", "cons_r3", "cons_r4", "ente_r1", "ente_r2"}) c(f, 27);
  c("lotto_n", 10); c("doc_nume", 10); c("doc_tipo", 1); c("doc_matr", 14); d("doc_data");
  c("sog_razz", 50); c("sog_sess", 10); d("nas_data"); c("pro_prov", 2); c("pro_codi", 5);
  c("pro_ragi", 50); c("pro_ragic", 15); c("pro_indic", 27); c("pro_sigl", 2); c("nas_prov", 2);
  c("nas_codi", 5); c("nas_ragi", 50); c("nas_sigl", 2); c("int_prov", 2); c("int_codi", 5);
  c("lab_intp", 2); c("lab_intc", 5); c("tra_prov", 2); c("tra_codi", 5); c("con_prov", 2);
  c("con_codi", 5); c("con_nome", 50); d("mat_data"); c("mat_prov", 2); c("mat_codi", 5);
  c("mat_ragi", 50); c("mat_bcee", 10); c("mat_nume", 10); c("lab_prov", 2); c("lab_codi", 5);
  c("lab_ragi", 50); c("lab_bcee", 10); c("lab_resp", 20); c("des_part", 20); c("des_prov", 2);
  c("des_codi", 5); c("des_ragi", 50); n("des_peso", 3); n("des_resa", 3); c("des_chip", 8);
  c("des_tipo", 1); n("decla", 1); c("doc_tani", 1); c("doc_seur", 1); c("doc_ingr", 1);
  // The memo field takes 4 bytes in the record; its text is kept apart from it.
  n("doc_peso", 4); s.push_back({"doc_note", 'M', 4, 0}); c("stampa", 1); c("chip", 1);
  n("cod_uten", 1); c("data_ins", 13); c("data_mod", 13); c("utente", 10); c("validi", 1);
  // A quick guard against a field lost while editing the long list above.
  EXPECT_EQ(s.size(), 65u);
  return xbase::Table::in_memory("docma_web", s);
}

// Adds one row for one part of a document. The document's own data are the same in every row and
// only the number and the des_ fields vary, so two calls with the same number make one document
// with two parts. Fields not named stay blank.
void add_part(xbase::Table& t, const char* number, const char* part, const char* prov, const char* codi, int peso) {
  ASSERT_TRUE(t.append({{"doc_nume", std::string(number)}, {"doc_tipo", std::string("1")},
                        {"doc_matr", std::string("IT054990000101")}, {"doc_data", xbase::Date{2026, 3, 16}},
                        {"sog_razz", std::string("Razza: Chianina")}, {"con_prov", std::string("VR")},
                        {"con_codi", std::string("01001")}, {"con_nome", std::string("ROSSI MARIO")},
                        {"mat_data", xbase::Date{2026, 3, 15}}, {"mat_prov", std::string("VR")},
                        {"mat_codi", std::string("00123")}, {"mat_nume", std::string("77")},
                        {"des_part", std::string(part)}, {"des_prov", std::string(prov)},
                        {"des_codi", std::string(codi)}, {"des_peso", double(peso)},
                        {"des_resa", 80.0}, {"doc_tani", std::string("A")}, {"doc_peso", 320.0},
                        {"validi", std::string("1")}})
                  .ok());
}

TEST_F(SimTest, SavedDocumentIsNumberedPrintedOnceAndCompleted) {
  start(Style::Rpc);
  // The rows below ask for number 58. Forcing 60 shows that the service gives the number itself
  // and that a client must take it from the answer.
  sim_->state().forced_next_number = 60;
  xbase::Table rows = docma_web();
  add_part(rows, "        58", "MS", "VR", "10001", 140);
  add_part(rows, "        58", "MD", "AR", "10003", 138);
  // The table travels as XML text inside one parameter. Mode "1" stores a new document, mode "2"
  // adds parts to one already stored.
  xbase::Table risp = table(QStringLiteral("Memorizza_b"), {{"tabella", soap::write_table(rows).value()}, {"modo", "1"}});
  EXPECT_EQ(risp.name(), "risp");
  EXPECT_TRUE(QString::fromStdString(risp.text("messaggio")).startsWith(QStringLiteral("OK")));
  EXPECT_EQ(QString::fromStdString(risp.text("doc_nume")).trimmed(), QStringLiteral("60"));

  {
    // The server works on the same state in its own threads, so it is read under the lock, in a
    // block of its own that frees the lock before the next call needs it.
    std::lock_guard<std::mutex> lock(sim_->state().mutex);
    const docvarn::Document* d = sim_->state().find_document("1", 60);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->part("MS")->peso, 140);
    EXPECT_EQ(d->part("MD")->prov + d->part("MD")->codi, QStringLiteral("AR10003"));
    // The slaughterhouse's counter follows the number given, not the one sent.
    EXPECT_EQ(sim_->state().find_slaughterhouse("VR00123")->last_doc_number, 60);
  }
  // The same animal cannot be saved twice.
  EXPECT_FALSE(field(QStringLiteral("Memorizza_b"), {{"tabella", soap::write_table(rows).value()}, {"modo", "1"}}, "messaggio")
                   .startsWith(QStringLiteral("OK")));

  // The same form as elsewhere: type "1", then the number right-aligned in 10.
  const Args key = {{"documento", "1        60"}, {"stampa", "1"}};
  // The answer is the codes of the printable parts run together: MS and MD. Asking also marks them
  // as printed, so the same call right after it gives nothing.
  EXPECT_EQ(field(QStringLiteral("Stampe"), key, "esito"), QStringLiteral("MSMD"));
  EXPECT_EQ(field(QStringLiteral("Stampe"), key, "esito"), QString());  // printed now

  // Completion: a new part is printable; its load title makes it unprintable again.
  xbase::Table more = docma_web();
  // The completion has to use the number given by the service, 60, and carries just the new part.
  add_part(more, "        60", "PD", "VR", "10001", 60);
  EXPECT_TRUE(field(QStringLiteral("Memorizza_b"), {{"tabella", soap::write_table(more).value()}, {"modo", "2"}}, "messaggio")
                  .startsWith(QStringLiteral("OK")));
  // With the marking switched off, asking for PD does not use it up. So when it is gone from the
  // last of these calls, the load title is the reason and not an earlier print.
  sim_->state().stampe_marks_printed = false;
  EXPECT_EQ(field(QStringLiteral("Stampe"), key, "esito"), QStringLiteral("PD"));
  const Args title = {{"doc_tipo", "1"}, {"doc_nume", "60"}, {"parte", "PD"}, {"carico", "PDF"}};
  EXPECT_EQ(field(QStringLiteral("Registra"), title, "messaggio"), QStringLiteral("OK"));
  EXPECT_EQ(field(QStringLiteral("Stampe"), key, "esito"), QString());
  // A part already stored cannot be sent again.
  EXPECT_FALSE(field(QStringLiteral("Memorizza_b"), {{"tabella", soap::write_table(more).value()}, {"modo", "2"}}, "messaggio")
                   .startsWith(QStringLiteral("OK")));

  // The controller's document list carries the stored parts and the load title.
  xbase::Table docs = table(QStringLiteral("Ritorna_Domumenti_Incompleti_b"),
                            {{"controllore", "VR01001"}, {"modo", "1"}, {"numero", "60"}, {"macello", "VR00123"}});
  EXPECT_EQ(docs.name(), "documenti");
  EXPECT_EQ(docs.structure().size(), 73u);
  EXPECT_EQ(docs.text("doc_nume"), "        60");
  // The title registered above takes the place of the chip number, which was sent blank.
  EXPECT_EQ(QString::fromStdString(docs.text("pd_chip")).trimmed(), QStringLiteral("PDF"));
  // The part from the first save is still there after the completion.
  EXPECT_EQ(docs.number("ms_peso"), 140);
}

TEST_F(SimTest, LotsAndProcessingsKeepTheirRules) {
  start(Style::Document);
  const Args lot = {{"prov", "PG"}, {"codi", "20001"}, {"lotto", "52VARN"}, {"doc_tipo", "1"}, {"doc_nume", "52"},
                    {"peso", "120"}, {"tipo_detentore", "2"}, {"lab_prov", ""}, {"lab_codi", ""}};
  EXPECT_EQ(field(QStringLiteral("Registra_lotti"), lot, "ok"), QStringLiteral("1"));
  // The same lot cannot be registered twice; the refusal comes as "0" in the answer and not as a
  // fault.
  EXPECT_EQ(field(QStringLiteral("Registra_lotti"), lot, "ok"), QStringLiteral("0"));

  // Two processings of the new lot: the second weighs more than what is left.
  xbase::Table lavor = xbase::Table::in_memory("lavor", [] {
    xbase::Structure s;
    // One width for all the texts keeps this table short; the lot numbers, right-aligned in 10,
    // just fit.
    for (const char* f : {"lab_prov", "lab_codi", "lotto_ing", "lotto_out", "n_prog", "mac_prov", "mac_codi", "stampa"})
      s.push_back({f, 'C', 10, 0});
    s.push_back({"peso_cer", 'N', 7, 0});
    return s;
  }());
  // The lot weighs 120. The first processing takes 80 and leaves 40, so the second, with 50, must
  // be refused.
  for (auto [n, peso] : {std::pair{"1", 80.0}, std::pair{"2", 50.0}})
    ASSERT_TRUE(lavor.append({{"lab_prov", std::string("PG")}, {"lab_codi", std::string("20001")},
                              {"lotto_ing", std::string("    52VARN")}, {"lotto_out", std::string("52.1.") + n},
                              {"n_prog", std::string(n)}, {"mac_prov", std::string("VR")},
                              {"mac_codi", std::string("10001")}, {"peso_cer", peso}})
                    .ok());
  xbase::Table ok1 = table(QStringLiteral("Registra_lavorazioni"),
                           {{"tabella", soap::write_table(lavor).value()}, {"modo", "1"}, {"riga", ""}, {"tipo_detentore", "2"}});
  // The answer has one row for each row sent, in the same order, so one can be accepted and the
  // other refused within a single call.
  EXPECT_EQ(ok1.text("ok"), "1");
  ok1.skip();
  EXPECT_EQ(ok1.text("ok"), "0");

  // Mode 2 names the row by number or by a 10-character text; a mark is accepted once.
  lavor.go_top();
  // A replacement changes the row the table stands on, which is why it is moved to the first row
  // before this.
  ASSERT_TRUE(lavor.replace("stampa", std::string("1")).ok());
  // The whole table is sent again, and this argument says which of its rows is meant, here the
  // first.
  const Args mark = {{"tabella", soap::write_table(lavor).value()}, {"modo", "2"}, {"riga", "         1"}, {"tipo_detentore", "2"}};
  EXPECT_EQ(field(QStringLiteral("Registra_lavorazioni"), mark, "ok"), QStringLiteral("1"));
  // The second attempt finds the mark already set, and the answer is a refusal again.
  EXPECT_EQ(field(QStringLiteral("Registra_lavorazioni"), mark, "ok"), QStringLiteral("0"));

  xbase::Table lots = table(QStringLiteral("Ritorna_lotti"), {{"detentore", "PG20001"}, {"modo", "1"}, {"numero", "52"},
                                                              {"riservato", ""}, {"matricola", ""}, {"tipo_detentore", "2"}});
  EXPECT_EQ(QString::fromStdString(lots.text("lotto_n")).trimmed(), QStringLiteral("52VARN"));
  // 120 less the accepted 80; the refused 50 took nothing from the lot.
  EXPECT_EQ(lots.number("res_peso"), 40);
  xbase::Table done = table(QStringLiteral("Ritorna_lavorazioni"),
                            {{"detentore", "PG20001"}, {"lotto", "52VARN"}, {"tipo_detentore", "2"}});
  // Just the accepted processing was stored, and it now carries the mark set through mode 2.
  EXPECT_EQ(done.record_count(), 1u);
  EXPECT_EQ(done.text("stampa"), "1");
}

TEST_F(SimTest, ServesLargeRegisters) {
  start(Style::Rpc);
  // The 50000 entries are spread over the four registers, so the test adds up their rows and does
  // not expect a count from each.
  docvarn::fill_registers(sim_->state(), 50000);
  using Clock = std::chrono::steady_clock;
  auto ms_since = [](Clock::time_point t) {
    return static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
  };
  // Serving and reading back are timed apart, so a slow run shows which of the two is to blame.
  long long served_ms = 0, read_ms = 0;
  uint32_t rows = 0;
  for (const char* op : {"Ritorna_Macellerie_b", "Ritorna_Sezionamenti_b", "Ritorna_Intermediari", "Ritorna_Ristoranti"}) {
    auto t0 = Clock::now();
    const Reply r = call(QLatin1String(op), {{"tipo", "3"}});
    served_ms += ms_since(t0);
    t0 = Clock::now();
    auto t = soap::read_first_table(r.result);
    read_ms += ms_since(t0);
    ASSERT_TRUE(t.ok()) << op;
    rows += t->record_count();
  }
  EXPECT_EQ(rows, 50000u);
  // The times are reported and not checked, since they depend on the machine; the test fails on
  // missing rows or an unreadable table.
  RecordProperty("served_ms", static_cast<int>(served_ms));
  std::printf("four registers, 50000 rows: served in %lld ms, read back in %lld ms\n", served_ms, read_ms);
}


// Answers go out as they are, whatever compression the client offers (Qt offers br
// unless told otherwise): on loopback compressing costs seconds on a large list and buys
// nothing. Each body is as long as its Content-Length says.
TEST_F(SimTest, AnswersAreNeverCompressed) {
  start(Style::Document);
  docvarn::fill_documents(sim_->state(), 300);
  // The client would otherwise unpack a compressed body by itself, and the checks on length and
  // first characters would not see what was sent.
  client_->set_decompress(false);
  const std::string list = envelope(Style::Document, QStringLiteral("Ritorna_Domumenti_Incompleti_b"),
                                    {{"controllore", "VR01001"}, {"modo", "3"}, {"numero", ""}, {"macello", "VR00123"}})
                               .toStdString();
  // From several encodings at once to an empty offer, so no single choice can switch compression
  // on unnoticed.
  for (const char* offered : {"gzip, deflate, br", "br", "gzip", "identity", ""}) {
    const httplib::Headers headers = {{"Accept-Encoding", offered}};
    // The WSDL and the operation's answer are requested by different methods, so both are tried
    // with each offer.
    for (bool wsdl : {false, true}) {
      auto res = wsdl ? client_->Get("/DocVarn.wsdl", headers)
                      : client_->Post("/DocVarn", headers, list, "text/xml; charset=utf-8");
      ASSERT_TRUE(res) << offered;
      EXPECT_EQ(res->status, 200) << offered;
      EXPECT_FALSE(res->has_header("Content-Encoding")) << offered << ": " << res->get_header_value("Content-Encoding");
      // A length that did not match would leave a client waiting for bytes or cutting the answer
      // short.
      EXPECT_EQ(res->get_header_value("Content-Length"), std::to_string(res->body.size())) << offered;
      // The body starts with the XML declaration in plain text, which a compressed one would not.
      EXPECT_EQ(res->body.rfind("<?xml", 0), 0u) << offered;
      if (!wsdl) {
        auto t = soap::read_first_table(element_text(QString::fromStdString(res->body),
                                                     QStringLiteral("Ritorna_Domumenti_Incompleti_bResult")));
        ASSERT_TRUE(t.ok()) << offered;
        // At least, because the simulator may hold open documents of its own besides the 300 added
        // here.
        EXPECT_GE(t->record_count(), 300u);
      }
    }
  }
}

}  // namespace
