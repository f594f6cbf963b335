// https against a loopback TLS server whose certificate the test makes for itself (with
// the openssl program): refused as untrusted (failure 7) before anything is sent, and
// served once the installation trusts that certificate.

#include <gtest/gtest.h>

#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <limits>
#include <memory>

#include "../../support/qt_core_app.h"
#include "../../support/self_signed.h"
#include "docvarn-sim/envelope.h"
#include "platform/soap/client.h"
#include "platform/soap/table_xml.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

const bool qt_env = testsupport::register_qt_core_app("soap_tests");

using testsupport::SelfSigned;

// One answer per connection, in the test's own thread: the client's local event loop runs
// the server too. GET of the description, POST of any call (answered with one table).
class TlsService : public QObject {
 public:
  explicit TlsService(const SelfSigned& cert) {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(cert.certificate));
    tls.setPrivateKey(QSslKey(cert.key, QSsl::Ec));
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    // The server verifies no peer, so it holds no authorities: the client's network thread
    // and this one then never build TLS contexts over the same system certificates at once.
    tls.setCaCertificates({});
    server_.setSslConfiguration(tls);
    // QSslServer drops a connection whose handshake has not finished within 5 s, a clock
    // that a loaded machine running a sanitizer build can outlast; here the refusal or the
    // answer ends each exchange.
    server_.setHandshakeTimeout(std::numeric_limits<int>::max());
    connect(&server_, &QTcpServer::pendingConnectionAvailable, this, [this] {
      while (QTcpSocket* s = server_.nextPendingConnection()) serve(s);
    });
    EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
  }
  QString url(const char* path) const {
    return QStringLiteral("https://127.0.0.1:%1%2").arg(server_.serverPort()).arg(QLatin1String(path));
  }
  int calls = 0;

 private:
  void serve(QTcpSocket* s) {
    auto buffer = std::make_shared<QByteArray>();
    connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
      *buffer += s->readAll();
      const qsizetype head = buffer->indexOf("\r\n\r\n");
      if (head < 0) return;
      qsizetype length = 0;
      for (const QByteArray& line : buffer->left(head).split('\n'))
        if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
      if (buffer->size() < head + 4 + length) return;
      QByteArray body;
      if (buffer->startsWith("GET")) {
        body = docvarn::service_description(docvarn::Style::Rpc, url("/DocVarn")).toUtf8();
      } else {
        ++calls;
        xbase::Table t = xbase::Table::in_memory("ris_lista", {{"ris_prov", 'C', 2, 0}});
        EXPECT_TRUE(t.append({{"ris_prov", std::string("PR")}}).ok());
        body = docvarn::answer_envelope(docvarn::Style::Rpc, QStringLiteral("Ritorna_Ristoranti"),
                                        soap::write_table(t).value())
                   .toUtf8();
      }
      s->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nConnection: close\r\n"
               "Content-Length: " +
               QByteArray::number(body.size()) + "\r\n\r\n" + body);
      s->disconnectFromHost();
    });
  }

  QSslServer server_;
};

TEST(ClientTls, UntrustedCertificateIsFailureSevenUntilTrusted) {
  ASSERT_TRUE(QSslSocket::supportsSsl()) << "Qt's TLS back end is not available";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const SelfSigned cert = testsupport::make_self_signed(dir.path());
  ASSERT_FALSE(cert.certificate.isEmpty());
  TlsService service(cert);
  soap::Settings s;
  s.wsdl_url = service.url("/DocVarn.wsdl");
  s.timeout_ms = 0;  // the refusal, not a clock, ends the exchange

  auto refused = soap::Client::bind(s);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.failure().number, soap::kUntrustedCertificate);
  EXPECT_TRUE(refused.failure().user_text().startsWith(
      QStringLiteral("Error: 7 - connessione sicura con %1 rifiutata: ")
          .arg(QUrl(s.wsdl_url).authority())))
      << refused.failure().user_text().toStdString();

  s.extra_ca_certificates = {QSslCertificate(cert.certificate)};
  auto bound = soap::Client::bind(s);
  ASSERT_TRUE(bound.ok()) << bound.failure().user_text().toStdString();
  auto table = bound.value()->call_table(QStringLiteral("Ritorna_Ristoranti"), {QStringLiteral("3")});
  ASSERT_TRUE(table.ok()) << table.failure().user_text().toStdString();
  EXPECT_EQ(table->record_count(), 1u);
  EXPECT_EQ(service.calls, 1);

  // A client bound to a description read elsewhere, calling that endpoint untrusted: the
  // call is refused before its request is sent, so even a storing call's outcome is known.
  soap::Settings untrusted = s;
  untrusted.extra_ca_certificates.clear();
  soap::Client client(untrusted, bound.value()->description());
  auto call = client.call_table(QStringLiteral("Ritorna_Ristoranti"), {QStringLiteral("3")},
                                soap::Effect::Stores);
  ASSERT_FALSE(call.ok());
  EXPECT_EQ(call.failure().number, soap::kUntrustedCertificate);
  EXPECT_FALSE(call.failure().outcome_unknown);
  EXPECT_EQ(service.calls, 1);
}

}  // namespace
