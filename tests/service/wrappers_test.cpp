// registra, stampa, connect and the launcher scope of the shared client: what is shown,
// what is returned, and that a failure under a launcher is shown once and ends its work.

#include "service/wrappers.h"

#include <QSignalSpy>
#include <functional>
#include <QTcpServer>
#include <QSettings>
#include <QTemporaryDir>

#include "docvarn-sim/state.h"
#include "platform/ui/prompt.h"
#include "service/launcher.h"
#include "service/settings.h"
#include "../support/self_signed.h"
#include "test_support.h"

namespace {

class WrappersTest : public service_test::SimTest {};

TEST_P(WrappersTest, RegistraShowsTheStopBoxOnlyForARefusal) {
  ui::ScriptedPrompter prompts;
  service::Launcher launcher(settings);
  ASSERT_TRUE(launcher.start());
  // A stored document whose part MS goes to a butcher's shop.
  docvarn::Document d;
  d.doc_tipo = "1";
  d.doc_nume = 4243;
  d.parts[0].prov = "PR";
  d.parts[0].codi = "00001";
  {
    std::lock_guard lock(sim->state().mutex);
    sim->state().documents.push_back(d);
  }
  EXPECT_TRUE(service::registra(launcher, d.doc_tipo, QString::number(d.doc_nume), "MS", "PDF"));
  // A document the service does not know: refused with a messaggio that is not "OK...".
  EXPECT_TRUE(service::registra(launcher, "1", "999999", "MS", "PDF"));
  ASSERT_EQ(prompts.prompts().size(), 1u);
  EXPECT_EQ(prompts.prompts()[0], (ui::Prompt{"Problemi di connessione. Errore di registrazione!",
                                              ui::Icon::Stop, "Attenzione", ui::Buttons::Ok}));
  EXPECT_FALSE(launcher.is_abandoned());
}

TEST_P(WrappersTest, StampaReturnsEsitoTrimmed) {
  ui::ScriptedPrompter prompts;
  service::Launcher launcher(settings);
  docvarn::Document d;
  d.doc_tipo = "1";
  d.doc_nume = 4242;
  d.doc_matr = "IT0000004242";
  d.parts[0].prov = "PR";  // MS
  d.parts[0].codi = "00001";
  d.parts[5].prov = "PR";  // AD
  d.parts[5].codi = "00002";
  {
    std::lock_guard lock(sim->state().mutex);
    sim->state().documents.push_back(d);
  }
  auto esito = service::stampa(launcher, service::stampe_key("1", "4242"), 1);
  ASSERT_TRUE(esito.has_value());
  EXPECT_EQ(*esito, QStringLiteral("MSAD"));
  // The service marked them printed: now none is left, an esito of blanks or nothing.
  auto none = service::stampa(launcher, service::stampe_key("1", "4242"), 1);
  ASSERT_TRUE(none.has_value());
  EXPECT_EQ(*none, QString());
  EXPECT_EQ(sim->calls().back().arguments, (QStringList{"1      4242", "1"}));
  EXPECT_TRUE(prompts.prompts().empty());
}

TEST_P(WrappersTest, AFailureUnderALauncherIsShownOnceAndEndsItsWork) {
  ui::ScriptedPrompter prompts;
  service::Launcher launcher(settings);
  EXPECT_EQ(service::Launcher::current(), &launcher);
  QSignalSpy spy(&launcher, &service::Launcher::abandoned);
  ASSERT_TRUE(launcher.start());
  sim->fail_next(docvarn::Failure::SoapFault);
  EXPECT_FALSE(service::registra(launcher, "1", "42", "MS", "PDF"));
  EXPECT_TRUE(launcher.is_abandoned());
  EXPECT_EQ(spy.count(), 1);
  ASSERT_EQ(prompts.prompts().size(), 1u);
  EXPECT_EQ(prompts.prompts()[0],
            (ui::Prompt{"Error: 4 - Errore interno del servizio\nServizio momentaneamente non "
                        "disponibile (Registra)",
                        ui::Icon::None, QString(), ui::Buttons::Ok}));
  // Later calls in the same scope fail at once, silently, without reaching the service.
  sim->clear_calls();
  EXPECT_FALSE(service::stampa(launcher, "1        42").has_value());
  EXPECT_FALSE(service::ritorna_macellerie_b(launcher).ok());
  EXPECT_TRUE(sim->calls().empty());
  EXPECT_EQ(prompts.prompts().size(), 1u);
  EXPECT_EQ(spy.count(), 1);

  // The next launch starts afresh.
  service::Launcher next(settings);
  EXPECT_EQ(service::Launcher::current(), &next);
  EXPECT_TRUE(service::stampa(next, "1        42").has_value());
}

// An answer that lacks the field its caller reads is unreadable, not a refusal: stampa
// must not take it for "every part printed", nor registra for a refusal. It ends the
// launcher's work with one message; for a storing call the outcome is unknown.
TEST_P(WrappersTest, AnAnswerWithoutItsFieldIsAFailureNotARefusal) {
  struct Case {
    const char* field;
    std::function<bool(service::Launcher&)> call;  // true: the wrapper reported a failure
    QString text;
  };
  const std::vector<Case> cases = {
      {"esito",
       [](service::Launcher& l) { return !service::stampa(l, service::stampe_key("1", "51")).has_value(); },
       "Error: 5 - risposta del servizio non leggibile (Stampe): manca il campo esito"},
      {"messaggio",
       [](service::Launcher& l) { return !service::registra(l, "1", "51", "MD", "PDF"); },
       "Error: 5 - risposta del servizio non leggibile (Registra): manca il campo messaggio; non "
       "si sa se Registra sia stata eseguita"},
  };
  for (const Case& c : cases) {
    ui::ScriptedPrompter prompts;
    service::Launcher launcher(settings);
    ASSERT_TRUE(launcher.start());
    sim->answer_next_without(QString::fromLatin1(c.field));
    EXPECT_TRUE(c.call(launcher)) << c.field;
    EXPECT_TRUE(launcher.is_abandoned()) << c.field;
    EXPECT_EQ(launcher.failure().outcome_unknown, c.text.contains(u"non si sa")) << c.field;
    ASSERT_EQ(prompts.prompts().size(), 1u) << c.field;
    EXPECT_EQ(prompts.prompts()[0], (ui::Prompt{c.text, ui::Icon::None, QString(), ui::Buttons::Ok}));
  }
  // An answer without rows is the service's own answer: an empty esito, and for Registra a
  // refusal (the stop box), the launcher going on.
  ui::ScriptedPrompter prompts;
  service::Launcher launcher(settings);
  auto none = service::stampa(launcher, service::stampe_key("1", "999999"));
  ASSERT_TRUE(none.has_value());
  EXPECT_EQ(*none, QString());
  EXPECT_FALSE(launcher.is_abandoned());
}

TEST_P(WrappersTest, ConnectShowsItsFailureAndLoginPutsItsLineInFront) {
  ui::ScriptedPrompter prompts;
  sim->fail_next(docvarn::Failure::Http500);
  auto a = service::connect(settings, service::Operation::Ritorna_Macellerie_b, {QStringLiteral("3")});
  ASSERT_FALSE(a.ok());
  ASSERT_EQ(prompts.prompts().size(), 1u);
  EXPECT_EQ(prompts.prompts()[0].text,
            QStringLiteral("Error: 3 - il servizio ha risposto con lo stato HTTP 500 Internal Server Error"));
  EXPECT_EQ(prompts.prompts()[0].icon, ui::Icon::None);
  EXPECT_EQ(prompts.prompts()[0].title, QString());

  auto good = service::connect(settings, service::Operation::Ritorna_Macellerie_b, {QStringLiteral("3")});
  ASSERT_TRUE(good.ok());
  EXPECT_EQ(good->name(), "macel_lista");

  // A list without a field the download copies is no answer either.
  prompts.clear();
  sim->answer_next_without(QStringLiteral("mac_sist"));
  auto cut = service::connect(settings, service::Operation::Ritorna_Macellerie_b, {QStringLiteral("3")});
  ASSERT_FALSE(cut.ok());
  ASSERT_EQ(prompts.prompts().size(), 1u);
  EXPECT_EQ(prompts.prompts()[0].text,
            QStringLiteral("Error: 5 - risposta del servizio non leggibile (Ritorna_Macellerie_b): "
                           "manca il campo mac_sist"));

  // A one-call client that shows nothing by itself: the login form adds its line.
  prompts.clear();
  sim->fail_next(docvarn::Failure::SoapFault);
  service::OneCall once(settings);
  auto login = service::autenticazione(once, "", "", "PR", "20001", "segreta", 2);
  ASSERT_FALSE(login.ok());
  EXPECT_TRUE(prompts.prompts().empty());
  service::show_failure(login.failure(), "Impossibile stabilire una connessione con il server!");
  ASSERT_EQ(prompts.prompts().size(), 1u);
  EXPECT_EQ(prompts.prompts()[0].text,
            QStringLiteral("Impossibile stabilire una connessione con il server!\nError: 4 - Errore "
                           "interno del servizio\nServizio momentaneamente non disponibile "
                           "(Autenticazione)"));
  EXPECT_FALSE(prompts.prompts()[0].text.contains(QStringLiteral("segreta")));
}

INSTANTIATE_TEST_SUITE_P(Styles, WrappersTest,
                         ::testing::Values(docvarn::Style::Rpc, docvarn::Style::Document),
                         [](const auto& info) { return service_test::style_name(info.param); });

TEST(Launcher, ServiceUnreachableAtStart) {
  ui::ScriptedPrompter prompts;
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  const int port = probe.serverPort();
  probe.close();
  soap::Settings s;
  s.wsdl_url = QStringLiteral("http://127.0.0.1:%1/DocVarn.wsdl").arg(port);
  service::Launcher launcher(s);
  EXPECT_FALSE(launcher.start());
  EXPECT_TRUE(launcher.is_abandoned());
  ASSERT_EQ(prompts.prompts().size(), 1u);
  EXPECT_EQ(prompts.prompts()[0].text,
            QStringLiteral("Error: 1 - impossibile connettersi a 127.0.0.1:%1: connessione rifiutata")
                .arg(port));
}

TEST(Settings, ReadFromTheIniFile) {
  QTemporaryDir dir;
  const QString ini = dir.filePath("zelvora.ini");
  {
    QSettings w(ini, QSettings::IniFormat);
    w.setValue("service/wsdl", " http://127.0.0.1:8080/DocVarn.wsdl ");
    w.setValue("service/timeout_ms", 1500);
    w.setValue("service/ca_certificates", "cert.pem");
  }
  const testsupport::SelfSigned cert = testsupport::make_self_signed(dir.path());
  soap::Settings s = service::load_settings(ini);
  EXPECT_EQ(s.wsdl_url, QStringLiteral("http://127.0.0.1:8080/DocVarn.wsdl"));
  EXPECT_EQ(s.timeout_ms, 1500);
  EXPECT_EQ(s.extra_ca_certificates, QList<QSslCertificate>{QSslCertificate(cert.certificate)});
  soap::Settings d = service::load_settings(dir.filePath("missing.ini"));
  EXPECT_EQ(d.wsdl_url, QString());
  EXPECT_EQ(d.timeout_ms, 60000);
  EXPECT_TRUE(d.extra_ca_certificates.isEmpty());
}

}  // namespace
