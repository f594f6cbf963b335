// Hostile documents against the fast reader and everything that reads service XML.
//
// The fast reader (plain_xml.h) must never accept a document QXmlStreamReader refuses, and
// on what it accepts it must read the same elements, attributes and text. The property is
// checked on a list of hostile inputs and on many random damages of a real table document.
// Then the readers built on it (table documents, envelopes of answers) must refuse each
// hostile input with a message, without resolving anything and without crashing.

#include <gtest/gtest.h>
#include <httplib.h>

#include <QStringDecoder>
#include <QXmlStreamReader>
#include <optional>
#include <random>

#include "../../support/loopback_server.h"
#include "../../support/qt_core_app.h"
#include "docvarn-sim/simulator.h"
#include "platform/soap/client.h"
#include "platform/soap/plain_xml.h"
#include "platform/soap/table_xml.h"

namespace {

using soap::detail::PlainXml;

// One token as both readers can give it: "S{ns}local a{ns}local=value ...", "E", "T<text>".
using Tokens = std::vector<QString>;

std::optional<Tokens> plain_tokens(const QString& doc) {
  PlainXml x(doc);
  Tokens out;
  QString text;
  auto flush = [&] {
    if (!text.isEmpty()) out.push_back(u'T' + text);
    text.clear();
  };
  for (;;) {
    switch (x.next()) {
      case PlainXml::Token::Unsupported:
        return std::nullopt;
      case PlainXml::Token::EndDocument:
        flush();
        return out;
      case PlainXml::Token::Text:
        if (x.depth() > 0) text += x.text();
        break;
      case PlainXml::Token::StartElement: {
        flush();
        QStringList attrs;
        for (const auto& a : x.attributes())
          attrs << u'{' + a.namespace_uri + u'}' + a.local.toString() + u'=' + a.value;
        attrs.sort();
        out.push_back(QStringLiteral("S{%1}%2 %3")
                          .arg(x.namespace_uri(), x.local_name().toString(), attrs.join(u' ')));
        break;
      }
      case PlainXml::Token::EndElement:
        flush();
        out.push_back(QStringLiteral("E"));
        break;
    }
  }
}

// QXmlStreamReader's reading, or nullopt when it refuses the document. DTDs are refused
// here as every reader of the program refuses them.
std::optional<Tokens> qt_tokens(const QString& doc) {
  QXmlStreamReader r(doc);
  Tokens out;
  QString text;
  int depth = 0;
  auto flush = [&] {
    if (!text.isEmpty()) out.push_back(u'T' + text);
    text.clear();
  };
  while (!r.atEnd()) {
    switch (r.readNext()) {
      case QXmlStreamReader::DTD:
      case QXmlStreamReader::EntityReference:
        return std::nullopt;
      case QXmlStreamReader::Characters:
        if (depth > 0) text += r.text();
        break;
      case QXmlStreamReader::StartElement: {
        flush();
        ++depth;
        QStringList attrs;
        for (const auto& a : r.attributes())
          attrs << u'{' + a.namespaceUri().toString() + u'}' + a.name().toString() + u'=' +
                       a.value().toString();
        attrs.sort();
        out.push_back(QStringLiteral("S{%1}%2 %3")
                          .arg(r.namespaceUri().toString(), r.name().toString(), attrs.join(u' ')));
        break;
      }
      case QXmlStreamReader::EndElement:
        flush();
        --depth;
        out.push_back(QStringLiteral("E"));
        break;
      default:
        break;
    }
  }
  if (r.hasError()) return std::nullopt;
  flush();
  return out;
}

// The fast reader accepts only what QXmlStreamReader accepts, and reads it alike.
void expect_agree(const QString& doc, const char* what) {
  const auto plain = plain_tokens(doc);
  if (!plain) return;  // handed to QXmlStreamReader: always allowed
  const auto qt = qt_tokens(doc);
  ASSERT_TRUE(qt.has_value()) << what << ": the fast reader accepted what QXmlStreamReader "
                              << "refuses:\n" << doc.left(300).toStdString();
  EXPECT_EQ(*plain, *qt) << what << ":\n" << doc.left(300).toStdString();
}

QString table_document() {
  xbase::Table t = xbase::Table::in_memory(
      "risp", {{"messaggio", 'C', 60, 0}, {"doc_peso", 'N', 6, 2}, {"doc_data", 'D', 8, 0},
               {"validi", 'L', 1, 0}, {"doc_note", 'M', 4, 0}});
  EXPECT_TRUE(t.append({{"messaggio", std::string("OK già <memorizzato> & \"più\"")},
                        {"doc_peso", 312.5},
                        {"doc_data", xbase::Date{2026, 12, 21}},
                        {"validi", true},
                        {"doc_note", std::string("riga 1\r\nriga 2\t€ 𝄞")}})
                  .ok());
  EXPECT_TRUE(t.append_blank().ok());
  return soap::write_table(t).value();
}

// Deep enough that following it by recursion exhausts an 8 MB stack.
constexpr int kDeep = 3'000'000;

QString nested(int depth, const QString& inner = QString()) {
  QString open, close;
  open.reserve(depth * 3);
  close.reserve(depth * 4);
  for (int i = 0; i < depth; ++i) {
    open += QLatin1String("<a>");
    close += QLatin1String("</a>");
  }
  return open + inner + close;
}

const QString kSchemaOpen = QStringLiteral(
    "<NewDataSet><xs:schema id=\"NewDataSet\" xmlns=\"\" "
    "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">");

struct Hostile {
  const char* what;
  QString doc;
  bool well_formed = false;  // XML all the same (deep nesting)
  bool table = false;        // and a table the reader may take (text inside a field)
};

// Hostile inputs, as text, each a document that must not be read as a table.
std::vector<Hostile> hostile_documents() {
  const QString doc = table_document();
  const QString laughs = QStringLiteral(
      "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">"
      "<!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
      "<!ENTITY lol2 \"&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;\">"
      "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">"
      "<!ENTITY lol4 \"&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;\">"
      "<!ENTITY lol5 \"&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;\">"
      "<!ENTITY lol6 \"&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;\">"
      "<!ENTITY lol7 \"&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;\">"
      "<!ENTITY lol8 \"&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;\">"
      "<!ENTITY lol9 \"&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;\">]>");
  QString body = doc.mid(doc.indexOf(u'>') + 1);  // without the declaration
  QString with_laughs = laughs + body;
  with_laughs.replace(QLatin1String("<messaggio>OK"), QLatin1String("<messaggio>&lol9;OK"));
  QString with_external =
      QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE NewDataSet [<!ENTITY x SYSTEM "
                     "\"file:///etc/passwd\">]>") + body;
  with_external.replace(QLatin1String("<messaggio>OK"), QLatin1String("<messaggio>&x;OK"));
  QString undeclared = doc;
  undeclared.replace(QLatin1String("<messaggio>OK"), QLatin1String("<messaggio>&nbsp;OK"));
  QString public_dtd = QStringLiteral(
      "<?xml version=\"1.0\"?><!DOCTYPE NewDataSet PUBLIC \"-//X//DTD X//EN\" "
      "\"http://127.0.0.1:1/x.dtd\">") + body;
  QString param_entity = QStringLiteral(
      "<?xml version=\"1.0\"?><!DOCTYPE NewDataSet [<!ENTITY % p SYSTEM "
      "\"http://127.0.0.1:1/p.dtd\"> %p;]>") + body;
  QString huge_attribute = doc;
  huge_attribute.replace(QLatin1String("<risp>"),
                         QStringLiteral("<risp a=\"") + QString(4'000'000, u'x') + QStringLiteral(">"));
  QString nul = doc;
  nul.replace(QStringLiteral("già"), QStringLiteral("gi") + QChar(0) + QStringLiteral("à"));
  QString lone_surrogate = doc;
  lone_surrogate.replace(QStringLiteral("già"), QStringLiteral("gi") + QChar(0xD800) + QStringLiteral("à"));
  QString control_reference = doc;
  control_reference.replace(QStringLiteral("già"), QStringLiteral("gi&#1;à"));
  QString deep_schema = doc;
  deep_schema.replace(QLatin1String("<xs:complexType>"),
                      nested(kDeep) + QLatin1String("<xs:complexType>"));
  QString deep_row = doc;
  deep_row.replace(QLatin1String("<messaggio>OK"), QLatin1String("<messaggio>") + nested(kDeep) +
                                                        QLatin1String("OK"));
  return {
      {"billion laughs", with_laughs},
      {"external entity", with_external},
      {"undeclared entity", undeclared},
      {"public DTD", public_dtd},
      {"parameter entity", param_entity},
      {"huge attribute, unterminated", huge_attribute},
      {"NUL character", nul},
      {"lone surrogate", lone_surrogate, false, true},  // Qt lets it through a QString
      {"reference to a control character", control_reference},
      {"deep nesting in the schema", deep_schema, true},
      {"deep nesting in a field", deep_row, true, true},
      {"deep nesting, no schema", kSchemaOpen + nested(kDeep) + QLatin1String("</xs:schema></NewDataSet>"), true},
      {"cut short in a tag", doc.left(doc.indexOf(QLatin1String("<risp>")) + 3)},
      {"cut short in a reference", doc.left(doc.indexOf(QLatin1String("&lt;")) + 2)},
      {"cut short before the end", doc.left(doc.size() - 3)},
      {"second root", doc + QLatin1String("<risp/>")},
      {"text after the root", doc + QLatin1String("x")},
      {"empty", QString()},
      {"only a declaration", QStringLiteral("<?xml version=\"1.0\"?>")},
  };
}

TEST(HostileXml, FastReaderNeverAcceptsWhatQtRefuses) {
  for (const auto& [what, doc, well_formed, table] : hostile_documents()) {
    if (well_formed) {  // read to its end without recursion; too big to compare cheaply
      PlainXml x(doc);
      PlainXml::Token t;
      do t = x.next();
      while (t != PlainXml::Token::EndDocument && t != PlainXml::Token::Unsupported);
      continue;
    }
    expect_agree(doc, what);
    EXPECT_FALSE(plain_tokens(doc).has_value()) << what;
  }
  // Small spellings at the edge of the subset, each either refused or read alike.
  const std::vector<QString> edges = {
      "<a>]]></a>",          "<a>]]&gt;</a>",        "<a b='1' b='1'/>",     "<a xmlns:p='u' p:b='1' p:b='2'/>",
      "<a xmlns:p='u' xmlns:q='u' p:b='1' q:b='2'/>", "<p:a/>", "<a xmlns:p=''/>",
      "<a xmlns:xml='http://www.w3.org/XML/1998/namespace'/>", "<a xml:lang='it'/>",
      "<a>&#0;</a>",         "<a>&#x110000;</a>",    "<a>&#xFFFE;</a>",      "<a>&#X41;</a>",
      "<a>&#65</a>",         "<a>&#65;&#x1D11E;</a>", "<a>&lt;&gt;&amp;&quot;&apos;</a>",
      "<a b='<'/>",          "<a b='&'/>",           "<a b=\"'\" c='\"'/>",  "<a\tb = '1'\n/>",
      "<a b='1'c='2'/>",     "<a/ >",                "< a/>",                "<a></ a>",
      "<a></a >",            "<a></b>",              "<a><b></a></b>",       "<1a/>",
      "<a:b:c xmlns:a='u'/>", "<a: xmlns:a='u'/>",   "<-a/>",                "<a-b.c_d/>",
      "<?xml version='1.0'?><a/>", "<?xml version='1.1'?><a/>", "<?xml version=\"1.0\" encoding=\"latin1\"?><a/>",
      "<?xml version='1.0' standalone='maybe'?><a/>", "<?xml version='1.0' standalone='yes' encoding='UTF-8'?><a/>",
      " <?xml version='1.0'?><a/>", "<?xml  version='1.0'  ?><a/>", "<?xmlversion='1.0'?><a/>",
      "<a/>\n\t ",           "<a/><!-- c -->",       "<a/><?pi?>",           "<a><!-- c --></a>",
      "<a><![CDATA[x]]></a>", "<a>\r\n\r</a>",       "<a b='\r\n\t'/>",      "<a>&#13;&#xD;</a>",
      QStringLiteral("<a>") + QChar(0xFFFE) + QStringLiteral("</a>"),
      QStringLiteral("<a>") + QChar(0x7F) + QChar(0x85) + QChar(0xFDD0) + QStringLiteral("</a>"),
      QStringLiteral("<a>") + QChar(0xDC00) + QChar(0xD800) + QStringLiteral("</a>"),
      QStringLiteral("<") + QChar(0xE0) + QStringLiteral("/>"),
      QStringLiteral("<a ") + QChar(0xE0) + QStringLiteral("='1'/>"),
      QStringLiteral("\xFEFF<a/>"),
  };
  for (const QString& e : edges) expect_agree(e, "edge");
}

// Random damage of a real table document: bytes replaced by XML's special characters,
// dropped, doubled or cut; whatever the fast reader still accepts, Qt reads alike.
TEST(HostileXml, RandomDamageOfATableDocument) {
  const QString doc = table_document();
  const QString specials = QStringLiteral("<>&;'\"=/!?:#x \r\n\t]-[") + QChar(0) + QChar(0xD800) +
                           QChar(0xFFFF) + QChar(0xE9);
  std::mt19937 rng(20261221);
  int accepted = 0;
  for (int i = 0; i < 20000; ++i) {
    QString d = doc;
    const int edits = 1 + int(rng() % 3);
    for (int e = 0; e < edits && !d.isEmpty(); ++e) {
      const qsizetype at = qsizetype(rng() % d.size());
      switch (rng() % 4) {
        case 0: d[at] = specials[qsizetype(rng() % specials.size())]; break;
        case 1: d.remove(at, 1 + qsizetype(rng() % 3)); break;
        case 2: d.insert(at, specials[qsizetype(rng() % specials.size())]); break;
        default: d.truncate(at); break;
      }
    }
    if (plain_tokens(d)) ++accepted;
    expect_agree(d, "damaged");
    if (HasFailure()) return;
  }
  EXPECT_GT(accepted, 100);  // the damage does leave documents the fast reader reads
}

// Every hostile input read as a table document: a message, nothing resolved, no crash.
TEST(HostileXml, TableReaderRefusesEachWithAMessage) {
  for (const auto& [what, doc, well_formed, table] : hostile_documents()) {
    auto t = soap::read_first_table(doc);
    if (table) continue;  // read, and read without running out of stack
    ASSERT_FALSE(t.ok()) << what;
    EXPECT_FALSE(t.message().empty()) << what;
    EXPECT_EQ(t.message().find("lol"), std::string::npos) << what;  // nothing expanded
  }
}

const bool qt_env = testsupport::register_qt_core_app("soap_tests");

// Hostile bytes as the body of an answer: invalid UTF-8, NUL bytes, DTDs, deep nesting,
// truncation, in the envelope or in the table it carries. Each is a failure, none a crash.
TEST(HostileXml, AnswerEnvelopesAreRefusedAsUnreadable) {
  docvarn::Simulator sim;  // its description, with the endpoint moved to a hostile server
  ASSERT_TRUE(sim.start(0));
  soap::Settings s;
  s.wsdl_url = sim.wsdl_url();
  auto bound = soap::Client::bind(s);
  ASSERT_TRUE(bound.ok());
  soap::ServiceDescription d = bound.value()->description();

  const QByteArray head =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap:Envelope "
      "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
      "<m:Ritorna_RistorantiResponse xmlns:m=\"urn:x\"><Ritorna_RistorantiResult>";
  const QByteArray tail = "</Ritorna_RistorantiResult></m:Ritorna_RistorantiResponse></soap:Body></soap:Envelope>";
  QString table = table_document();
  table.replace(u'&', QLatin1String("&amp;")).replace(u'<', QLatin1String("&lt;"));
  const QByteArray good = head + table.toUtf8() + tail;
  const QByteArray deep = [] {
    QByteArray b;
    for (int i = 0; i < kDeep; ++i) b += "<a>";
    return b;
  }();
  const std::vector<std::pair<const char*, QByteArray>> bodies = {
      {"invalid UTF-8", QByteArray(good).replace("gi\xc3\xa0", "gi\xc3\x28")},
      {"overlong UTF-8", QByteArray(good).replace("gi\xc3\xa0", "gi\xc0\xbc")},
      {"NUL byte", QByteArray(good).replace("gi\xc3\xa0", QByteArray("gi\0a", 4))},
      {"DTD with entities", "<?xml version=\"1.0\"?><!DOCTYPE soap:Envelope [<!ENTITY a \"b\">"
                            "<!ENTITY c \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>" +
                                QByteArray(good).mid(38).replace("Result>", "Result>&c;")},
      {"deep nesting in the result", head + deep},
      {"deep nesting in the body", QByteArray(head).replace("<Ritorna_RistorantiResult>", deep)},
      {"deep nesting in a fault",
       "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
       "<soap:Fault><faultcode>soap:Server</faultcode><detail>" + deep},
      {"cut short", good.left(good.size() / 2)},
      {"table cut short", head + table.left(table.size() / 2).toUtf8() + tail},
  };
  testsupport::LoopbackServer loopback;
  httplib::Server& server = loopback.server();
  const int port = loopback.port();
  for (size_t i = 0; i < bodies.size(); ++i) {
    const std::string path = "/h" + std::to_string(i);
    const QByteArray body = bodies[i].second;
    server.Post(path, [body](const httplib::Request&, httplib::Response& res) {
      res.set_content(body.toStdString(), "text/xml; charset=utf-8");
    });
  }
  // The intact answer is read, so the refusals below come from the damage alone.
  server.Post("/good", [good](const httplib::Request&, httplib::Response& res) {
    res.set_content(good.toStdString(), "text/xml; charset=utf-8");
  });
  d.endpoint = QUrl(QStringLiteral("http://127.0.0.1:%1/good").arg(port));
  {
    soap::Client client(s, d);
    auto r = client.call_table(QStringLiteral("Ritorna_Ristoranti"), {QStringLiteral("3")});
    EXPECT_TRUE(r.ok()) << r.failure().user_text().toStdString();
  }
  for (size_t i = 0; i < bodies.size(); ++i) {
    d.endpoint = QUrl(QStringLiteral("http://127.0.0.1:%1/h%2").arg(port).arg(i));
    soap::Client client(s, d);
    auto r = client.call_table(QStringLiteral("Ritorna_Ristoranti"), {QStringLiteral("3")});
    ASSERT_FALSE(r.ok()) << bodies[i].first;
    // A fault whose code was read before the damage is still reported as the fault.
    const int expected = bodies[i].second.contains("<soap:Fault>") ? soap::kSoapFault
                                                                    : soap::kUnreadableAnswer;
    EXPECT_EQ(r.failure().number, expected)
        << bodies[i].first << ": " << r.failure().user_text().toStdString();
    EXPECT_TRUE(r.failure().user_text().startsWith(QStringLiteral("Error: %1 - ").arg(expected)))
        << bodies[i].first;
  }
}

}  // namespace
