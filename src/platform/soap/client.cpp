#include "platform/soap/client.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslError>
#include <QStringDecoder>
#include <QTimer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>
#include <optional>

#include "platform/soap/plain_xml.h"
#include "platform/soap/table_xml.h"

namespace soap {
namespace {

constexpr auto kEnvNs = "http://schemas.xmlsoap.org/soap/envelope/";
constexpr auto kEncNs = "http://schemas.xmlsoap.org/soap/encoding/";
constexpr auto kXsiNs = "http://www.w3.org/2001/XMLSchema-instance";
constexpr auto kXsdNs = "http://www.w3.org/2001/XMLSchema";

Failure failure(int number, QString message) {
  Failure f;
  f.number = number;
  f.message = std::move(message);
  return f;
}

enum class Kind { Text, Integer, Decimal, Boolean };

Kind kind_of(const QString& xsd_type) {
  const QString t = xsd_type.toLower();
  if (t == u"int" || t == u"long" || t == u"short" || t == u"byte" || t == u"integer" ||
      t == u"unsignedint" || t == u"unsignedlong" || t == u"unsignedshort" ||
      t == u"unsignedbyte" || t == u"nonnegativeinteger" || t == u"positiveinteger" ||
      t == u"negativeinteger" || t == u"nonpositiveinteger")
    return Kind::Integer;
  if (t == u"double" || t == u"float" || t == u"decimal") return Kind::Decimal;
  if (t == u"boolean") return Kind::Boolean;
  return Kind::Text;
}

// XML readers turn a carriage return into a line feed; a character reference keeps it.
void write_text(QXmlStreamWriter& w, const QString& text) {
  qsizetype from = 0;
  for (qsizetype cr = text.indexOf(u'\r'); cr >= 0; cr = text.indexOf(u'\r', from)) {
    if (cr > from) w.writeCharacters(text.mid(from, cr - from));
    w.writeEntityReference(QStringLiteral("#13"));
    from = cr + 1;
  }
  if (from < text.size()) w.writeCharacters(text.mid(from));
}

QString shortest(double v) { return QString::number(v, 'f', QLocale::FloatingPointShortest); }

// Text that XML 1.0 can carry: other control characters are dropped.
QString xml_chars(const QString& s) {
  bool clean = true;
  for (QChar c : s)
    if (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') clean = false;
  if (clean) return s;
  QString out;
  for (QChar c : s)
    if (c.unicode() >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r') out.append(c);
  return out;
}

// The host and port of a URL, for messages (never the path, query or user info).
QString where(const QUrl& url) {
  const int port = url.port(url.scheme() == u"https" ? 443 : 80);
  return QStringLiteral("%1:%2").arg(url.host()).arg(port);
}

QString duration_text(int ms) {
  if (ms % 1000 == 0) return QStringLiteral("%1 secondi").arg(ms / 1000);
  return QStringLiteral("%1 ms").arg(ms);
}

struct HttpAnswer {
  int status = 0;
  QString reason;
  QByteArray body;
};

// Why the body of a reply that has a status did not arrive whole, or empty when it did.
// Answers are asked for uncompressed (Accept-Encoding: identity, so Qt never decodes them):
// the body's bytes are the bytes on the wire and a Content-Length counts them.
QString incomplete_body(const QNetworkReply& reply, int status, qint64 size) {
  const QNetworkReply::NetworkError e = reply.error();
  // Errors Qt derives from an HTTP status of 400 or more: the answer itself says what is
  // wrong. Any other error after the status line (connection closed or reset, a chunk cut
  // short, a body that could not be decoded) means the body is partial.
  const bool from_status = status >= 400 && ((e >= QNetworkReply::ContentAccessDenied &&
                                              e <= QNetworkReply::UnknownContentError) ||
                                             (e >= QNetworkReply::InternalServerError &&
                                              e <= QNetworkReply::UnknownServerError) ||
                                             e == QNetworkReply::ProtocolInvalidOperationError ||
                                             e == QNetworkReply::ProxyAuthenticationRequiredError);
  // Qt does not always report a connection closed before Content-Length bytes came.
  const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
  if (length.isValid() && length.toLongLong() > size)
    return QStringLiteral("ricevuti %1 byte su %2").arg(size).arg(length.toLongLong());
  if (e != QNetworkReply::NoError && !from_status)
    return QStringLiteral("trasferimento interrotto (%1)").arg(reply.errorString());
  const QByteArray coding = reply.rawHeader("Content-Encoding").trimmed().toLower();
  if (!coding.isEmpty() && coding != "identity")
    return QStringLiteral("corpo compresso (%1) benché richiesto non compresso")
        .arg(QString::fromLatin1(coding));
  return {};
}

// One HTTP exchange, synchronous through a local event loop, bounded by `timeout_ms`.
// An answer with any HTTP status is a value; only transport failures are Failures.
Outcome<HttpAnswer> exchange(QNetworkAccessManager& nam, const QNetworkRequest& request,
                             const QByteArray* body, int timeout_ms,
                             const QList<QSslCertificate>& extra_ca, bool storing,
                             const QString& what) {
  if (!QCoreApplication::instance())
    return failure(kNoConnection, QStringLiteral("il programma non ha un ciclo di eventi"));
  // Answers come uncompressed: a server that compresses large table documents with
  // brotli spends far longer on it than the transfer takes on the networks in use, and
  // Qt's decoder stops a body that expands past its decompressedSafetyCheckThreshold
  // (10 MB) at a high ratio, as a 10,000-row table document does, leaving a part of it.
  // Set by hand, the header also stops Qt from decoding, so Content-Length counts the
  // body's bytes.
  QNetworkRequest req(request);
  req.setRawHeader("Accept-Encoding", "identity");
  if (!extra_ca.isEmpty()) {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(extra_ca);
    req.setSslConfiguration(tls);
  }
  QNetworkReply* reply = body ? nam.post(req, *body) : nam.get(req);
  QEventLoop loop;
  bool timed_out = false;
  QList<QSslError> ssl_errors;
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
    timed_out = true;
    reply->abort();
  });
  QObject::connect(reply, &QNetworkReply::sslErrors, &loop,
                   [&](const QList<QSslError>& errors) { ssl_errors = errors; });
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  if (timeout_ms > 0) timer.start(timeout_ms);
  if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
  timer.stop();
  std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(
      reply, [](QNetworkReply* r) { r->deleteLater(); });

  const QUrl& url = request.url();
  if (timed_out) {
    Failure f = failure(kTimeout, QStringLiteral("nessuna risposta da %1 entro %2")
                                      .arg(where(url), duration_text(timeout_ms)));
    if (storing) {
      f.outcome_unknown = true;
      f.message += QStringLiteral(": non si sa se %1 sia stata eseguita; verificare prima di "
                                  "ripetere l'operazione")
                       .arg(what);
    }
    return f;
  }
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (status.isValid() && status.toInt() > 0) {
    HttpAnswer a;
    a.status = status.toInt();
    a.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    a.body = reply->readAll();
    // A status line came, but the body counts only when it came whole: a part of a table
    // document must never pass for the whole of it.
    const QString cut = incomplete_body(*reply, a.status, a.body.size());
    if (!cut.isEmpty()) {
      Failure f = failure(kNoConnection, QStringLiteral("la risposta di %1 è arrivata incompleta: %2")
                                             .arg(where(url), cut));
      if (storing) {
        f.outcome_unknown = true;
        f.message += QStringLiteral("; non si sa se %1 sia stata eseguita").arg(what);
      }
      return f;
    }
    return a;
  }
  switch (reply->error()) {
    case QNetworkReply::ConnectionRefusedError:
      return failure(kNoConnection, QStringLiteral("impossibile connettersi a %1: connessione "
                                                   "rifiutata")
                                        .arg(where(url)));
    case QNetworkReply::HostNotFoundError:
      return failure(kNoConnection,
                     QStringLiteral("impossibile connettersi a %1: server non trovato")
                         .arg(where(url)));
    case QNetworkReply::SslHandshakeFailedError: {
      QString why = ssl_errors.isEmpty() ? reply->errorString() : ssl_errors.front().errorString();
      return failure(kUntrustedCertificate,
                     QStringLiteral("connessione sicura con %1 rifiutata: %2").arg(where(url), why));
    }
    case QNetworkReply::RemoteHostClosedError: {
      Failure f = failure(kNoConnection,
                          QStringLiteral("la connessione con %1 è stata chiusa prima della risposta")
                              .arg(where(url)));
      if (storing && body) {
        f.outcome_unknown = true;
        f.message += QStringLiteral(": non si sa se %1 sia stata eseguita").arg(what);
      }
      return f;
    }
    default:
      return failure(kNoConnection, QStringLiteral("impossibile comunicare con %1: %2")
                                        .arg(where(url), reply->errorString()));
  }
}

// What the body of a SOAP answer holds.
struct Envelope {
  bool is_soap = false;
  bool fault = false;
  QString fault_code, fault_string, fault_detail;
  bool has_result = false;
  QString result;
  QString problem;  // why the answer is not readable, when is_soap && !has_result
};

// The content of the current element: its text, or, when it holds elements (a table
// document embedded as XML instead of as text), those elements written out again.
QString inner_content(QXmlStreamReader& r) {
  QString text, xml;
  std::unique_ptr<QXmlStreamWriter> w;  // made at the first nested element only
  int depth = 0;
  while (!r.atEnd()) {
    const auto t = r.readNext();
    if (t == QXmlStreamReader::EndElement) {
      if (depth == 0) break;
      --depth;
      w->writeCurrentToken(r);
    } else if (t == QXmlStreamReader::StartElement) {
      if (!w) {
        w = std::make_unique<QXmlStreamWriter>(&xml);
        w->writeCharacters(text);
      }
      ++depth;
      w->writeCurrentToken(r);
    } else if (t == QXmlStreamReader::Characters) {
      if (w) w->writeCurrentToken(r);
      else text += r.text();
    }
  }
  return w ? xml : text;
}

// The answer read by the plain reader (plain_xml.h): the common case of a UTF-8 envelope
// whose result is text, the size of a whole register. nullopt for anything else (a fault,
// a result holding elements, whatever that reader leaves to QXmlStreamReader); then
// read_envelope_full() reads the body and gives its diagnostics.
std::optional<Envelope> read_envelope_plain(const QByteArray& body, const OperationInfo& op) {
  using detail::PlainXml;
  using T = PlainXml::Token;
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString doc = utf8(body);
  if (utf8.hasError()) return std::nullopt;
  PlainXml x(doc);
  if (x.next() != T::StartElement || x.local_name() != u"Envelope" ||
      x.namespace_uri() != QLatin1String(kEnvNs))
    return std::nullopt;
  Envelope e;
  e.is_soap = true;
  bool body_seen = false;
  for (;;) {  // children of the envelope
    T t = x.next();
    if (t == T::Text) continue;
    if (t == T::EndElement) break;
    if (t != T::StartElement) return std::nullopt;
    if (x.local_name() != u"Body" || x.namespace_uri() != QLatin1String(kEnvNs)) {
      if (!x.skip_element()) return std::nullopt;  // Header
      continue;
    }
    body_seen = true;
    for (;;) {  // children of the body
      t = x.next();
      if (t == T::Text) continue;
      if (t == T::EndElement) break;
      if (t != T::StartElement) return std::nullopt;
      if (x.local_name() == u"Fault" && x.namespace_uri() == QLatin1String(kEnvNs)) return std::nullopt;
      if (e.has_result) {
        if (!x.skip_element()) return std::nullopt;
        continue;
      }
      bool found = false;
      QString first;
      bool have_first = false;
      for (;;) {  // children of the response element
        t = x.next();
        if (t == T::Text) continue;
        if (t == T::EndElement) break;
        if (t != T::StartElement) return std::nullopt;
        const bool named = !op.output_part.isEmpty() && x.local_name() == op.output_part;
        if (found) {
          if (!x.skip_element()) return std::nullopt;
          continue;
        }
        QString content;
        for (;;) {
          t = x.next();
          if (t == T::EndElement) break;
          if (t != T::Text) return std::nullopt;  // elements inside: rewritten by the full reader
          content += x.text();
        }
        if (named) {
          e.result = std::move(content);
          found = true;
        } else if (!have_first) {
          first = std::move(content);
          have_first = true;
        }
      }
      if (!found && have_first) {
        e.result = std::move(first);
        found = true;
      }
      e.has_result = found;
      if (!found) e.problem = QStringLiteral("la risposta non contiene il risultato");
    }
  }
  if (x.next() != T::EndDocument) return std::nullopt;
  if (!body_seen) e.problem = QStringLiteral("la busta SOAP non ha un corpo");
  else if (!e.has_result && e.problem.isEmpty())
    e.problem = QStringLiteral("la risposta non contiene il risultato");
  return e;
}

Envelope read_envelope_full(const QByteArray& body, const OperationInfo& op, QString* error) {
  Envelope e;
  QXmlStreamReader r(body);
  bool dtd = false;
  auto next_start = [&]() -> bool {
    while (!r.atEnd()) {
      const auto t = r.readNext();
      if (t == QXmlStreamReader::DTD) return !(dtd = true);
      if (t == QXmlStreamReader::StartElement) return true;
    }
    return false;
  };
  if (!next_start()) {
    *error = dtd            ? QStringLiteral("la risposta dichiara un DTD, non accettato")
             : r.hasError() ? r.errorString()
                            : QStringLiteral("non è un documento XML");
    return e;
  }
  if (r.name() != u"Envelope" || r.namespaceUri() != QLatin1String(kEnvNs)) {
    *error = QStringLiteral("non è una busta SOAP");
    return e;
  }
  e.is_soap = true;
  bool body_seen = false;
  while (r.readNextStartElement()) {
    if (r.name() != u"Body" || r.namespaceUri() != QLatin1String(kEnvNs)) {
      r.skipCurrentElement();  // Header
      continue;
    }
    body_seen = true;
    while (r.readNextStartElement()) {
      if (r.name() == u"Fault" && r.namespaceUri() == QLatin1String(kEnvNs)) {
        e.fault = true;
        while (r.readNextStartElement()) {
          const QString n = r.name().toString();
          const QString v = detail::element_text(r);
          if (n == u"faultcode") e.fault_code = v.trimmed();
          else if (n == u"faultstring") e.fault_string = v.trimmed();
          else if (n == u"detail") e.fault_detail = v.trimmed();
        }
        continue;
      }
      if (e.has_result || e.fault) {
        r.skipCurrentElement();
        continue;
      }
      // The response element; its child named as the output part holds the result (the
      // first child when the description names none or the service names it otherwise).
      bool found = false;
      QString first;
      bool have_first = false;
      while (r.readNextStartElement()) {
        const bool named = !op.output_part.isEmpty() && r.name() == op.output_part;
        if (found) {
          r.skipCurrentElement();
          continue;
        }
        const QString content = inner_content(r);
        if (named) {
          e.result = content;
          found = true;
        } else if (!have_first) {
          first = content;
          have_first = true;
        }
      }
      if (!found && have_first) {
        e.result = first;
        found = true;
      }
      e.has_result = found;
      if (!found) e.problem = QStringLiteral("la risposta non contiene il risultato");
    }
  }
  if (r.hasError()) {
    *error = r.errorString();
    e.is_soap = e.fault;  // a fault read before the error still counts
    return e;
  }
  if (!body_seen) e.problem = QStringLiteral("la busta SOAP non ha un corpo");
  else if (!e.fault && !e.has_result && e.problem.isEmpty())
    e.problem = QStringLiteral("la risposta non contiene il risultato");
  return e;
}

Envelope read_envelope(const QByteArray& body, const OperationInfo& op, QString* error) {
  if (std::optional<Envelope> e = read_envelope_plain(body, op)) return std::move(*e);
  return read_envelope_full(body, op, error);
}

QUrl without_user_info(const QUrl& url) { return url.adjusted(QUrl::RemoveUserInfo); }

// The request reached the service, which may have carried it out: a storing call's
// failure says that its outcome is unknown.
Failure outcome_unknown_if(bool storing, Failure f, const QString& operation) {
  if (storing) {
    f.outcome_unknown = true;
    f.message += QStringLiteral("; non si sa se %1 sia stata eseguita").arg(operation);
  }
  return f;
}

// Failure 5. The service did answer: a storing operation may have been carried out.
Failure unreadable_answer(const QString& operation, const QString& why, bool storing) {
  return outcome_unknown_if(
      storing,
      failure(kUnreadableAnswer,
              QStringLiteral("risposta del servizio non leggibile (%1): %2").arg(operation, why)),
      operation);
}

}  // namespace

QString Failure::user_text() const {
  QString t = QStringLiteral("Error: %1 - %2").arg(number).arg(message);
  if (number == kSoapFault && !fault_detail.isEmpty()) t += u'\n' + fault_detail;
  return t;
}

Outcome<QString> argument_text(const Argument& argument, const QString& xsd_type) {
  const Kind kind = kind_of(xsd_type);
  auto not_fit = [&](const char* what) {
    return failure(kBadArguments, QStringLiteral("un argomento non è %1").arg(QLatin1String(what)));
  };
  if (const auto* text = std::get_if<QString>(&argument)) {
    if (kind == Kind::Text) return xml_chars(*text);
    const QString t = text->trimmed();
    if (t.isEmpty()) return t;  // sent empty: the service judges it
    if (kind == Kind::Integer) {
      bool ok = false;
      const qint64 v = t.toLongLong(&ok);
      if (ok) return QString::number(v);
      const double d = t.toDouble(&ok);
      if (ok && std::isfinite(d) && d == std::floor(d)) return QString::number(qint64(d));
      return not_fit("un numero intero");
    }
    if (kind == Kind::Decimal) {
      bool ok = false;
      const double d = t.toDouble(&ok);
      if (ok && std::isfinite(d)) return shortest(d);
      return not_fit("un numero");
    }
    const QString l = t.toLower();
    if (l == u"true" || l == u"1") return QStringLiteral("true");
    if (l == u"false" || l == u"0") return QStringLiteral("false");
    return not_fit("un valore logico");
  }
  if (const auto* i = std::get_if<qint64>(&argument)) {
    if (kind == Kind::Boolean) return QString::fromLatin1(*i ? "true" : "false");
    return QString::number(*i);
  }
  const double d = std::get<double>(argument);
  if (!std::isfinite(d)) return not_fit("un numero finito");
  switch (kind) {
    case Kind::Integer:
      return QString::number(qint64(std::llround(d)));  // half away from zero
    case Kind::Boolean:
      return QString::fromLatin1(d != 0 ? "true" : "false");
    default:
      return shortest(d);
  }
}

struct Client::Impl {
  Settings settings;
  ServiceDescription description;
  QNetworkAccessManager nam;
};

Outcome<std::unique_ptr<Client>> Client::bind(const Settings& settings) {
  const QUrl url = without_user_info(QUrl(settings.wsdl_url));
  if (settings.wsdl_url.trimmed().isEmpty() || !url.isValid() ||
      (url.scheme() != u"http" && url.scheme() != u"https"))
    return failure(kBadDescription,
                   QStringLiteral("l'indirizzo della descrizione del servizio non è valido"));
  QNetworkAccessManager nam;
  QNetworkRequest request(url);
  auto answer = exchange(nam, request, nullptr, settings.timeout_ms,
                         settings.extra_ca_certificates, false, QString());
  if (!answer) return answer.failure();
  if (answer->status < 200 || answer->status > 299)
    return failure(kHttpStatus,
                   QStringLiteral("la descrizione del servizio su %1 non è disponibile (stato HTTP %2%3)")
                       .arg(where(url))
                       .arg(answer->status)
                       .arg(answer->reason.isEmpty() ? QString() : u' ' + answer->reason));
  // Descriptions are UTF-8 (or its ASCII subset); a Latin-1 declaration is honoured.
  QString text = QString::fromUtf8(answer->body);
  if (answer->body.startsWith("<?xml")) {
    const QByteArray decl = answer->body.left(answer->body.indexOf("?>")).toLower();
    if (decl.contains("iso-8859-1") || decl.contains("latin1")) text = QString::fromLatin1(answer->body);
  }
  auto description = parse_wsdl(text, url, settings.service, settings.port);
  if (!description)
    return failure(kBadDescription, QStringLiteral("descrizione del servizio non leggibile: %1")
                                        .arg(QString::fromStdString(description.message())));
  description->endpoint = without_user_info(description->endpoint);
  return std::make_unique<Client>(settings, std::move(description.value()));
}

Client::Client(const Settings& settings, ServiceDescription description)
    : d_(std::make_unique<Impl>()) {
  d_->settings = settings;
  d_->description = std::move(description);
}

Client::~Client() = default;

const ServiceDescription& Client::description() const { return d_->description; }
const Settings& Client::settings() const { return d_->settings; }

Outcome<QString> Client::call(const QString& operation, const std::vector<Argument>& arguments,
                              Effect effect) {
  const OperationInfo* op = d_->description.find(operation);
  if (!op)
    return failure(kBadDescription,
                   QStringLiteral("il servizio non offre l'operazione %1").arg(operation));
  if (op->inputs.size() != arguments.size())
    return failure(kBadArguments, QStringLiteral("l'operazione %1 richiede %2 argomenti, non %3")
                                      .arg(op->name)
                                      .arg(op->inputs.size())
                                      .arg(arguments.size()));
  std::vector<QString> values;
  values.reserve(arguments.size());
  for (size_t i = 0; i < arguments.size(); ++i) {
    auto v = argument_text(arguments[i], op->inputs[i].type);
    if (!v) {
      Failure f = v.failure();
      f.message = QStringLiteral("l'argomento %1 (%2) dell'operazione %3: %4")
                      .arg(i + 1)
                      .arg(op->inputs[i].name, op->name, f.message);
      return f;
    }
    values.push_back(std::move(v.value()));
  }

  QByteArray body;
  {
    QXmlStreamWriter w(&body);
    w.writeStartDocument();
    w.writeNamespace(QLatin1String(kEnvNs), QStringLiteral("soap"));
    w.writeNamespace(QLatin1String(kXsiNs), QStringLiteral("xsi"));
    w.writeNamespace(QLatin1String(kXsdNs), QStringLiteral("xsd"));
    w.writeStartElement(QLatin1String(kEnvNs), QStringLiteral("Envelope"));
    w.writeStartElement(QLatin1String(kEnvNs), QStringLiteral("Body"));
    if (op->style == BindingStyle::Rpc) {
      w.writeNamespace(op->body_namespace, QStringLiteral("m"));
      w.writeStartElement(op->body_namespace, op->name);
      if (op->encoded)
        w.writeAttribute(QLatin1String(kEnvNs), QStringLiteral("encodingStyle"),
                         QLatin1String(kEncNs));
      for (size_t i = 0; i < values.size(); ++i) {
        w.writeStartElement(op->inputs[i].name);  // part accessors are unqualified
        if (op->encoded)
          w.writeAttribute(QLatin1String(kXsiNs), QStringLiteral("type"),
                           QStringLiteral("xsd:") +
                               (op->inputs[i].type.isEmpty() ? QStringLiteral("string")
                                                             : op->inputs[i].type));
        write_text(w, values[i]);
        w.writeEndElement();
      }
      w.writeEndElement();
    } else {
      w.writeNamespace(op->wrapper_namespace, QStringLiteral("m"));
      w.writeStartElement(op->wrapper_namespace, op->wrapper);
      for (size_t i = 0; i < values.size(); ++i) {
        if (op->qualified_children) w.writeStartElement(op->wrapper_namespace, op->inputs[i].name);
        else w.writeStartElement(op->inputs[i].name);
        write_text(w, values[i]);
        w.writeEndElement();
      }
      w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
  }

  QNetworkRequest request(d_->description.endpoint);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/xml; charset=utf-8"));
  request.setRawHeader("SOAPAction", '"' + op->soap_action.toUtf8() + '"');
  // A redirected POST would be sent again elsewhere, or turned into a GET: the answer to
  // this request is the one read.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::ManualRedirectPolicy);
  const bool storing = effect == Effect::Stores;
  auto answer = exchange(d_->nam, request, &body, d_->settings.timeout_ms,
                         d_->settings.extra_ca_certificates, storing, op->name);
  if (!answer) return answer.failure();

  QString xml_error;
  const Envelope e = read_envelope(answer->body, *op, &xml_error);
  if (e.fault) {
    Failure f = failure(kSoapFault, e.fault_string.isEmpty() ? e.fault_code : e.fault_string);
    f.fault_code = e.fault_code;
    f.fault_detail = e.fault_detail;
    return f;
  }
  if (answer->status < 200 || answer->status > 299) {
    Failure f = failure(kHttpStatus, QStringLiteral("il servizio ha risposto con lo stato HTTP %1%2")
                                         .arg(answer->status)
                                         .arg(answer->reason.isEmpty() ? QString()
                                                                       : u' ' + answer->reason));
    // A server error may come after the work was done (a failure writing the answer).
    return answer->status >= 500 ? outcome_unknown_if(storing, std::move(f), op->name) : f;
  }
  if (!xml_error.isEmpty()) return unreadable_answer(op->name, xml_error, storing);
  if (!e.has_result) return unreadable_answer(op->name, e.problem, storing);
  return e.result;
}

Outcome<xbase::Table> Client::call_table(const QString& operation,
                                         const std::vector<Argument>& arguments, Effect effect) {
  auto text = call(operation, arguments, effect);
  if (!text) return text.failure();
  auto table = read_first_table(text.value());
  if (!table) {
    const OperationInfo* op = d_->description.find(operation);
    return unreadable_answer(op ? op->name : operation, QString::fromStdString(table.message()),
                             effect == Effect::Stores);
  }
  return std::move(table.value());
}

}  // namespace soap
