#include "platform/soap/table_xml.h"

#include <QDate>
#include <QHash>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>
#include <memory>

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

std::unique_ptr<Node> read_subtree(QXmlStreamReader& r) {
  auto node = std::make_unique<Node>();
  node->local = r.name().toString();
  for (const auto& a : r.attributes()) node->attrs.insert(a.name().toString(), a.value().toString());
  while (r.readNextStartElement()) node->children.push_back(read_subtree(r));
  return node;
}

QString strip_prefix(const QString& qname) {
  const qsizetype colon = qname.indexOf(u':');
  return colon < 0 ? qname : qname.mid(colon + 1);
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
std::vector<TableSchema> tables_of(const Node& schema) {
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
          if (f.name.empty() || t.index.contains(key)) continue;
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
  const QString t = text.trimmed();
  switch (f.type) {
    case 'N': {
      if (t.isEmpty()) return xbase::Value{0.0};
      bool ok = false;
      const double v = t.toDouble(&ok);  // C locale: '.' decimal point, no grouping
      if (!ok || !std::isfinite(v)) return std::nullopt;
      return xbase::Value{v};
    }
    case 'D': {
      if (t.isEmpty()) return xbase::Value{xbase::Date{}};
      if (t.size() < 10) return std::nullopt;
      const QString rest = t.mid(10);
      if (!rest.isEmpty() && !rest.startsWith(u'T') && !rest.startsWith(u'Z') &&
          !rest.startsWith(u'+') && !rest.startsWith(u'-'))
        return std::nullopt;
      const QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
      if (!d.isValid() || d.year() < 1) return std::nullopt;
      return xbase::Value{xbase::Date{d.year(), d.month(), d.day()}};
    }
    case 'L': {
      const QString l = t.toLower();
      if (l.isEmpty() || l == u"false" || l == u"0") return xbase::Value{false};
      if (l == u"true" || l == u"1") return xbase::Value{true};
      return std::nullopt;
    }
    default:
      return xbase::Value{text.toStdString()};
  }
}

Result<std::vector<xbase::Table>> parse(const QString& xml, bool first_only) {
  if (xml.trimmed().isEmpty()) return bad(QStringLiteral("la risposta non contiene un documento XML"));
  QXmlStreamReader r(xml);
  // Entities other than the predefined ones can only come from a DTD, which is refused
  // before any of its declarations is used.
  std::unique_ptr<Node> schema;
  std::vector<RawRow> rows;
  bool root_seen = false;
  while (!r.atEnd()) {
    const auto token = r.readNext();
    if (token == QXmlStreamReader::DTD)
      return bad(QStringLiteral("il documento della tabella dichiara un DTD, non accettato"));
    if (token == QXmlStreamReader::EntityReference)
      return bad(QStringLiteral("il documento della tabella usa un'entità non dichiarata") + where(r));
    if (token != QXmlStreamReader::StartElement) continue;
    if (root_seen) break;  // unreachable: the root's content is read below
    root_seen = true;
    // Children of the root: the schema and the rows of every table, in any order.
    while (r.readNextStartElement()) {
      if (r.name() == u"schema" && r.namespaceUri() == QLatin1String(kXsNs)) {
        if (!schema) schema = read_subtree(r);
        else r.skipCurrentElement();
        continue;
      }
      RawRow row;
      row.table = r.name().toString().toLower();
      while (r.readNextStartElement()) {
        QString name = r.name().toString().toLower();
        QString text = r.readElementText(QXmlStreamReader::IncludeChildElements);
        row.values.emplace_back(std::move(name), std::move(text));
      }
      if (r.hasError()) break;
      rows.push_back(std::move(row));
    }
    if (r.hasError()) break;
    // Anything after the root element is only checked for being well formed.
  }
  if (r.hasError())
    return bad(QStringLiteral("il documento della tabella non è XML valido: ") + r.errorString() +
               where(r));
  if (!root_seen) return bad(QStringLiteral("la risposta non contiene un documento XML"));
  if (!schema) return bad(QStringLiteral("il documento della tabella non ha lo schema"));

  std::vector<TableSchema> schemas = tables_of(*schema);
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
  for (const RawRow& raw : rows) {
    const auto it = by_name.constFind(raw.table);
    if (it == by_name.constEnd()) continue;  // rows of a table not declared (or not wanted)
    const int ti = it.value();
    const TableSchema& s = schemas[ti];
    const long rowno = ++row_numbers[ti];
    xbase::Assignments values;
    values.reserve(raw.values.size());
    for (const auto& [name, text] : raw.values) {
      const auto fi = s.index.constFind(name);
      if (fi == s.index.constEnd()) continue;  // unknown element: ignored
      const xbase::Field& f = s.fields[fi.value()];
      auto v = convert(f, text);
      if (!v)
        return bad(QStringLiteral("tabella %1, campo %2, riga %3: \"%4\" non è %5")
                       .arg(s.key, name)
                       .arg(rowno)
                       .arg(text.left(40),
                            f.type == 'N'   ? QStringLiteral("un numero valido")
                            : f.type == 'D' ? QStringLiteral("una data valida")
                                            : QStringLiteral("un valore logico valido")));
      values.emplace_back(f.name, std::move(*v));
    }
    const platform::Status st = tables[ti].append(values);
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

QString value_text(const xbase::Field& f, const xbase::Value& v, bool* omit) {
  *omit = false;
  switch (f.type) {
    case 'N': {
      const double d = std::holds_alternative<double>(v) ? std::get<double>(v) : 0.0;
      return QString::number(d, 'f', f.decimals);
    }
    case 'D': {
      const xbase::Date d = std::holds_alternative<xbase::Date>(v) ? std::get<xbase::Date>(v)
                                                                   : xbase::Date{};
      if (d.empty()) {
        *omit = true;  // xs:date has no empty value: the element is left out
        return {};
      }
      return QStringLiteral("%1-%2-%3")
          .arg(d.year, 4, 10, QLatin1Char('0'))
          .arg(d.month, 2, 10, QLatin1Char('0'))
          .arg(d.day, 2, 10, QLatin1Char('0'));
    }
    case 'L':
      return std::holds_alternative<bool>(v) && std::get<bool>(v) ? QStringLiteral("true")
                                                                  : QStringLiteral("false");
    default:
      return xml_safe(rtrim(std::holds_alternative<std::string>(v) ? std::get<std::string>(v)
                                                                   : std::string{}));
  }
}

void write_document(QString* out, const std::vector<std::pair<const xbase::Table*, QString>>& tables) {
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
    xbase::Table rows = t->copy_to_memory(t->name());
    const xbase::Structure& fields = t->structure();
    std::vector<QString> names;
    names.reserve(fields.size());
    for (const auto& f : fields) names.push_back(QString::fromStdString(f.name).toLower());
    for (rows.go_top(); !rows.eof(); rows.skip()) {
      w.writeStartElement(name);
      for (size_t i = 0; i < fields.size(); ++i) {
        bool omit = false;
        const QString text = value_text(fields[i], rows.value(fields[i].name), &omit);
        if (omit) continue;
        w.writeStartElement(names[i]);
        write_text(w, text);
        w.writeEndElement();
      }
      w.writeEndElement();
    }
  }
  w.writeEndElement();  // NewDataSet
  w.writeEndDocument();
  // The writer of a QString declares no encoding; the documents travel as UTF-8.
  const QString decl = QStringLiteral("<?xml version=\"1.0\"?>");
  if (out->startsWith(decl))
    out->replace(0, decl.size(), QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
}

}  // namespace

Result<xbase::Table> read_first_table(const QString& xml) {
  auto tables = parse(xml, true);
  if (!tables.ok()) return tables.error();
  return std::move(tables.value().front());
}

Result<std::vector<xbase::Table>> read_tables(const QString& xml) { return parse(xml, false); }

QString write_table(const xbase::Table& table, const QString& name) {
  QString out;
  const QString n = name.isEmpty() ? QString::fromStdString(table.name()) : name;
  write_document(&out, {{&table, n}});
  return out;
}

QString write_tables(const std::vector<const xbase::Table*>& tables) {
  QString out;
  std::vector<std::pair<const xbase::Table*, QString>> named;
  for (const xbase::Table* t : tables)
    if (t) named.emplace_back(t, QString::fromStdString(t->name()));
  write_document(&out, named);
  return out;
}

}  // namespace soap
