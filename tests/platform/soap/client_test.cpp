// The SOAP client against the project's simulated service over loopback, in both binding
// styles, and against small hand-made servers for descriptions the simulator never serves.

#include "platform/soap/client.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QTcpServer>
#include <atomic>

#include "../../support/loopback_server.h"
#include "../../support/qt_core_app.h"
#include "docvarn-sim/envelope.h"
#include "docvarn-sim/simulator.h"
#include "platform/soap/table_xml.h"

// gtest finds PrintTo through the namespace of the argument's type. QString is in the global one,
// so this has to stay outside the unnamed namespace below; failed comparisons then show readable
// text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The initialiser is there for its effect: it runs during static initialisation, so the
// registration is done before any test starts.
const bool qt_env = testsupport::register_qt_core_app("soap_tests");

// Sent as an argument in the failure tests, then searched for in the error text, where it must not
// appear.
const char* kPassword = "Segreta!42";

// Each test runs once per binding style, with its own simulator and a client already bound to it.
// A failed ASSERT in SetUp makes gtest skip the test body, so the bodies may use client_ without
// checking it.
class ClientTest : public ::testing::TestWithParam<docvarn::Style> {
 protected:
  void SetUp() override {
    sim_ = std::make_unique<docvarn::Simulator>(GetParam());
    // Port 0 leaves the choice of port to the system, so the address can be asked for only after
    // the start.
    ASSERT_TRUE(sim_->start(0));
    settings_.wsdl_url = sim_->wsdl_url();
    auto c = soap::Client::bind(settings_);
    ASSERT_TRUE(c.ok()) << c.failure().user_text().toStdString();
    client_ = std::move(c.value());
    // Cleared after binding, so that the list holds only what the test itself sends;
    // CallerMistakesAreFailuresNotCalls relies on it being empty.
    sim_->clear_calls();
  }
  // Gives an empty list when nothing was called, so value(0) on the result yields an empty string
  // and the comparison fails cleanly.
  QStringList last_arguments() const {
    const auto calls = sim_->calls();
    return calls.empty() ? QStringList{} : calls.back().arguments;
  }

  // Members are destroyed in reverse order, so the client goes before the simulator it talks to.
  std::unique_ptr<docvarn::Simulator> sim_;
  soap::Settings settings_;
  std::unique_ptr<soap::Client> client_;
};

TEST_P(ClientTest, BindsToThePublishedDescription) {
  const soap::ServiceDescription& d = client_->description();
  EXPECT_EQ(d.operations.size(), 20u);
  EXPECT_EQ(d.endpoint.port(), sim_->port());
  const soap::OperationInfo* op = d.find(QStringLiteral("stampe"));
  ASSERT_NE(op, nullptr) << "letter case of the name is not significant";
  EXPECT_EQ(op->name, QStringLiteral("Stampe"));
  // The style is read from the description; nothing in the settings tells the client which one the
  // simulator speaks.
  EXPECT_EQ(op->style, GetParam() == docvarn::Style::Rpc ? soap::BindingStyle::Rpc
                                                        : soap::BindingStyle::Document);
  ASSERT_EQ(op->inputs.size(), 2u);
  // The declared type decides how an argument is converted: as this one is an int, the tests below
  // can pass it " 1 " and have "1" arrive, or pass "uno" and be refused.
  EXPECT_EQ(op->inputs[1].type, QStringLiteral("int"));
  EXPECT_FALSE(op->soap_action.isEmpty());
}

// Each argument reaches the service in the form its parameter declares: texts exactly,
// blanks and accents included; numbers as decimal text to a string parameter; a text
// holding a whole number to an integer parameter.
TEST_P(ClientTest, ArgumentsReachTheServiceAsDeclared) {
  struct Case {
    const char* operation;
    std::vector<soap::Argument> arguments;
    QStringList received;
  };
  // The run of blanks inside the key must arrive at its full length.
  const QString key = QStringLiteral("1        42");
  // The pairs to compare are " 1 ", trimmed to "1" for the integer parameter of Stampe, and "
  // 3", which keeps its blanks for a text parameter. The double 2.0 arrives as "2" without
  // decimals, 312.6 is rounded to "313", and a null QString arrives as empty text, still holding
  // its place in the list.
  const std::vector<Case> cases = {
      {"Stampe", {key, qint64(1)}, {key, "1"}},
      {"Stampe", {key, QStringLiteral(" 1 ")}, {key, "1"}},
      {"Registra",
       {QStringLiteral("1"), QStringLiteral("42"), QStringLiteral("MS"), QStringLiteral("PDF")},
       {"1", "42", "MS", "PDF"}},
      {"Autenticazione",
       {QString(), QStringLiteral("PR00012"), QStringLiteral(" pàss€ "), QStringLiteral("2")},
       {"", "PR00012", " pàss€ ", "2"}},
      {"Registra_lavorazioni",
       {QStringLiteral("<x/>"), QStringLiteral("2"), qint64(3), qint64(2)},
       {"<x/>", "2", "3", "2"}},
      {"Registra_lavorazioni",
       {QStringLiteral("<x/>"), QStringLiteral("2"), QStringLiteral("         3"), 2.0},
       {"<x/>", "2", "         3", "2"}},
      {"Registra_lotti",
       {QStringLiteral("MI"), QStringLiteral("00012"), QStringLiteral("42VARN"), QStringLiteral("1"),
        QStringLiteral("42"), 312.6, QStringLiteral("2"), QString(), QString()},
       {"MI", "00012", "42VARN", "1", "42", "313", "2", "", ""}},
  };
  for (const auto& c : cases) {
    auto r = client_->call(QString::fromLatin1(c.operation), c.arguments);
    EXPECT_TRUE(r.ok()) << c.operation << ": " << r.failure().user_text().toStdString();
    const auto calls = sim_->calls();
    // Fatal, since back() on an empty list is undefined.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().operation, QString::fromLatin1(c.operation));
    EXPECT_EQ(calls.back().arguments, c.received) << c.operation;
  }
}

TEST_P(ClientTest, TableArgumentAndAnswerTravelIntact) {
  // A table document as an argument: markup, accents and a carriage return survive the
  // envelope's escaping.
  const QString xml = QStringLiteral("<a>perché &amp; più\r\n<b/></a>");
  // The document travels as text inside the envelope, so its own &amp; has to be escaped once
  // more. An XML parser turns a bare CR LF into LF, so the carriage return arrives only if it is
  // sent as a character reference.
  auto r = client_->call(QStringLiteral("Registra_lavorazioni"),
                         {xml, QStringLiteral("1"), QString(), qint64(2)});
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(last_arguments().value(0), xml);

  // call_table goes one step further than call and reads the answer as a table, whose name and
  // fields come from the returned document.
  auto t = client_->call_table(QStringLiteral("Ritorna_Macellerie_b"), {QStringLiteral("3")});
  ASSERT_TRUE(t.ok()) << t.failure().user_text().toStdString();
  EXPECT_EQ(t->name(), "macel_lista");
  EXPECT_GT(t->record_count(), 0u);
  EXPECT_TRUE(t->has_field("mac_ragi"));
}

// One row of the failure table: what the simulator is told to do wrong, the call that meets it,
// and what the client must report.
struct FailureCase {
  const char* name;
  docvarn::Failure failure;
  const char* operation;
  soap::Effect effect;  // as the caller declares the call
  int number;
  QString user_text;  // %1 stands for the port
  // True for a storing call that ended in HTTP 500, an unreadable answer or a timeout: it may have
  // been carried out. A SOAP fault leaves it false even then, as the service itself has answered
  // that the call failed. For calls that only read it stays false.
  bool outcome_unknown;
};

// Lets gtest print a parameter by its name instead of its raw bytes; it shares the namespace of
// FailureCase so that lookup finds it.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// Crosses two styles with eight failures, which makes sixteen tests.
class ClientFailureTest : public ::testing::TestWithParam<std::tuple<docvarn::Style, FailureCase>> {};

TEST_P(ClientFailureTest, EachKindHasItsNumberAndExactText) {
  const auto& [style, c] = GetParam();
  docvarn::Simulator sim(style);
  ASSERT_TRUE(sim.start(0));
  soap::Settings s;
  s.wsdl_url = sim.wsdl_url();
  // A slow answer comes only when the simulator stops; every other exchange has all the
  // time it needs, however busy the machine.
  s.timeout_ms = c.failure == docvarn::Failure::Slow ? 2000 : 0;
  // Ten minutes, far beyond the two-second limit, so the client's clock runs out first.
  sim.set_slow_ms(600'000);
  // Binding with the short limit could time out on a loaded machine and fail for the wrong reason.
  // The description is therefore read with no limit and handed to a second client that has the
  // limit under test.
  soap::Settings patient = s;
  patient.timeout_ms = 0;
  auto bound = soap::Client::bind(patient);  // the description, read without a clock
  ASSERT_TRUE(bound.ok());
  auto client = std::make_unique<soap::Client>(s, bound.value()->description());
  // Set after binding, or reading the description could use up the one failure asked for.
  sim.fail_next(c.failure);
  const QString op = QString::fromLatin1(c.operation);
  // Number and types must suit the operation; otherwise the client refuses the call with failure 8
  // before the simulator can fail it.
  std::vector<soap::Argument> args;
  if (op == u"Autenticazione")
    args = {QString(), QStringLiteral("PR00012"), QString::fromLatin1(kPassword), QStringLiteral("2")};
  else if (op == u"Registra")
    args = {QStringLiteral("1"), QStringLiteral("42"), QStringLiteral("MS"), QStringLiteral("PDF")};
  else
    args = {QStringLiteral("3")};
  // The malformed answer is faulty in the table document inside it, so the call has to be one that
  // reads a table.
  auto r = client->call_table(op, args, c.effect);
  ASSERT_FALSE(r.ok());
  const soap::Failure& f = r.failure();
  EXPECT_EQ(f.number, c.number);
  // QString::arg warns when the text has no place marker, so the port is filled in only where %1
  // occurs.
  EXPECT_EQ(f.user_text(), c.user_text.contains(u"%1") ? c.user_text.arg(sim.port()) : c.user_text);
  EXPECT_EQ(f.outcome_unknown, c.outcome_unknown);
  EXPECT_FALSE(f.user_text().contains(QString::fromLatin1(kPassword)));
  if (c.failure == docvarn::Failure::SoapFault) {
    EXPECT_EQ(f.fault_code, QStringLiteral("soap:Server"));
  }
  // The client goes on working after a failure.
  auto again = client->call_table(QStringLiteral("Ritorna_Ristoranti"), {QStringLiteral("3")});
  EXPECT_TRUE(again.ok()) << again.failure().user_text().toStdString();
}

using soap::Effect;

// Each failure comes twice, for a call that reads and for one that stores. Number and cause stay
// the same, while the storing call's text may add that its outcome is unknown: HTTP 500 gains "non
// si sa se Registra sia stata eseguita", the fault gains nothing. The row and column in the
// malformed cases are the XML reader's and depend on the exact document the simulator sends.
const FailureCase kFailures[] = {
    {"SoapFault", docvarn::Failure::SoapFault, "Autenticazione", Effect::Reads, 4,
     "Error: 4 - Errore interno del servizio\nServizio momentaneamente non disponibile "
     "(Autenticazione)",
     false},
    {"SoapFaultOfAStoringCall", docvarn::Failure::SoapFault, "Registra", Effect::Stores, 4,
     "Error: 4 - Errore interno del servizio\nServizio momentaneamente non disponibile "
     "(Registra)",
     false},
    {"Http500", docvarn::Failure::Http500, "Autenticazione", Effect::Reads, 3,
     "Error: 3 - il servizio ha risposto con lo stato HTTP 500 Internal Server Error", false},
    {"Http500OfAStoringCall", docvarn::Failure::Http500, "Registra", Effect::Stores, 3,
     "Error: 3 - il servizio ha risposto con lo stato HTTP 500 Internal Server Error; non si sa "
     "se Registra sia stata eseguita",
     true},
    {"Malformed", docvarn::Failure::MalformedXml, "Ritorna_Macellerie_b", Effect::Reads, 5,
     "Error: 5 - risposta del servizio non leggibile (Ritorna_Macellerie_b): il documento della "
     "tabella non è XML valido: Premature end of document. (riga 1, colonna 83)",
     false},
    {"MalformedAnswerOfAStoringCall", docvarn::Failure::MalformedXml, "Registra", Effect::Stores, 5,
     "Error: 5 - risposta del servizio non leggibile (Registra): il documento della tabella non "
     "è XML valido: Premature end of document. (riga 1, colonna 83); non si sa se Registra sia "
     "stata eseguita",
     true},
    {"TimeOut", docvarn::Failure::Slow, "Autenticazione", Effect::Reads, 2,
     "Error: 2 - nessuna risposta da 127.0.0.1:%1 entro 2 secondi", false},
    {"TimeOutOfAStoringCall", docvarn::Failure::Slow, "Registra", Effect::Stores, 2,
     "Error: 2 - nessuna risposta da 127.0.0.1:%1 entro 2 secondi: non si sa se Registra sia "
     "stata eseguita; verificare prima di ripetere l'operazione",
     true},
};

INSTANTIATE_TEST_SUITE_P(
    Kinds, ClientFailureTest,
    ::testing::Combine(::testing::Values(docvarn::Style::Rpc, docvarn::Style::Document),
                       ::testing::ValuesIn(kFailures)),
    [](const auto& info) {
      // Gives names such as RpcTimeOut. gtest accepts letters, digits and underscores here and
      // needs each name to be unique, which also binds the names in kFailures.
      return std::string(std::get<0>(info.param) == docvarn::Style::Rpc ? "Rpc" : "Document") +
             std::get<1>(info.param).name;
    });

// The client checks a call against the description before sending it: first that the operation
// exists (6), then the number of arguments and their types (both 8).
TEST_P(ClientTest, CallerMistakesAreFailuresNotCalls) {
  auto unknown = client_->call(QStringLiteral("Ritorna_Tutto"), {});
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.failure().user_text(),
            QStringLiteral("Error: 6 - il servizio non offre l'operazione Ritorna_Tutto"));
  auto count = client_->call(QStringLiteral("Stampe"), {QStringLiteral("1")});
  ASSERT_FALSE(count.ok());
  EXPECT_EQ(count.failure().user_text(),
            QStringLiteral("Error: 8 - l'operazione Stampe richiede 2 argomenti, non 1"));
  // Positions in the message count from 1, so the second argument is "argomento 2", followed by
  // the parameter's name from the description.
  auto type = client_->call(QStringLiteral("Stampe"), {QStringLiteral("1"), QStringLiteral("uno")});
  ASSERT_FALSE(type.ok());
  EXPECT_EQ(type.failure().user_text(),
            QStringLiteral("Error: 8 - l'argomento 2 (stampa) dell'operazione Stampe: un argomento "
                           "non è un numero intero"));
  // None of the three calls reached the service; SetUp had emptied this list.
  EXPECT_TRUE(sim_->calls().empty());
}

INSTANTIATE_TEST_SUITE_P(Styles, ClientTest,
                         ::testing::Values(docvarn::Style::Rpc, docvarn::Style::Document),
                         [](const auto& info) {
                           return info.param == docvarn::Style::Rpc ? "Rpc" : "Document";
                         });

// Gets a port on which nothing listens: the system picks a free one for a moment's listening, and
// closing releases it.
int closed_port() {
  QTcpServer s;
  s.listen(QHostAddress::LocalHost, 0);
  const int port = s.serverPort();
  s.close();
  return port;
}

// Covers both moments at which the service can be absent: while the description is being read, and
// after binding has succeeded.
TEST(ClientConnection, RefusedConnectionAndLostService) {
  soap::Settings s;
  const int port = closed_port();
  s.wsdl_url = QStringLiteral("http://127.0.0.1:%1/DocVarn.wsdl").arg(port);
  auto c = soap::Client::bind(s);
  ASSERT_FALSE(c.ok());
  EXPECT_EQ(c.failure().user_text(),
            QStringLiteral("Error: 1 - impossibile connettersi a 127.0.0.1:%1: connessione rifiutata")
                .arg(port));

  docvarn::Simulator sim;
  ASSERT_TRUE(sim.start(0));
  s.wsdl_url = sim.wsdl_url();
  auto bound = soap::Client::bind(s);
  ASSERT_TRUE(bound.ok());
  // The bound client already holds the description, so it sends the call straight to the endpoint
  // and finds nobody there.
  sim.stop();
  auto r = bound.value()->call(QStringLiteral("Ritorna_Ristoranti"), {QStringLiteral("3")});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.failure().number, soap::kNoConnection) << r.failure().user_text().toStdString();
}

// A small server for descriptions the simulator does not publish.
using FakeService = testsupport::LoopbackServer;

// Each path serves one kind of bad description, and bind must name the exact cause. The missing
// path differs: no document arrives at all, so it is the HTTP failure 3 and not 6.
TEST(ClientDescription, UnreadableDescriptionsAreFailureSix) {
  FakeService fake;
  // The expected text blames the DTD itself, so the refusal does not depend on what the entity
  // would expand to.
  fake.server().Get("/dtd/DocVarn.wsdl", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
                    "<definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\">&e;</definitions>",
                    "text/xml");
  });
  // This page is well-formed XML, so it gets past the parser and is refused for its root element.
  fake.server().Get("/html/DocVarn.wsdl", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("<html><body>Benvenuto</body></html>", "text/html");
  });
  // The root element is right but empty, so the search for the service's port is what fails.
  fake.server().Get("/noport/DocVarn.wsdl", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("<definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\"/>", "text/xml");
  });
  fake.server().Get("/deep/DocVarn.wsdl", [](const httplib::Request&, httplib::Response& res) {
    std::string deep = "<definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\"><types>";
    // The tags are never closed either. Getting the message about 128 levels, and not one about an
    // unfinished document, shows that reading stops at the limit and does not go on to the end.
    for (int i = 0; i < 3'000'000; ++i) deep += "<a>";  // would exhaust the stack if followed
    res.set_content(deep, "text/xml");
  });
  struct Case {
    const char* path;
    QString text;
  };
  const std::vector<Case> cases = {
      {"/dtd/DocVarn.wsdl",
       "Error: 6 - descrizione del servizio non leggibile: la descrizione del servizio dichiara "
       "un DTD, non accettato"},
      {"/html/DocVarn.wsdl",
       "Error: 6 - descrizione del servizio non leggibile: il documento all'indirizzo del "
       "servizio non è una descrizione WSDL"},
      {"/deep/DocVarn.wsdl",
       "Error: 6 - descrizione del servizio non leggibile: la descrizione del servizio è "
       "annidata oltre 128 livelli"},
      {"/noport/DocVarn.wsdl",
       "Error: 6 - descrizione del servizio non leggibile: la descrizione del servizio non ha la "
       "porta DocVarnSoapPort del servizio DocVarn"},
      {"/missing/DocVarn.wsdl", "Error: 3 - la descrizione del servizio su 127.0.0.1:%1 non è "
                                "disponibile (stato HTTP 404 Not Found)"},
  };
  for (const auto& c : cases) {
    soap::Settings s;
    s.wsdl_url = fake.url(c.path);
    auto r = soap::Client::bind(s);
    ASSERT_FALSE(r.ok()) << c.path;
    const QString expected = c.text.contains(u"%1") ? c.text.arg(QUrl(s.wsdl_url).port()) : c.text;
    EXPECT_EQ(r.failure().user_text(), expected) << c.path;
  }
}

// A service answering a fault with HTTP 500, as SOAP 1.1 asks: a fault, not an HTTP error;
// and an answer whose envelope is refused because it declares a DTD.
TEST(ClientDescription, FaultWithStatus500AndEnvelopeWithDtd) {
  FakeService fake;
  docvarn::Simulator sim;  // borrow its description, then point it at the fake
  ASSERT_TRUE(sim.start(0));
  soap::Settings s;
  s.wsdl_url = sim.wsdl_url();
  auto bound = soap::Client::bind(s);
  ASSERT_TRUE(bound.ok());
  // Keeps the simulator's operations and parameters and changes only the address, so the client
  // builds a normal call that lands on the fake server.
  soap::ServiceDescription d = bound.value()->description();
  d.endpoint = QUrl(fake.url("/fault"));
  fake.server().Post("/fault", [](const httplib::Request&, httplib::Response& res) {
    // The Http500 cases above give failure 3 for this status; a fault in the body takes precedence
    // and gives 4.
    res.status = 500;
    res.set_content(
        "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
        "<soap:Fault><faultcode>soap:Client</faultcode><faultstring>Argomenti errati</faultstring>"
        "</soap:Fault></soap:Body></soap:Envelope>",
        "text/xml");
  });
  soap::Client client(s, d);
  auto r = client.call(QStringLiteral("Ritorna_Ristoranti"), {QStringLiteral("3")});
  ASSERT_FALSE(r.ok());
  // One line only: this fault has no detail element, whereas the simulator's faults show a second
  // line.
  EXPECT_EQ(r.failure().user_text(), QStringLiteral("Error: 4 - Argomenti errati"));
  EXPECT_EQ(r.failure().fault_code, QStringLiteral("soap:Client"));

  d.endpoint = QUrl(fake.url("/dtd"));
  fake.server().Post("/dtd", [](const httplib::Request&, httplib::Response& res) {
    // Sent with the normal status 200, so the refusal comes from reading the envelope and not from
    // the status.
    res.set_content("<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"b\">]><x>&a;</x>", "text/xml");
  });
  soap::Client client2(s, d);
  auto r2 = client2.call(QStringLiteral("Ritorna_Ristoranti"), {QStringLiteral("3")});
  ASSERT_FALSE(r2.ok());
  EXPECT_EQ(r2.failure().number, soap::kUnreadableAnswer);
}

// Calls are never redirected: a 3xx status is failure 3 with that status, whatever its
// body holds (here a good answer), and the request is not sent again elsewhere; it says
// nothing of a storing call's outcome: the service did not take the request.
TEST(ClientDescription, RedirectIsFailureThreeNeverItsBody) {
  FakeService fake;
  docvarn::Simulator sim;
  ASSERT_TRUE(sim.start(0));
  soap::Settings s;
  s.wsdl_url = sim.wsdl_url();
  auto bound = soap::Client::bind(s);
  ASSERT_TRUE(bound.ok());
  // A complete answer with one record goes out under each 3xx status, so a client that looked at
  // the body would report success and fail the test.
  xbase::Table answer = xbase::Table::in_memory("messaggio", {{"messaggio", 'C', 20, 0}});
  ASSERT_TRUE(answer.append({{"messaggio", std::string("OK")}}).ok());
  const std::string good =
      docvarn::answer_envelope(docvarn::Style::Rpc, QStringLiteral("Registra"),
                               soap::write_table(answer).value())
          .toStdString();
  // Atomic because the handlers run on the server's threads while the test reads the count.
  std::atomic<int> elsewhere = 0;
  const std::string target = fake.url("/elsewhere").toStdString();
  for (int status : {300, 301, 302, 303, 307, 308}) {
    // Everything is captured by value: the handlers run after this loop has ended, when status no
    // longer exists.
    fake.server().Post("/" + std::to_string(status),
                       [status, good, target](const httplib::Request&, httplib::Response& res) {
                         res.status = status;
                         // 300 goes without a Location, the others point to /elsewhere, so both
                         // forms of 3xx are covered.
                         if (status != 300) res.set_header("Location", target);
                         res.set_content(good, "text/xml; charset=utf-8");
                       });
  }
  auto count = [&elsewhere, good](const httplib::Request&, httplib::Response& res) {
    ++elsewhere;
    res.set_content(good, "text/xml; charset=utf-8");
  };
  // Both methods are counted, since a client following 303 changes the POST into a GET, while 307
  // and 308 keep the POST.
  fake.server().Post("/elsewhere", count);
  fake.server().Get("/elsewhere", count);
  const std::vector<std::pair<int, QString>> cases = {
      {300, "Multiple Choice"}, {301, "Moved Permanently"},  {302, "Found"},
      {303, "See Other"},        {307, "Temporary Redirect"}, {308, "Permanent Redirect"},
  };
  for (const auto& [status, reason] : cases) {
    soap::ServiceDescription d = bound.value()->description();
    d.endpoint = QUrl(fake.url(("/" + std::to_string(status)).c_str()));
    soap::Client client(s, d);
    auto r = client.call_table(QStringLiteral("Registra"),
                               {QStringLiteral("1"), QStringLiteral("42"), QStringLiteral("MS"),
                                QStringLiteral("PDF")},
                               soap::Effect::Stores);
    ASSERT_FALSE(r.ok()) << status;
    // Even for a storing call the text ends at the reason, without the warning that HTTP 500 adds
    // about an unknown outcome.
    EXPECT_EQ(r.failure().user_text(),
              QStringLiteral("Error: 3 - il servizio ha risposto con lo stato HTTP %1 %2")
                  .arg(status)
                  .arg(reason));
    EXPECT_FALSE(r.failure().outcome_unknown) << status;
  }
  EXPECT_EQ(elsewhere.load(), 0) << "a redirect was followed";
}

}  // namespace
