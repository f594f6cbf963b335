/*
 * Speaks SOAP 1.1 for the service: it writes the WSDL, turns a request body into an operation with
 * its arguments, and wraps results and faults in envelopes. The table from operation_specs()
 * drives the WSDL, and find_operation() gives read_request the parameter list by which it orders
 * the arguments. Style chooses between rpc/encoded and document/literal in the description and in
 * the answers, while reading takes both forms alike, since it compares local names only. The
 * description and the answers must therefore be changed together. The functions keep no state
 * between calls.
 */
#include "docvarn-sim/envelope.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cstring>

namespace docvarn {

namespace {

// These are identifiers compared as exact strings, not pages to fetch. answer_envelope spells the
// envelope, schema and encoding ones out again in its literals, so a change here has to be
// repeated there.
const QString kWsdlNs = QStringLiteral("http://schemas.xmlsoap.org/wsdl/");
const QString kWsdlSoapNs = QStringLiteral("http://schemas.xmlsoap.org/wsdl/soap/");
const QString kXsdNs = QStringLiteral("http://www.w3.org/2001/XMLSchema");
const QString kXsiNs = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
const QString kEnvNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString kEncNs = QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");
const QString kHttpTransport = QStringLiteral("http://schemas.xmlsoap.org/soap/http");

QString tns() { return QString::fromLatin1(kTargetNamespace); }

// readElementText(IncludeChildElements) without its recursion (a request nested a million
// levels deep must not exhaust the stack): the text inside the current element, up to
// and including its end.
QString element_text(QXmlStreamReader& r) {
  QString text;
  // Counts the elements open inside the current one. For <a>x<b>y</b>z</a>, entered after the
  // start of a, b raises it to 1 and its end brings it back to 0; the end of a then finds 0 and
  // stops, giving "xyz". Malformed input ends the loop through atEnd(), so the caller has to check
  // hasError().
  long depth = 0;
  while (!r.atEnd()) {
    const auto t = r.readNext();
    if (t == QXmlStreamReader::Characters || t == QXmlStreamReader::EntityReference) text += r.text();
    else if (t == QXmlStreamReader::StartElement) ++depth;
    else if (t == QXmlStreamReader::EndElement && depth-- == 0) break;
  }
  return text;
}
QString soap_action(const char* op) { return tns() + QLatin1Char('/') + QLatin1String(op); }

}  // namespace

// Writes the sections in the order types, messages, portType, binding, service. They refer to one
// another by name ("tns:" plus a name built in an earlier section), so a suffix such as "Request"
// or "Response" must be changed everywhere it appears.
QString service_description(Style style, const QString& endpoint) {
  const bool rpc = style == Style::Rpc;
  QString out;
  QXmlStreamWriter w(&out);
  w.setAutoFormatting(true);
  w.writeStartDocument();
  // Namespaces declared before the first element land on definitions. The prefixes have to be
  // fixed here because values such as "tns:..." and "xsd:string" are plain text to the writer,
  // which would not declare a prefix for them.
  w.writeNamespace(kWsdlNs, QStringLiteral("wsdl"));
  w.writeNamespace(kWsdlSoapNs, QStringLiteral("soap"));
  w.writeNamespace(kXsdNs, QStringLiteral("xsd"));
  w.writeNamespace(tns(), QStringLiteral("tns"));
  if (rpc) w.writeNamespace(kEncNs, QStringLiteral("soapenc"));
  w.writeStartElement(kWsdlNs, QStringLiteral("definitions"));
  w.writeAttribute(QStringLiteral("name"), QStringLiteral("DocVarn"));
  w.writeAttribute(QStringLiteral("targetNamespace"), tns());

  const auto& ops = operation_specs();
  // Only document style needs a schema, because its messages point to elements. In rpc style the
  // message parts name the xsd types directly.
  if (!rpc) {
    w.writeStartElement(kWsdlNs, QStringLiteral("types"));
    w.writeStartElement(kXsdNs, QStringLiteral("schema"));
    w.writeAttribute(QStringLiteral("targetNamespace"), tns());
    // Makes the children belong to the target namespace as well, which answer_envelope matches
    // with a default xmlns on the response element.
    w.writeAttribute(QStringLiteral("elementFormDefault"), QStringLiteral("qualified"));
    for (const OperationSpec& op : ops) {
      const QString name = QLatin1String(op.name);
      // Writes one element holding a sequence with an entry for each parameter, in the order of
      // the table. It serves both the request and the response.
      auto wrapper = [&w](const QString& element, const std::vector<Parameter>& children) {
        w.writeStartElement(kXsdNs, QStringLiteral("element"));
        w.writeAttribute(QStringLiteral("name"), element);
        w.writeStartElement(kXsdNs, QStringLiteral("complexType"));
        w.writeStartElement(kXsdNs, QStringLiteral("sequence"));
        for (const Parameter& p : children) {
          // Attributes written after writeEmptyElement still belong to that element, until the
          // next one starts.
          w.writeEmptyElement(kXsdNs, QStringLiteral("element"));
          w.writeAttribute(QStringLiteral("name"), QLatin1String(p.name));
          w.writeAttribute(QStringLiteral("type"), QStringLiteral("xsd:") + QLatin1String(p.xsd_type));
          w.writeAttribute(QStringLiteral("minOccurs"), QStringLiteral("1"));
          w.writeAttribute(QStringLiteral("maxOccurs"), QStringLiteral("1"));
        }
        // Closes sequence, complexType and element.
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndElement();
      };
      wrapper(name, op.parameters);
      // Kept in a variable so that the characters behind c_str() outlive the call to wrapper.
      const std::string result = std::string(op.name) + "Result";
      wrapper(name + QStringLiteral("Response"), {{result.c_str(), "string"}});
    }
    w.writeEndElement();  // schema
    w.writeEndElement();  // types
  }

  for (const OperationSpec& op : ops) {
    const QString name = QLatin1String(op.name);
    w.writeStartElement(kWsdlNs, QStringLiteral("message"));
    w.writeAttribute(QStringLiteral("name"), name + QStringLiteral("Request"));
    // An rpc message has one typed part for each parameter. A document message has a single part
    // that points to the wrapper element from the schema.
    if (rpc) {
      for (const Parameter& p : op.parameters) {
        w.writeEmptyElement(kWsdlNs, QStringLiteral("part"));
        w.writeAttribute(QStringLiteral("name"), QLatin1String(p.name));
        w.writeAttribute(QStringLiteral("type"), QStringLiteral("xsd:") + QLatin1String(p.xsd_type));
      }
    } else {
      w.writeEmptyElement(kWsdlNs, QStringLiteral("part"));
      w.writeAttribute(QStringLiteral("name"), QStringLiteral("parameters"));
      w.writeAttribute(QStringLiteral("element"), QStringLiteral("tns:") + name);
    }
    w.writeEndElement();
    w.writeStartElement(kWsdlNs, QStringLiteral("message"));
    w.writeAttribute(QStringLiteral("name"), name + QStringLiteral("Response"));
    w.writeEmptyElement(kWsdlNs, QStringLiteral("part"));
    if (rpc) {
      w.writeAttribute(QStringLiteral("name"), name + QStringLiteral("Result"));
      w.writeAttribute(QStringLiteral("type"), QStringLiteral("xsd:string"));
    } else {
      w.writeAttribute(QStringLiteral("name"), QStringLiteral("parameters"));
      w.writeAttribute(QStringLiteral("element"), QStringLiteral("tns:") + name + QStringLiteral("Response"));
    }
    w.writeEndElement();
  }

  w.writeStartElement(kWsdlNs, QStringLiteral("portType"));
  w.writeAttribute(QStringLiteral("name"), QStringLiteral("DocVarnSoapPortType"));
  for (const OperationSpec& op : ops) {
    const QString name = QLatin1String(op.name);
    w.writeStartElement(kWsdlNs, QStringLiteral("operation"));
    w.writeAttribute(QStringLiteral("name"), name);
    if (rpc) {
      // The names joined by spaces, in the order of the table, which is also the order of the
      // arguments in a Request.
      QStringList order;
      for (const Parameter& p : op.parameters) order << QLatin1String(p.name);
      w.writeAttribute(QStringLiteral("parameterOrder"), order.join(QLatin1Char(' ')));
    }
    w.writeEmptyElement(kWsdlNs, QStringLiteral("input"));
    w.writeAttribute(QStringLiteral("message"), QStringLiteral("tns:") + name + QStringLiteral("Request"));
    w.writeEmptyElement(kWsdlNs, QStringLiteral("output"));
    w.writeAttribute(QStringLiteral("message"), QStringLiteral("tns:") + name + QStringLiteral("Response"));
    w.writeEndElement();
  }
  w.writeEndElement();  // portType

  w.writeStartElement(kWsdlNs, QStringLiteral("binding"));
  w.writeAttribute(QStringLiteral("name"), QStringLiteral("DocVarnSoapBinding"));
  w.writeAttribute(QStringLiteral("type"), QStringLiteral("tns:DocVarnSoapPortType"));
  // The soap:binding inside the wsdl:binding; its style is repeated on each operation below.
  w.writeEmptyElement(kWsdlSoapNs, QStringLiteral("binding"));
  w.writeAttribute(QStringLiteral("style"), rpc ? QStringLiteral("rpc") : QStringLiteral("document"));
  w.writeAttribute(QStringLiteral("transport"), kHttpTransport);
  for (const OperationSpec& op : ops) {
    w.writeStartElement(kWsdlNs, QStringLiteral("operation"));
    w.writeAttribute(QStringLiteral("name"), QLatin1String(op.name));
    w.writeEmptyElement(kWsdlSoapNs, QStringLiteral("operation"));
    w.writeAttribute(QStringLiteral("soapAction"), soap_action(op.name));
    w.writeAttribute(QStringLiteral("style"), rpc ? QStringLiteral("rpc") : QStringLiteral("document"));
    // Input and output are described alike, so one loop writes both.
    for (const char* dir : {"input", "output"}) {
      w.writeStartElement(kWsdlNs, QLatin1String(dir));
      w.writeEmptyElement(kWsdlSoapNs, QStringLiteral("body"));
      // In rpc style the wrapper element is defined nowhere in a schema, so its namespace has to
      // be given here. In document style the referenced element already carries it.
      if (rpc) {
        w.writeAttribute(QStringLiteral("use"), QStringLiteral("encoded"));
        w.writeAttribute(QStringLiteral("namespace"), tns());
        w.writeAttribute(QStringLiteral("encodingStyle"), kEncNs);
      } else {
        w.writeAttribute(QStringLiteral("use"), QStringLiteral("literal"));
      }
      w.writeEndElement();
    }
    w.writeEndElement();
  }
  w.writeEndElement();  // binding

  w.writeStartElement(kWsdlNs, QStringLiteral("service"));
  w.writeAttribute(QStringLiteral("name"), QStringLiteral("DocVarn"));
  w.writeStartElement(kWsdlNs, QStringLiteral("port"));
  w.writeAttribute(QStringLiteral("name"), QStringLiteral("DocVarnSoapPort"));
  w.writeAttribute(QStringLiteral("binding"), QStringLiteral("tns:DocVarnSoapBinding"));
  w.writeEmptyElement(kWsdlSoapNs, QStringLiteral("address"));
  // The address is whatever the caller passes, so the description can name the host and port
  // actually in use.
  w.writeAttribute(QStringLiteral("location"), endpoint);
  w.writeEndElement();
  w.writeEndElement();

  w.writeEndElement();  // definitions
  w.writeEndDocument();
  return out;
}

// On true, out->operation is set and out->arguments has one entry for each parameter, in the order
// of the table. On false, fault holds the text to send back and out may be partly filled. It
// expects a fresh Request: after the loop, an empty operation_name is the sign that no operation
// was met.
bool read_request(const QByteArray& body, Request* out, QString* fault) {
  QXmlStreamReader r(body);
  // Number of open elements: 1 is Envelope, 2 Header or Body, 3 the operation, 4 an argument.
  int depth = 0;
  bool in_envelope = false, in_body = false;
  int op_depth = -1;
  std::vector<bool> filled;
  while (!r.atEnd()) {
    const auto token = r.readNext();
    // The DOCTYPE comes before the root element, so such a request is refused before any of its
    // content is read, and no entities can be declared.
    if (token == QXmlStreamReader::DTD) {
      *fault = QStringLiteral("Richiesta rifiutata: DOCTYPE non ammesso");
      return false;
    }
    if (token == QXmlStreamReader::EntityReference) {
      *fault = QStringLiteral("Richiesta rifiutata: entita' non ammessa");
      return false;
    }
    // An empty element such as <a/> also reports a start and an end, so the count stays balanced.
    if (token == QXmlStreamReader::EndElement) {
      --depth;
      continue;
    }
    if (token != QXmlStreamReader::StartElement) continue;
    ++depth;
    // Copied, because element_text moves the reader on before the name is compared with the
    // parameters.
    const QString name = r.name().toString();
    if (depth == 1) {
      if (name != QLatin1String("Envelope")) {
        *fault = QStringLiteral("Richiesta non SOAP: manca Envelope");
        return false;
      }
      in_envelope = true;
    } else if (depth == 2 && in_envelope) {
      // Set anew for each child of Envelope, so that entries inside a Header are not taken for the
      // operation.
      in_body = name == QLatin1String("Body");
    } else if (depth == 3 && in_body && op_depth < 0) {
      op_depth = depth;
      out->operation_name = name;
      // An unknown name does not stop the loop. The rest is still read, so malformed XML is
      // reported ahead of an unknown operation.
      out->operation = find_operation(name);
      if (out->operation) {
        out->arguments = QStringList();
        // Every place exists from the start, so an argument that is not sent stays a null string
        // and the assignment by index below is always in range.
        for (size_t i = 0; i < out->operation->parameters.size(); ++i) out->arguments.append(QString());
        filled.assign(out->operation->parameters.size(), false);
      }
    } else if (depth == 4 && op_depth == 3 && out->operation) {
      // Read before element_text, since after it the reader no longer stands on this start element
      // and its attributes are gone.
      const bool nil = r.attributes().value(kXsiNs, QStringLiteral("nil")) == QLatin1String("true") ||
                       r.attributes().value(kXsiNs, QStringLiteral("nil")) == QLatin1String("1");
      const QString value = element_text(r);
      --depth;  // element_text consumed the end element
      if (r.hasError()) break;
      const auto& params = out->operation->parameters;
      // An argument is placed by name first, and failing that in the first free place. With
      // parameters a, b, c, a request sending b and then x puts b in place 1 and x in place 0.
      // Once every place is taken, further elements are dropped.
      int index = -1;
      for (size_t i = 0; i < params.size(); ++i)
        if (name == QLatin1String(params[i].name) && !filled[i]) {
          index = static_cast<int>(i);
          break;
        }
      if (index < 0)
        for (size_t i = 0; i < params.size(); ++i)
          if (!filled[i]) {
            index = static_cast<int>(i);
            break;
          }
      if (index >= 0) {
        filled[static_cast<size_t>(index)] = true;
        // A nil argument loses any text it has. An empty element gives a null string too, because
        // element_text starts from one, so nil, empty and missing arguments look the same to the
        // operation.
        out->arguments[index] = nil ? QString() : value;
      }
    }
  }
  // Checked first, because an error may have cut the loop short and the tests below would then
  // give a misleading reason. An error after the operation refuses the request as well.
  if (r.hasError()) {
    *fault = QStringLiteral("XML della richiesta non valido: ") + r.errorString();
    return false;
  }
  if (out->operation_name.isEmpty()) {
    *fault = QStringLiteral("Richiesta SOAP senza operazione");
    return false;
  }
  if (!out->operation) {
    *fault = QStringLiteral("Operazione sconosciuta: ") + out->operation_name;
    return false;
  }
  return true;
}

namespace {
// Text content escaped by hand: answers of the registers and of the document lists run to
// megabytes, most of it markup to escape. The escaped length is counted first, so that the
// envelope is written once into room of its final size.
const char* escape_of(char16_t c) {
  // Enough for element content but not for attribute values, as quotes pass unchanged. A carriage
  // return needs a character reference because XML parsers turn a raw one into a line feed. Null
  // means that the character is written as it is.
  switch (c) {
    case u'&': return "&amp;";
    case u'<': return "&lt;";
    case u'>': return "&gt;";
    case u'\r': return "&#13;";
    default: return nullptr;
  }
}

// Each escaped character adds the length of its replacement less the one it replaces: "a<b" counts
// 3 + 4 - 1 = 6, the length of "a&lt;b".
qsizetype escaped_size(const QString& text) {
  qsizetype n = text.size();
  for (QChar c : text)
    if (const char* rep = escape_of(c.unicode())) n += qsizetype(std::strlen(rep)) - 1;
  return n;
}

// Writes straight into the room made by resize, so the count in escaped_size and the loop here
// must both rely on escape_of; if they differed, the writing would run past the end or leave a
// gap.
void append_escaped(QString& out, const QString& text) {
  const qsizetype at = out.size();
  out.resize(at + escaped_size(text));
  // Taken after the resize, which may move the string's data.
  QChar* o = out.data() + at;
  for (QChar c : text) {
    if (const char* rep = escape_of(c.unicode()))
      while (*rep) *o++ = QLatin1Char(*rep++);
    else
      *o++ = c;
  }
}
}  // namespace

// Puts the result, as text, into the response element of the operation. The operation name is
// inserted without escaping, so it must be a plain XML name.
QString answer_envelope(Style style, const QString& operation, const QString& result) {
  QString out;
  // An estimate that spares repeated growth of a large answer, not a limit: the string still grows
  // if the fixed parts need more.
  out.reserve(escaped_size(result) + 2 * operation.size() + 600);
  // The Envelope tag is left open, because rpc style adds the encodingStyle attribute before
  // closing it.
  out += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                        "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                        "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"");
  if (style == Style::Rpc) {
    out += QStringLiteral(" soap:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><soap:Body>");
    // In rpc style the response element has the tns prefix but the result element has none, and
    // xsi:type states its type. The result is appended apart from arg(), so a "%1" inside it is
    // never taken for a place marker.
    out += QStringLiteral("<tns:%1Response xmlns:tns=\"%2\"><%1Result xsi:type=\"xsd:string\">")
               .arg(operation, tns());
    append_escaped(out, result);
    out += QStringLiteral("</%1Result></tns:%1Response>").arg(operation);
  } else {
    out += QStringLiteral("><soap:Body>");
    // The default xmlns covers both the response and the result element, as the qualified schema
    // in service_description demands.
    out += QStringLiteral("<%1Response xmlns=\"%2\"><%1Result>").arg(operation, tns());
    append_escaped(out, result);
    out += QStringLiteral("</%1Result></%1Response>").arg(operation);
  }
  out += QStringLiteral("</soap:Body></soap:Envelope>");
  return out;
}

// Faults are short, so the ordinary writer does the escaping here. A prefixed code has to use
// "soap", the prefix declared below.
QString fault_envelope(const QString& code, const QString& text, const QString& detail) {
  QString out;
  QXmlStreamWriter w(&out);
  w.writeStartDocument();
  w.writeNamespace(kEnvNs, QStringLiteral("soap"));
  w.writeStartElement(kEnvNs, QStringLiteral("Envelope"));
  w.writeStartElement(kEnvNs, QStringLiteral("Body"));
  w.writeStartElement(kEnvNs, QStringLiteral("Fault"));
  // SOAP 1.1 wants the children of Fault without a namespace, hence the calls that pass none.
  w.writeTextElement(QStringLiteral("faultcode"), code);
  w.writeTextElement(QStringLiteral("faultstring"), text);
  if (!detail.isEmpty()) w.writeTextElement(QStringLiteral("detail"), detail);
  w.writeEndElement();
  w.writeEndElement();
  w.writeEndElement();
  w.writeEndDocument();
  return out;
}

}  // namespace docvarn
