#include "platform/soap/table_xml.h"

#include <QDate>
#include <QHash>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

#include "platform/soap/plain_xml.h"

namespace soap {
namespace {

using platform::Error;
using platform::Result;

constexpr auto kXsNs = "http://www.w3.org/2001/XMLSchema";
constexpr auto kMsdataNs = "urn:schemas-microsoft-com:xml-msdata";

// The schema part of a document, kept as a small tree: it is short, and a tree lets the
// interpretation ignore the order and the extra annotations a writer may add.
struct Node {
  QString local;  // local name (namespace ignored: only xs: elements live in the schema)
  QHash<QString, QString> attrs;  // by local name
  std::vector<std::unique_ptr<Node>> children;

  const Node* child(const QString& name) const {
    for (const auto& c : children)
      if (c->local == name) return c.get();
    return nullptr;
  }
  QString attr(const QString& name) const { return attrs.value(name); }
};

// A schema of data set tables is about a dozen levels deep. Deeper nesting is refused
// before it is read: the tree is built and dropped by recursion, and a hostile document
// nested a million levels deep would otherwise exhaust the stack.
constexpr int kMaxSchemaDepth = 64;

// The subtree of the current element, or nullptr when it is nested deeper than allowed.
std::unique_ptr<Node> read_subtree(QXmlStreamReader& r, int depth = 1) {
  if (depth > kMaxSchemaDepth) return nullptr;
  auto node = std::make_unique<Node>();
  node->local = r.name().toString();
  for (const auto& a : r.attributes()) node->attrs.insert(a.name().toString(), a.value().toString());
  while (r.readNextStartElement()) {
    auto child = read_subtree(r, depth + 1);
    if (!child) return nullptr;
    node->children.push_back(std::move(child));
  }
  return node;
}

QString strip_prefix(const QString& qname) {
  const qsizetype colon = qname.indexOf(u':');
  return colon < 0 ? qname : qname.mid(colon + 1);
}

// True when `name` is an XML name without a colon: what a table or field may be called,
// since each becomes the name of its rows' or values' elements and the documents declare
// no namespace prefix for them. The judge is the XML reader itself (QXmlStreamReader, as
// on the other side of the exchange): `<name/>` must read as one element of that name.
bool is_xml_name(const QString& name) {
  if (name.isEmpty() || name.contains(u':')) return false;
  QXmlStreamReader r(u'<' + name + QStringLiteral("/>"));
  bool named = false;
  while (!r.atEnd()) {
    if (r.readNext() == QXmlStreamReader::StartElement)
      named = !named && r.name() == name && r.attributes().isEmpty();
  }
  return named && !r.hasError();
}

// One table of the schema: its name as written and its fields.
struct TableSchema {
  QString name;
  QString key;  // lower case, to match row elements
  xbase::Structure fields;
  QHash<QString, int> index;  // lower-case field name -> position
};

xbase::Field field_of(const Node& el) {
  xbase::Field f;
  f.name = el.attr(QStringLiteral("name")).toLower().toStdString();
  QString base = strip_prefix(el.attr(QStringLiteral("type")));
  int max_length = -1, total = -1, fraction = -1;
  if (base.isEmpty()) {
    if (const Node* st = el.child(QStringLiteral("simpleType"))) {
      if (const Node* rs = st->child(QStringLiteral("restriction"))) {
        base = strip_prefix(rs->attr(QStringLiteral("base")));
        for (const auto& facet : rs->children) {
          bool ok = false;
          const int v = facet->attr(QStringLiteral("value")).toInt(&ok);
          if (!ok) continue;
          if (facet->local == u"maxLength" || facet->local == u"length") max_length = v;
          else if (facet->local == u"totalDigits") total = v;
          else if (facet->local == u"fractionDigits") fraction = v;
        }
      }
    }
  }
  base = base.toLower();
  if (base == u"decimal") {
    f.type = 'N';
    if (total < 0 && fraction < 0) {
      f.width = 18;
      f.decimals = 4;
    } else {
      f.width = total < 0 ? 18 : total;
      f.decimals = fraction < 0 ? 0 : fraction;
    }
  } else if (base == u"int" || base == u"long" || base == u"short" || base == u"integer" ||
             base == u"byte" || base == u"unsignedint" || base == u"unsignedshort" ||
             base == u"unsignedbyte" || base == u"unsignedlong") {
    f.type = 'N';
    f.width = 10;
  } else if (base == u"double" || base == u"float") {
    f.type = 'N';
    f.width = 18;
    f.decimals = 4;
  } else if (base == u"date" || base == u"datetime") {
    f.type = 'D';
    f.width = 8;
  } else if (base == u"boolean") {
    f.type = 'L';
    f.width = 1;
  } else if (max_length > 0 && max_length <= 254) {
    f.type = 'C';
    f.width = max_length;
  } else {
    // xs:string without a length, or a type this layout does not use: free text.
    f.type = 'M';
    f.width = 4;
  }
  if (f.type == 'N') {
    f.width = std::clamp(f.width, 1, 20);
    if (f.decimals > 0 && f.decimals > f.width - 2) f.decimals = std::max(0, f.width - 2);
  }
  return f;
}

// The tables an inline schema declares: the children of the data set element
// (msdata:IsDataSet="true"), or, lacking one, every top-level element with a complex type.
Result<std::vector<TableSchema>> tables_of(const Node& schema) {
  std::vector<const Node*> table_nodes;
  const Node* dataset = nullptr;
  for (const auto& top : schema.children)
    if (top->local == u"element" && top->attr(QStringLiteral("IsDataSet")).toLower() == u"true")
      dataset = top.get();
  auto collect_group = [&](const Node* ct) {
    if (!ct) return;
    for (const auto& group : ct->children)
      if (group->local == u"choice" || group->local == u"sequence" || group->local == u"all")
        for (const auto& el : group->children)
          if (el->local == u"element") table_nodes.push_back(el.get());
  };
  if (dataset) {
    collect_group(dataset->child(QStringLiteral("complexType")));
  } else {
    for (const auto& top : schema.children)
      if (top->local == u"element" && top->child(QStringLiteral("complexType")))
        table_nodes.push_back(top.get());
  }
  std::vector<TableSchema> out;
  for (const Node* tn : table_nodes) {
    TableSchema t;
    t.name = tn->attr(QStringLiteral("name"));
    t.key = t.name.toLower();
    if (t.key.isEmpty()) continue;
    if (!is_xml_name(t.name))
      return platform::fail(
          QStringLiteral("lo schema del documento dichiara una tabella dal nome non valido: \"%1\"")
              .arg(t.name.left(60))
              .toStdString());
    bool duplicate = false;
    for (const auto& seen : out) duplicate = duplicate || seen.key == t.key;
    if (duplicate) continue;
    if (const Node* ct = tn->child(QStringLiteral("complexType"))) {
      for (const auto& group : ct->children) {
        if (group->local != u"sequence" && group->local != u"all" && group->local != u"choice")
          continue;
        for (const auto& el : group->children) {
          if (el->local != u"element") continue;
          xbase::Field f = field_of(*el);
          const QString key = QString::fromStdString(f.name);
          if (f.name.empty()) continue;
          if (!is_xml_name(el->attr(QStringLiteral("name"))))
            return platform::fail(
                QStringLiteral("la tabella %1 del documento dichiara un campo dal nome non valido: "
                               "\"%2\"")
                    .arg(t.name, el->attr(QStringLiteral("name")).left(60))
                    .toStdString());
          if (t.index.contains(key)) continue;
          t.index.insert(key, int(t.fields.size()));
          t.fields.push_back(std::move(f));
        }
      }
    }
    out.push_back(std::move(t));
  }
  return out;
}

// A row as found in the document, before its schema is applied.
struct RawRow {
  QString table;  // lower case
  std::vector<std::pair<QString, QString>> values;  // lower-case field name, text
};

QString where(const QXmlStreamReader& r) {
  return QStringLiteral(" (riga %1, colonna %2)").arg(r.lineNumber()).arg(r.columnNumber());
}

Error bad(const QString& what) { return platform::fail(what.toStdString()); }

// The value of one field's text, or nullopt when the text is not valid for the type.
std::optional<xbase::Value> convert(const xbase::Field& f, const QString& text) {
  if (f.type != 'N' && f.type != 'D' && f.type != 'L') return xbase::Value{text.toStdString()};
  const QStringView t = QStringView(text).trimmed();
  switch (f.type) {
    case 'N': {
      bool ok = false;
      const double v = t.toDouble(&ok);  // C locale: '.' decimal point, no grouping
      if (!ok || !std::isfinite(v)) return std::nullopt;
      return xbase::Value{v};
    }
    case 'D': {
      if (t.isEmpty()) return xbase::Value{xbase::Date{}};
      if (t.size() < 10) return std::nullopt;
      const QStringView rest = t.mid(10);
      if (!rest.isEmpty() && !rest.startsWith(u'T') && !rest.startsWith(u'Z') &&
          !rest.startsWith(u'+') && !rest.startsWith(u'-'))
        return std::nullopt;
      // yyyy-mm-dd in ASCII digits, the form every writer uses, without the general parser.
      auto digits = [&](int from, int n) {
        int v = 0;
        for (int i = from; i < from + n; ++i) {
          const char16_t c = t[i].unicode();
          if (c < u'0' || c > u'9') return -1;
          v = v * 10 + (c - u'0');
        }
        return v;
      };
      const int y = digits(0, 4), m = digits(5, 2), day = digits(8, 2);
      if (y >= 0 && m >= 0 && day >= 0 && t[4] == u'-' && t[7] == u'-') {
        if (y < 1 || !QDate::isValid(y, m, day)) return std::nullopt;
        return xbase::Value{xbase::Date{y, m, day}};
      }
      const QDate d = QDate::fromString(t.left(10).toString(), QStringLiteral("yyyy-MM-dd"));
      if (!d.isValid() || d.year() < 1) return std::nullopt;
      return xbase::Value{xbase::Date{d.year(), d.month(), d.day()}};
    }
    case 'L': {
      const QString l = t.toString().toLower();
      if (l.isEmpty() || l == u"false" || l == u"0") return xbase::Value{false};
      if (l == u"true" || l == u"1") return xbase::Value{true};
      return std::nullopt;
    }
    default:
      return std::nullopt;  // unreachable: texts are taken above
  }
}

// What a document holds before its schema is applied: the first schema and every row.
struct Collected {
  bool root_seen = false;
  std::unique_ptr<Node> schema;
  std::vector<RawRow> rows;
};

// The document read by the plain reader (plain_xml.h), or nullopt when it lies outside
// what that reader takes; then collect_full() reads it and says what is wrong.
std::optional<Collected> collect_plain(const QString& xml) {
  using detail::PlainXml;
  using T = PlainXml::Token;
  PlainXml x(xml);
  Collected c;
  if (x.next() != T::StartElement) return std::nullopt;
  c.root_seen = true;
  // Lower-case names, one shared string per spelling met (a few dozen in a document).
  QHash<QStringView, QString> lower;
  auto lower_of = [&](QStringView name) -> const QString& {
    auto it = lower.find(name);
    if (it == lower.end()) it = lower.insert(name, name.toString().toLower());
    return it.value();
  };
  auto subtree = [&](auto&& self, int depth) -> std::unique_ptr<Node> {
    if (depth > kMaxSchemaDepth) return nullptr;  // collect_full() says so
    auto node = std::make_unique<Node>();
    node->local = x.local_name().toString();
    for (const auto& a : x.attributes()) node->attrs.insert(a.local.toString(), a.value);
    for (;;) {
      const T t = x.next();
      if (t == T::Text) continue;
      if (t == T::EndElement) return node;
      if (t != T::StartElement) return nullptr;
      auto child = self(self, depth + 1);
      if (!child) return nullptr;
      node->children.push_back(std::move(child));
    }
  };
  size_t fields_per_row = 0;  // the widest row so far: rows of one table are alike
  for (;;) {  // children of the root
    T t = x.next();
    if (t == T::Text) continue;
    if (t == T::EndElement) break;
    if (t != T::StartElement) return std::nullopt;
    if (x.local_name() == u"schema" && x.namespace_uri() == QLatin1String(kXsNs)) {
      if (!c.schema) {
        c.schema = subtree(subtree, 1);
        if (!c.schema) return std::nullopt;
      } else if (!x.skip_element()) {
        return std::nullopt;
      }
      continue;
    }
    RawRow row;
    row.table = lower_of(x.local_name());
    row.values.reserve(fields_per_row);
    for (;;) {  // the row's fields
      t = x.next();
      if (t == T::Text) continue;
      if (t == T::EndElement) break;
      if (t != T::StartElement) return std::nullopt;
      const QString& name = lower_of(x.local_name());
      QString text;
      for (int pieces = 0;; ++pieces) {
        t = x.next();
        if (t == T::EndElement) break;
        if (t != T::Text || pieces > 0) return std::nullopt;  // a field holding elements
        // The document outlives the rows: text that needed no decoding is not copied.
        text = x.decoded() ? x.text().toString()
                           : QString::fromRawData(x.text().data(), x.text().size());
      }
      row.values.emplace_back(name, std::move(text));
    }
    fields_per_row = std::max(fields_per_row, row.values.size());
    c.rows.push_back(std::move(row));
  }
  if (x.next() != T::EndDocument) return std::nullopt;
  return c;
}

Result<Collected> collect_full(const QString& xml) {
  QXmlStreamReader r(xml);
  Collected c;
  // Entities other than the predefined ones can only come from a DTD, which is refused
  // before any of its declarations is used.
  while (!r.atEnd()) {
    const auto token = r.readNext();
    if (token == QXmlStreamReader::DTD)
      return bad(QStringLiteral("il documento della tabella dichiara un DTD, non accettato"));
    if (token == QXmlStreamReader::EntityReference)
      return bad(QStringLiteral("il documento della tabella usa un'entità non dichiarata") + where(r));
    if (token != QXmlStreamReader::StartElement) continue;
    if (c.root_seen) break;  // unreachable: the root's content is read below
    c.root_seen = true;
    // Children of the root: the schema and the rows of every table, in any order.
    while (r.readNextStartElement()) {
      if (r.name() == u"schema" && r.namespaceUri() == QLatin1String(kXsNs)) {
        if (!c.schema) {
          c.schema = read_subtree(r);
          if (!c.schema && !r.hasError())
            return bad(QStringLiteral("lo schema del documento è annidato oltre %1 livelli")
                           .arg(kMaxSchemaDepth) +
                       where(r));
        } else {
          r.skipCurrentElement();
        }
        continue;
      }
      RawRow row;
      row.table = r.name().toString().toLower();
      while (r.readNextStartElement()) {
        QString name = r.name().toString().toLower();
        QString text = detail::element_text(r);
        row.values.emplace_back(std::move(name), std::move(text));
      }
      if (r.hasError()) break;
      c.rows.push_back(std::move(row));
    }
    if (r.hasError()) break;
    // Anything after the root element is only checked for being well formed.
  }
  if (r.hasError())
    return bad(QStringLiteral("il documento della tabella non è XML valido: ") + r.errorString() +
               where(r));
  return c;
}

Result<std::vector<xbase::Table>> parse(const QString& xml, bool first_only) {
  if (xml.trimmed().isEmpty()) return bad(QStringLiteral("la risposta non contiene un documento XML"));
  std::optional<Collected> plain = collect_plain(xml);
  if (!plain) {
    auto full = collect_full(xml);
    if (!full.ok()) return full.error();
    plain = std::move(full.value());
  }
  const std::unique_ptr<Node>& schema = plain->schema;
  const std::vector<RawRow>& rows = plain->rows;
  if (!plain->root_seen) return bad(QStringLiteral("la risposta non contiene un documento XML"));
  if (!schema) return bad(QStringLiteral("il documento della tabella non ha lo schema"));

  auto declared = tables_of(*schema);
  if (!declared.ok()) return declared.error();
  std::vector<TableSchema> schemas = std::move(declared.value());
  if (schemas.empty()) return bad(QStringLiteral("lo schema del documento non dichiara alcuna tabella"));
  if (first_only) schemas.resize(1);
  for (const auto& s : schemas)
    if (s.fields.empty())
      return bad(QStringLiteral("la tabella %1 del documento non ha campi").arg(s.name));

  std::vector<xbase::Table> tables;
  tables.reserve(schemas.size());
  QHash<QString, int> by_name;
  for (const auto& s : schemas) {
    by_name.insert(s.key, int(tables.size()));
    tables.push_back(xbase::Table::in_memory(s.key.toStdString(), s.fields));
  }
  std::vector<long> row_numbers(tables.size(), 0);
  // Per table, the field position each element of its last row resolved to (-1 unknown):
  // the rows of a table repeat their elements in one order, so a row's names are mostly
  // confirmed by one comparison each instead of a look-up.
  std::vector<std::vector<int>> last_order(tables.size());
  std::vector<std::vector<QString>> keys(tables.size());
  // Per table, each schema field's position in the table, resolved once.
  std::vector<std::vector<int>> places(tables.size());
  for (size_t ti = 0; ti < schemas.size(); ++ti) {
    keys[ti].resize(schemas[ti].fields.size());
    for (auto it = schemas[ti].index.cbegin(); it != schemas[ti].index.cend(); ++it)
      keys[ti][size_t(it.value())] = it.key();
    for (const xbase::Field& f : schemas[ti].fields) places[ti].push_back(tables[ti].field_index(f.name));
  }
  xbase::Positional values;
  for (const RawRow& raw : rows) {
    const auto it = by_name.constFind(raw.table);
    if (it == by_name.constEnd()) continue;  // rows of a table not declared (or not wanted)
    const int ti = it.value();
    const TableSchema& s = schemas[ti];
    std::vector<int>& order = last_order[size_t(ti)];
    const std::vector<QString>& key_of = keys[size_t(ti)];
    if (order.size() < raw.values.size()) order.resize(raw.values.size(), -1);
    const long rowno = ++row_numbers[ti];
    values.clear();
    values.reserve(raw.values.size());
    for (size_t k = 0; k < raw.values.size(); ++k) {
      const auto& [name, text] = raw.values[k];
      int pos = order[k];
      if (pos < 0 || key_of[size_t(pos)] != name) {
        const auto fi = s.index.constFind(name);
        pos = fi == s.index.constEnd() ? -1 : fi.value();
        order[k] = pos;
      }
      if (pos < 0) continue;  // unknown element: ignored
      const xbase::Field& f = s.fields[size_t(pos)];
      // An empty number is the blank number, not 0: the field is left blank.
      if (f.type == 'N' && QStringView(text).trimmed().isEmpty()) continue;
      auto v = convert(f, text);
      if (!v)
        return bad(QStringLiteral("tabella %1, campo %2, riga %3: \"%4\" non è %5")
                       .arg(s.key, name)
                       .arg(rowno)
                       .arg(text.left(40),
                            f.type == 'N'   ? QStringLiteral("un numero valido")
                            : f.type == 'D' ? QStringLiteral("una data valida")
                                            : QStringLiteral("un valore logico valido")));
      values.emplace_back(places[size_t(ti)][size_t(pos)], std::move(*v));
    }
    const platform::Status st = tables[ti].append_by_position(values);
    if (!st.ok())
      return bad(QStringLiteral("tabella %1, riga %2: %3")
                     .arg(s.key)
                     .arg(rowno)
                     .arg(QString::fromStdString(st.message())));
  }
  for (auto& t : tables) t.go_top();
  return tables;
}

// Characters XML 1.0 cannot carry are dropped (carriage returns stay; write_text keeps them).
QString xml_safe(const QString& s) {
  bool clean = true;
  for (QChar c : s) {
    const char16_t u = c.unicode();
    if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE || u == 0xFFFF) {
      clean = false;
      break;
    }
  }
  if (clean) return s;
  QString out;
  out.reserve(s.size());
  for (QChar c : s) {
    const char16_t u = c.unicode();
    if (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') continue;
    if (u == 0xFFFE || u == 0xFFFF) continue;
    out.append(c);
  }
  return out;
}

// Text content as QXmlStreamWriter escapes it, with a carriage return as a character
// reference (XML readers turn a bare one into a line feed). The text is xml_safe.
void append_text(QString& out, const QString& text) {
  const QChar* p = text.constData();
  const QChar* end = p + text.size();
  const QChar* run = p;
  for (; p != end; ++p) {
    const char* rep;
    switch (p->unicode()) {
      case u'<': rep = "&lt;"; break;
      case u'>': rep = "&gt;"; break;
      case u'&': rep = "&amp;"; break;
      case u'"': rep = "&quot;"; break;
      case u'\r': rep = "&#13;"; break;
      default: continue;
    }
    out.append(run, p - run);
    out.append(QLatin1String(rep));
    run = p + 1;
  }
  out.append(run, end - run);
}

QString rtrim(const std::string& utf8) {
  size_t end = utf8.size();
  while (end > 0 && utf8[end - 1] == ' ') --end;
  return QString::fromUtf8(utf8.data(), qsizetype(end));
}

void write_field_schema(QXmlStreamWriter& w, const xbase::Field& f) {
  const QString name = QString::fromStdString(f.name).toLower();
  w.writeStartElement(QStringLiteral("xs:element"));
  w.writeAttribute(QStringLiteral("name"), name);
  switch (f.type) {
    case 'C':
      w.writeAttribute(QStringLiteral("minOccurs"), QStringLiteral("0"));
      w.writeStartElement(QStringLiteral("xs:simpleType"));
      w.writeStartElement(QStringLiteral("xs:restriction"));
      w.writeAttribute(QStringLiteral("base"), QStringLiteral("xs:string"));
      w.writeEmptyElement(QStringLiteral("xs:maxLength"));
      w.writeAttribute(QStringLiteral("value"), QString::number(f.width));
      w.writeEndElement();
      w.writeEndElement();
      break;
    case 'N':
      w.writeAttribute(QStringLiteral("minOccurs"), QStringLiteral("0"));
      w.writeStartElement(QStringLiteral("xs:simpleType"));
      w.writeStartElement(QStringLiteral("xs:restriction"));
      w.writeAttribute(QStringLiteral("base"), QStringLiteral("xs:decimal"));
      w.writeEmptyElement(QStringLiteral("xs:totalDigits"));
      w.writeAttribute(QStringLiteral("value"), QString::number(f.width));
      w.writeEmptyElement(QStringLiteral("xs:fractionDigits"));
      w.writeAttribute(QStringLiteral("value"), QString::number(f.decimals));
      w.writeEndElement();
      w.writeEndElement();
      break;
    case 'D':
      w.writeAttribute(QStringLiteral("type"), QStringLiteral("xs:date"));
      w.writeAttribute(QStringLiteral("minOccurs"), QStringLiteral("0"));
      break;
    case 'L':
      w.writeAttribute(QStringLiteral("type"), QStringLiteral("xs:boolean"));
      w.writeAttribute(QStringLiteral("minOccurs"), QStringLiteral("0"));
      break;
    default:
      w.writeAttribute(QStringLiteral("type"), QStringLiteral("xs:string"));
      w.writeAttribute(QStringLiteral("minOccurs"), QStringLiteral("0"));
      break;
  }
  w.writeEndElement();
}

// The text of field `f` of the current row of `rows`; *omit when the element is left out.
QString value_text(const xbase::Table& rows, const xbase::Field& f, bool* omit) {
  *omit = false;
  if (f.type == 'N') {
    // A blank number (never given a value) is not 0: xs:decimal has no empty value, so the
    // element is left out, and the reader leaves the field blank.
    const std::string stored = rows.text(f.name);
    if (stored.find_first_not_of(' ') == std::string::npos) {
      *omit = true;
      return {};
    }
    return QString::number(rows.number(f.name), 'f', f.decimals);
  }
  const xbase::Value v = rows.value(f.name);
  switch (f.type) {
    case 'D': {
      const xbase::Date d = std::holds_alternative<xbase::Date>(v) ? std::get<xbase::Date>(v)
                                                                   : xbase::Date{};
      if (d.empty()) {
        *omit = true;  // xs:date has no empty value: the element is left out
        return {};
      }
      char buf[24];
      const int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
      return QString::fromLatin1(buf, n);
    }
    case 'L':
      return std::holds_alternative<bool>(v) && std::get<bool>(v) ? QStringLiteral("true")
                                                                  : QStringLiteral("false");
    default:
      return xml_safe(rtrim(std::holds_alternative<std::string>(v) ? std::get<std::string>(v)
                                                                   : std::string{}));
  }
}

using NamedTables = std::vector<std::pair<const xbase::Table*, QString>>;

// Every table and field name becomes an element name: one that is not an XML name would
// make a document no reader takes (`a b` reads as the element `a` with an attribute).
platform::Status check_names(const NamedTables& tables) {
  for (const auto& [t, name] : tables) {
    if (!is_xml_name(name))
      return platform::fail(
          QStringLiteral("la tabella \"%1\" non può essere scritta in XML: il nome non è valido")
              .arg(name.left(60))
              .toStdString());
    for (const auto& f : t->structure()) {
      const QString field = QString::fromStdString(f.name).toLower();  // as written
      if (!is_xml_name(field))
        return platform::fail(QStringLiteral("la tabella %1 non può essere scritta in XML: il nome "
                                             "del campo \"%2\" non è valido")
                                  .arg(name, field.left(60))
                                  .toStdString());
    }
  }
  return {};
}

platform::Status write_document(QString* out, const NamedTables& tables) {
  QXmlStreamWriter w(out);
  w.setAutoFormatting(false);
  w.writeStartDocument();  // declares version 1.0; the encoding is added below
  const QString ds = QStringLiteral("NewDataSet");
  w.writeStartElement(ds);
  w.writeStartElement(QStringLiteral("xs:schema"));
  w.writeAttribute(QStringLiteral("id"), ds);
  w.writeAttribute(QStringLiteral("xmlns"), QString());
  w.writeAttribute(QStringLiteral("xmlns:xs"), QLatin1String(kXsNs));
  w.writeAttribute(QStringLiteral("xmlns:msdata"), QLatin1String(kMsdataNs));
  w.writeStartElement(QStringLiteral("xs:element"));
  w.writeAttribute(QStringLiteral("name"), ds);
  w.writeAttribute(QStringLiteral("msdata:IsDataSet"), QStringLiteral("true"));
  w.writeStartElement(QStringLiteral("xs:complexType"));
  w.writeStartElement(QStringLiteral("xs:choice"));
  w.writeAttribute(QStringLiteral("minOccurs"), QStringLiteral("0"));
  w.writeAttribute(QStringLiteral("maxOccurs"), QStringLiteral("unbounded"));
  for (const auto& [t, name] : tables) {
    w.writeStartElement(QStringLiteral("xs:element"));
    w.writeAttribute(QStringLiteral("name"), name);
    w.writeStartElement(QStringLiteral("xs:complexType"));
    w.writeStartElement(QStringLiteral("xs:sequence"));
    for (const auto& f : t->structure()) write_field_schema(w, f);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
  }
  w.writeEndElement();  // choice
  w.writeEndElement();  // complexType
  w.writeEndElement();  // element
  w.writeEndElement();  // schema

  for (const auto& [t, name] : tables) {
    // A copy walks the rows in record order without moving the caller's cursor.
    // A row that cannot be read (a damaged memo) fails the whole document: a table sent
    // with fewer rows than it holds would pass for the whole of it.
    auto copied = t->copy_to_memory(t->name());
    if (!copied.ok()) return copied.error();
    xbase::Table rows = std::move(copied).value();
    const xbase::Structure& fields = t->structure();
    std::vector<QString> names;
    names.reserve(fields.size());
    for (const auto& f : fields) names.push_back(QString::fromStdString(f.name).toLower());
    // The rows are written straight into the text, as QXmlStreamWriter would write them
    // (it writes to `out` as it goes, and the schema above has closed every start tag):
    // on megabytes of rows the writer's own bookkeeping costs more than the text itself.
    const QString empty_row = u'<' + name + QStringLiteral("/>");
    const qsizetype rows_start = out->size();
    const uint32_t row_count = rows.record_count();
    bool reserved = false;
    for (rows.go_top(); !rows.eof(); rows.skip()) {
      const qsizetype row_start = out->size();
      if (!reserved && row_start > 0 && rows.recno() == 2) {
        // Room for every row the size of the first, rather than a copy at each doubling.
        const qsizetype first_row = row_start - rows_start;
        out->reserve(row_start + first_row * qsizetype(row_count) * 9 / 8 + 64);
        reserved = true;
      }
      *out += u'<';
      *out += name;
      *out += u'>';
      bool any = false;
      for (size_t i = 0; i < fields.size(); ++i) {
        bool omit = false;
        const QString text = value_text(rows, fields[i], &omit);
        if (omit) continue;
        any = true;
        *out += u'<';
        *out += names[i];
        if (text.isEmpty()) {
          *out += QLatin1String("/>");
          continue;
        }
        *out += u'>';
        append_text(*out, text);
        *out += QLatin1String("</");
        *out += names[i];
        *out += u'>';
      }
      if (!any) {
        out->truncate(row_start);
        *out += empty_row;
        continue;
      }
      *out += QLatin1String("</");
      *out += name;
      *out += u'>';
    }
  }
  w.writeEndElement();  // NewDataSet
  w.writeEndDocument();
  // The writer of a QString declares no encoding; the documents travel as UTF-8.
  const QString decl = QStringLiteral("<?xml version=\"1.0\"?>");
  if (out->startsWith(decl))
    out->replace(0, decl.size(), QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
  return {};
}

}  // namespace

Result<xbase::Table> read_first_table(const QString& xml) {
  auto tables = parse(xml, true);
  if (!tables.ok()) return tables.error();
  return std::move(tables.value().front());
}

Result<std::vector<xbase::Table>> read_tables(const QString& xml) { return parse(xml, false); }

Result<QString> write_table(const xbase::Table& table, const QString& name) {
  const QString n = name.isEmpty() ? QString::fromStdString(table.name()) : name;
  const NamedTables named = {{&table, n}};
  if (platform::Status st = check_names(named); !st.ok()) return st.error();
  QString out;
  if (platform::Status st = write_document(&out, named); !st.ok()) return st.error();
  return out;
}

Result<QString> write_tables(const std::vector<const xbase::Table*>& tables) {
  NamedTables named;
  for (const xbase::Table* t : tables)
    if (t) named.emplace_back(t, QString::fromStdString(t->name()));
  if (platform::Status st = check_names(named); !st.ok()) return st.error();
  QString out;
  if (platform::Status st = write_document(&out, named); !st.ok()) return st.error();
  return out;
}

}  // namespace soap
