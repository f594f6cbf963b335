// Large answers through the real client over loopback: a list of 10,000 open documents
// (about 10 MB of table XML) arrives whole in both binding styles, and a body the server
// cuts short is a clear failure, never a partial table.

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <memory>
#include <chrono>
#include <cstdio>

#include "../../support/loopback_server.h"
#include "../../support/qt_core_app.h"
#include "docvarn-sim/envelope.h"
#include "docvarn-sim/simulator.h"
#include "docvarn-sim/state.h"
#include "platform/soap/client.h"

namespace {

const bool qt_env = testsupport::register_qt_core_app("soap_tests");

using Clock = std::chrono::steady_clock;
long long ms_since(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

constexpr int kDocuments = 10000;

class LargeAnswerTest : public ::testing::TestWithParam<docvarn::Style> {};

TEST_P(LargeAnswerTest, TenThousandDocumentsArriveWhole) {
  docvarn::Simulator sim(GetParam());
  const size_t before = [&] {
    size_t n = 0;
    for (const auto& d : sim.state().documents)
      if (d.active && d.con_prov + d.con_codi == u"VR01001" && d.mat_prov + d.mat_codi == u"VR00123") ++n;
    return n;
  }();
  docvarn::fill_documents(sim.state(), kDocuments);
  ASSERT_TRUE(sim.start(0));
  soap::Settings s;
  s.wsdl_url = sim.wsdl_url();
  auto bound = soap::Client::bind(s);
  ASSERT_TRUE(bound.ok()) << bound.failure().user_text().toStdString();
  soap::Client& client = *bound.value();

  const std::vector<soap::Argument> args = {QStringLiteral("VR01001"), QStringLiteral("3"), QString(),
                                            QStringLiteral("VR00123")};
  const auto t0 = Clock::now();
  auto text = client.call(QStringLiteral("Ritorna_Domumenti_Incompleti_b"), args);
  const long long call_ms = ms_since(t0);
  ASSERT_TRUE(text.ok()) << text.failure().user_text().toStdString();
  EXPECT_GT(text->size(), 8'000'000);

  const auto t1 = Clock::now();
  auto table = client.call_table(QStringLiteral("Ritorna_Domumenti_Incompleti_b"), args);
  const long long listed_ms = ms_since(t1);
  ASSERT_TRUE(table.ok()) << table.failure().user_text().toStdString();
  ASSERT_EQ(table->record_count(), before + kDocuments);
  // Every row whole and in number order: the last one is the highest number generated.
  table->go_bottom();
  const int last = sim.state().find_slaughterhouse(QStringLiteral("VR00123"))->last_doc_number;
  EXPECT_EQ(QString::fromStdString(table->text("doc_nume")).trimmed().toInt(), last);
  EXPECT_TRUE(QString::fromStdString(table->text("ad_prov")).trimmed().isEmpty());
  EXPECT_FALSE(QString::fromStdString(table->text("ms_codi")).trimmed().isEmpty());
  EXPECT_FALSE(QString::fromStdString(table->text("doc_matr")).trimmed().isEmpty());
  RecordProperty("list_ms", static_cast<int>(listed_ms));
  std::printf("%d documents: call %lld ms (%lld bytes of result), call and table %lld ms\n", kDocuments,
              call_ms, static_cast<long long>(text->size()), listed_ms);
}

INSTANTIATE_TEST_SUITE_P(Styles, LargeAnswerTest,
                         ::testing::Values(docvarn::Style::Rpc, docvarn::Style::Document),
                         [](const auto& info) {
                           return info.param == docvarn::Style::Rpc ? "Rpc" : "Document";
                         });

// A small server whose answers break off: the body of a real 10,000-document answer cut
// in half, sent with the whole Content-Length, in chunks without the last one, and a body
// compressed although the client asked for none.
using BreakingService = testsupport::LoopbackServer;

TEST(LargeAnswerCutShort, IsAFailureNeverAPartialTable) {
  docvarn::Simulator sim(docvarn::Style::Document);
  docvarn::fill_documents(sim.state(), kDocuments);
  ASSERT_TRUE(sim.start(0));
  soap::Settings s;
  s.wsdl_url = sim.wsdl_url();
  s.timeout_ms = 0;  // however slow the machine: the cut, not a clock, ends each exchange
  auto bound = soap::Client::bind(s);
  ASSERT_TRUE(bound.ok());
  const soap::ServiceDescription description = bound.value()->description();
  // The whole answer as the simulator sends it: its result, in the envelope it answers.
  const QString operation = QStringLiteral("Ritorna_Domumenti_Incompleti_b");
  auto result = bound.value()->call(operation, {QStringLiteral("VR01001"), QStringLiteral("3"),
                                                QString(), QStringLiteral("VR00123")});
  ASSERT_TRUE(result.ok()) << result.failure().user_text().toStdString();
  auto answer = std::make_shared<const std::string>(
      docvarn::answer_envelope(docvarn::Style::Document, operation, result.value()).toStdString());
  ASSERT_GT(answer->size(), 8'000'000u);
  const size_t half = answer->size() / 2;

  BreakingService fake;
  // Content-Length of the whole, then half of it and the connection closed.
  fake.server().Post("/length", [answer, half](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(answer->size(), "text/xml; charset=utf-8",
                             [answer, half](size_t offset, size_t, httplib::DataSink& sink) {
                               if (offset >= half) return false;
                               return sink.write(answer->data() + offset, half - offset);
                             });
  });
  // Chunked, without the closing chunk.
  fake.server().Post("/chunked", [answer, half](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("text/xml; charset=utf-8",
                                     [answer, half](size_t offset, httplib::DataSink& sink) {
                                       if (offset >= half) return false;
                                       return sink.write(answer->data() + offset,
                                                         std::min<size_t>(1 << 20, half - offset));
                                     });
  });
  fake.server().Post("/compressed", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Content-Encoding", "br");
    res.set_content(std::string("\x1b\x03\x00\xf8\x1d\xa9", 6), "text/xml; charset=utf-8");
  });

  // How much of a cut body Qt has read when it notices the cut depends on timing, so the
  // texts are checked up to the reason's kind; what matters is failure 1, never a table.
  struct Case {
    const char* path;
    const char* operation;
    QString reason;  // how the text goes on after "è arrivata incompleta: "
    bool outcome_unknown;
  };
  const std::vector<Case> cases = {
      {"/length", "Ritorna_Domumenti_Incompleti_b", "", false},
      {"/chunked", "Ritorna_Domumenti_Incompleti_b", "", false},
      {"/compressed", "Ritorna_Domumenti_Incompleti_b",
       "corpo compresso (br) benché richiesto non compresso", false},
      {"/length", "Registra", "", true},
  };
  for (const Case& c : cases) {
    soap::ServiceDescription d = description;
    d.endpoint = QUrl(fake.url(c.path));
    soap::Client client(s, d);
    const QString op = QString::fromLatin1(c.operation);
    std::vector<soap::Argument> args;
    if (op == u"Registra") args = {QStringLiteral("1"), QStringLiteral("42"), QStringLiteral("MS"), QStringLiteral("PDF")};
    else args = {QStringLiteral("VR01001"), QStringLiteral("3"), QString(), QStringLiteral("VR00123")};
    auto r = client.call_table(op, args);
    ASSERT_FALSE(r.ok()) << c.path << " gave a table of " << r->record_count() << " rows";
    const soap::Failure& f = r.failure();
    EXPECT_EQ(f.number, soap::kNoConnection) << c.path;
    const QString where = QStringLiteral("127.0.0.1:%1").arg(d.endpoint.port());
    const QString expected =
        QStringLiteral("Error: 1 - la risposta di %1 è arrivata incompleta: ").arg(where) + c.reason;
    EXPECT_TRUE(f.user_text().startsWith(expected)) << c.path << ": " << f.user_text().toStdString();
    EXPECT_EQ(f.user_text().endsWith(u"; non si sa se Registra sia stata eseguita"), c.outcome_unknown)
        << c.path << ": " << f.user_text().toStdString();
    EXPECT_EQ(f.outcome_unknown, c.outcome_unknown) << c.path;
  }
}

}  // namespace
