#pragma once
// The parts of a WSDL 1.1 service description that a SOAP 1.1 call needs: the endpoint,
// and for each operation its SOAPAction, binding style and the names and declared types
// of its input and output. Only SOAP 1.1 bindings are considered (SOAP 1.2 ports are
// skipped). The reader refuses a document that declares a DTD and resolves no entity.

#include <QString>
#include <QUrl>
#include <map>
#include <vector>

#include "platform/result.h"

namespace soap {

enum class BindingStyle { Rpc, Document };

// One input parameter: an rpc part, or a child element of a document-style wrapper.
struct Parameter {
  QString name;
  QString type;  // local name of the declared XML Schema type, e.g. "string", "int"; "" unknown
};

struct OperationInfo {
  QString name;         // as the service publishes it
  QString soap_action;  // "" when the binding gives none
  BindingStyle style = BindingStyle::Document;
  bool encoded = false;      // rpc with use="encoded": parts carry xsi:type
  QString body_namespace;    // rpc: namespace of the operation element
  QString wrapper;           // document: the input wrapper element
  QString wrapper_namespace; // document: the wrapper's namespace
  bool qualified_children = false;  // document: children in wrapper_namespace
  std::vector<Parameter> inputs;
  QString output_part;  // rpc: the output part's name; document: the response child's name
};

struct ServiceDescription {
  QUrl endpoint;              // soap:address location, resolved against the WSDL address
  QString target_namespace;
  std::map<QString, OperationInfo> operations;  // by published name

  // The operation named `name`: the published name exactly, else without regard to case.
  const OperationInfo* find(const QString& name) const;
};

// Reads `xml` (the WSDL text fetched from `address`). `service` and `port` name the
// service and port to bind; when the document has no port of that name the only SOAP 1.1
// port of the document is used. The message of an Error says what is missing.
platform::Result<ServiceDescription> parse_wsdl(const QString& xml, const QUrl& address,
                                                const QString& service, const QString& port);

}  // namespace soap
