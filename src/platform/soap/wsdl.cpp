/*
 * Turns the text of a service description into the endpoint and call details held by a
 * ServiceDescription. parse_wsdl first has read_node load the document into a tree of Node, then
 * indexes the embedded schema elements, complex types and messages by local name. From the chosen
 * port it follows the names on to the binding and the port type, and builds an OperationInfo from
 * what the binding operation, its messages and the schemas say. The indexes hold plain pointers
 * into the tree, which lives until parse_wsdl returns; the result holds copies. A missing port,
 * address or binding is an Error, while an operation whose input cannot be resolved is left out.
 */
#include "platform/soap/wsdl.h"

#include <QHash>
#include <QXmlStreamReader>
#include <memory>

namespace soap {
namespace {

// Elements are matched by namespace URI, so the prefixes a document chooses do not matter.
constexpr auto kWsdlNs = "http://schemas.xmlsoap.org/wsdl/";
constexpr auto kSoap11Ns = "http://schemas.xmlsoap.org/wsdl/soap/";
constexpr auto kXsNs = "http://www.w3.org/2001/XMLSchema";

// An element with its attributes and child elements; text content is not kept. A node owns its
// children, so the pointers that all() and first() return are valid as long as the root is.
struct Node {
  QString ns, local;
  QHash<QString, QString> attrs;  // by local name (WSDL attributes are unqualified)
  std::vector<std::unique_ptr<Node>> children;

  // An absent attribute reads as an empty string, so callers test isEmpty() and treat absent and
  // empty alike.
  QString attr(const char* name) const { return attrs.value(QLatin1String(name)); }
  // Looks at direct children, not deeper descendants, and keeps document order.
  std::vector<const Node*> all(const char* ns_uri, const char* name) const {
    std::vector<const Node*> out;
    for (const auto& c : children)
      if (c->local == QLatin1String(name) && c->ns == QLatin1String(ns_uri)) out.push_back(c.get());
    return out;
  }
  const Node* first(const char* ns_uri, const char* name) const {
    for (const auto& c : children)
      if (c->local == QLatin1String(name) && c->ns == QLatin1String(ns_uri)) return c.get();
    return nullptr;
  }
};

// Service descriptions are a few dozen levels deep at most. Deeper nesting is refused
// before it is read: the tree is built and dropped by recursion, and a description nested
// a million levels deep would otherwise exhaust the stack.
constexpr int kMaxDepth = 128;

// The subtree of the current element, or nullptr when it is nested deeper than allowed.
std::unique_ptr<Node> read_node(QXmlStreamReader& r, int depth = 1) {
  // The root counts as depth 1, so an element at level 128 is still read and one at level 129
  // gives nullptr.
  if (depth > kMaxDepth) return nullptr;
  auto n = std::make_unique<Node>();
  n->ns = r.namespaceUri().toString();
  n->local = r.name().toString();
  // Must come before the loop: the reader holds the attributes of the current element until it
  // moves on.
  for (const auto& a : r.attributes()) n->attrs.insert(a.name().toString(), a.value().toString());
  // Ends at this element's end tag or at a reader error. The recursive call consumes the child up
  // to its own end tag, which leaves the reader ready for the next sibling. Malformed input
  // therefore yields a partial node, not nullptr; parse_wsdl has to ask hasError().
  while (r.readNextStartElement()) {
    auto child = read_node(r, depth + 1);
    if (!child) return nullptr;
    n->children.push_back(std::move(child));
  }
  return n;
}

// Drops the prefix of a qualified name: "xs:string" has its colon at 2, so mid(3) gives "string".
// A name without a colon is returned unchanged.
QString local_of(const QString& qname) {
  const qsizetype colon = qname.indexOf(u':');
  return colon < 0 ? qname : qname.mid(colon + 1);
}

platform::Error bad(const QString& m) { return platform::fail(m.toStdString()); }

// A global element of the embedded schemas, with the facts a wrapper needs.
struct SchemaElement {
  const Node* node = nullptr;
  QString target_namespace;
  bool qualified = false;
  const Node* schema = nullptr;
};

}  // namespace

const OperationInfo* ServiceDescription::find(const QString& name) const {
  // The exact name is tried first, so two operations that differ in case alone can both be
  // reached. The pointer returned leads into the map and must not outlive the description.
  if (auto it = operations.find(name); it != operations.end()) return &it->second;
  for (const auto& [n, op] : operations)
    if (n.compare(name, Qt::CaseInsensitive) == 0) return &op;
  return nullptr;
}

platform::Result<ServiceDescription> parse_wsdl(const QString& xml, const QUrl& address,
                                                const QString& service_name,
                                                const QString& port_name) {
  QXmlStreamReader r(xml);
  std::unique_ptr<Node> root;
  while (!r.atEnd()) {
    const auto t = r.readNext();
    // A DTD comes before the root element, so it is met here before any of the tree is built.
    if (t == QXmlStreamReader::DTD)
      return bad(QStringLiteral("la descrizione del servizio dichiara un DTD, non accettato"));
    if (t == QXmlStreamReader::StartElement) {
      root = read_node(r);
      // nullptr without a reader error can only mean the depth limit.
      if (!root && !r.hasError())
        return bad(QStringLiteral("la descrizione del servizio è annidata oltre %1 livelli")
                       .arg(kMaxDepth));
      break;
    }
  }
  if (!r.hasError() && root)
    while (!r.atEnd()) r.readNext();  // the rest only has to be well formed
  // Has to precede the use of the tree, since a truncated document leaves a partial one behind.
  if (r.hasError())
    return bad(QStringLiteral("la descrizione del servizio non è XML valido: %1 (riga %2)")
                   .arg(r.errorString())
                   .arg(r.lineNumber()));
  if (!root || root->local != u"definitions" || root->ns != QLatin1String(kWsdlNs))
    return bad(QStringLiteral("il documento all'indirizzo del servizio non è una descrizione WSDL"));

  ServiceDescription d;
  d.target_namespace = root->attr("targetNamespace");

  // Embedded schemas: global elements and named complex types.
  QHash<QString, SchemaElement> elements;
  QHash<QString, const Node*> complex_types;
  if (const Node* types = root->first(kWsdlNs, "types")) {
    for (const Node* schema : types->all(kXsNs, "schema")) {
      const QString tns = schema->attr("targetNamespace");
      const bool qualified = schema->attr("elementFormDefault") == u"qualified";
      for (const Node* el : schema->all(kXsNs, "element"))
        elements.insert(el->attr("name"), SchemaElement{el, tns, qualified, schema});
      for (const Node* ct : schema->all(kXsNs, "complexType"))
        complex_types.insert(ct->attr("name"), ct);
    }
  }
  // The child elements of an element's complex type (inline or named), in order.
  auto children_of = [&](const Node* el) {
    std::vector<Parameter> out;
    const Node* ct = el->first(kXsNs, "complexType");
    // An inline type takes precedence over the type attribute. A type not among the embedded
    // complex types, such as xs:string, gives nullptr and so no parameters.
    if (!ct && !el->attr("type").isEmpty()) ct = complex_types.value(local_of(el->attr("type")));
    if (!ct) return out;
    for (const auto& group : ct->children) {
      // Elements directly inside a sequence or all group are taken; a choice or a nested group
      // contributes none.
      if (group->local != u"sequence" && group->local != u"all") continue;
      // An element given by reference takes its name from there: ref="tns:doc" becomes the name
      // "doc" with an empty type.
      for (const Node* c : group->all(kXsNs, "element"))
        out.push_back({c->attr("name").isEmpty() ? local_of(c->attr("ref")) : c->attr("name"),
                       local_of(c->attr("type"))});
    }
    return out;
  };

  // The type serves rpc operations, the element document ones.
  struct Part {
    QString name, type, element;
  };
  QHash<QString, std::vector<Part>> messages;
  for (const Node* m : root->all(kWsdlNs, "message")) {
    std::vector<Part> parts;
    for (const Node* p : m->all(kWsdlNs, "part"))
      parts.push_back({p->attr("name"), local_of(p->attr("type")), local_of(p->attr("element"))});
    messages.insert(m->attr("name"), std::move(parts));
  }

  // The port to bind.
  const Node* port = nullptr;
  std::vector<const Node*> soap_ports;
  for (const Node* s : root->all(kWsdlNs, "service")) {
    for (const Node* p : s->all(kWsdlNs, "port")) {
      // Ports without a SOAP 1.1 address are passed over even when their name is the one asked
      // for.
      if (!p->first(kSoap11Ns, "address")) continue;
      soap_ports.push_back(p);
      if (s->attr("name") == service_name && p->attr("name") == port_name) port = p;
    }
  }
  // With two or more candidates and no match by name the choice would be arbitrary, so that case
  // ends in the Error below.
  if (!port && soap_ports.size() == 1) port = soap_ports.front();
  if (!port)
    return bad(QStringLiteral("la descrizione del servizio non ha la porta %1 del servizio %2")
                   .arg(port_name, service_name));
  // first() cannot be null here, because a port without this address was never accepted above.
  const QString location = port->first(kSoap11Ns, "address")->attr("location");
  if (location.isEmpty())
    return bad(QStringLiteral("la descrizione del servizio non indica l'indirizzo della porta %1")
                   .arg(port_name));
  // An absolute location stands as it is; a relative one is completed from the address of the
  // description.
  d.endpoint = address.resolved(QUrl(location));

  const QString binding_name = local_of(port->attr("binding"));
  const Node* binding = nullptr;
  for (const Node* b : root->all(kWsdlNs, "binding"))
    if (b->attr("name") == binding_name) binding = b;
  if (!binding)
    return bad(QStringLiteral("la descrizione del servizio non ha il binding %1").arg(binding_name));
  const Node* soap_binding = binding->first(kSoap11Ns, "binding");
  // WSDL 1.1 makes "document" the style when the binding names none.
  const QString default_style =
      soap_binding && !soap_binding->attr("style").isEmpty() ? soap_binding->attr("style")
                                                             : QStringLiteral("document");

  const QString port_type_name = local_of(binding->attr("type"));
  const Node* port_type = nullptr;
  for (const Node* pt : root->all(kWsdlNs, "portType"))
    if (pt->attr("name") == port_type_name) port_type = pt;

  for (const Node* bop : binding->all(kWsdlNs, "operation")) {
    OperationInfo op;
    op.name = bop->attr("name");
    QString style = default_style;
    if (const Node* so = bop->first(kSoap11Ns, "operation")) {
      op.soap_action = so->attr("soapAction");
      // The operation's own style overrides that of the binding.
      if (!so->attr("style").isEmpty()) style = so->attr("style");
    }
    op.style = style == u"rpc" ? BindingStyle::Rpc : BindingStyle::Document;
    if (const Node* in = bop->first(kWsdlNs, "input"))
      if (const Node* body = in->first(kSoap11Ns, "body")) {
        op.encoded = body->attr("use") == u"encoded";
        op.body_namespace = body->attr("namespace");
      }
    if (op.body_namespace.isEmpty()) op.body_namespace = d.target_namespace;

    // Messages of the abstract operation.
    QString in_msg, out_msg;
    // A missing port type is not an Error here: both message names simply stay empty.
    if (port_type)
      for (const Node* pop : port_type->all(kWsdlNs, "operation"))
        if (pop->attr("name") == op.name) {
          if (const Node* i = pop->first(kWsdlNs, "input")) in_msg = local_of(i->attr("message"));
          if (const Node* o = pop->first(kWsdlNs, "output")) out_msg = local_of(o->attr("message"));
        }
    if (!messages.contains(in_msg)) continue;  // not callable: left out, reported when asked for
    // value() returns a copy, which the const reference keeps alive to the end of this iteration.
    const std::vector<Part>& in_parts = messages.value(in_msg);
    // An operation without a known output message gets an empty list, and output_part then stays
    // empty.
    const std::vector<Part> out_parts = messages.value(out_msg);

    if (op.style == BindingStyle::Rpc) {
      for (const Part& p : in_parts) op.inputs.push_back({p.name, p.type});
      if (!out_parts.empty()) op.output_part = out_parts.front().name;
    } else {
      // Wrapped document style: one part naming an element whose children are the
      // parameters.
      if (in_parts.size() != 1 || in_parts.front().element.isEmpty()) continue;
      // An element not in the embedded schemas comes back as a default SchemaElement, recognised
      // by its null node.
      const SchemaElement wrapper = elements.value(in_parts.front().element);
      if (!wrapper.node) continue;
      op.wrapper = in_parts.front().element;
      op.wrapper_namespace = wrapper.target_namespace;
      op.qualified_children = wrapper.qualified;
      // A wrapper without child elements is valid: the operation is kept with no inputs.
      op.inputs = children_of(wrapper.node);
      // A response that cannot be resolved leaves output_part empty but does not drop the
      // operation.
      if (!out_parts.empty()) {
        const SchemaElement response = elements.value(out_parts.front().element);
        if (response.node) {
          const std::vector<Parameter> out_children = children_of(response.node);
          if (!out_children.empty()) op.output_part = out_children.front().name;
        }
      }
    }
    // The key is copied from op.name before op is moved into the entry. emplace does not replace,
    // so of two operations with the same name the first is kept.
    d.operations.emplace(op.name, std::move(op));
  }
  return d;
}

}  // namespace soap
