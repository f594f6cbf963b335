#pragma once
// The SOAP side of the simulated service: the service description it publishes, the
// reading of request envelopes and the writing of answers and faults.

#include <QString>
#include <QStringList>

#include "docvarn-sim/operations.h"
#include "docvarn-sim/simulator.h"

namespace docvarn {

inline constexpr const char* kTargetNamespace = "urn:DocVarn";

// The WSDL of service DocVarn, port DocVarnSoapPort, bound to `endpoint`.
// Rpc: soap:binding style="rpc", bodies use="encoded" in kTargetNamespace, xsd-typed parts.
// Document: document/literal wrapped; a wrapper element per operation holding its
// parameters, and <Op>Response holding <Op>Result (xsd:string).
QString service_description(Style style, const QString& endpoint);

struct Request {
  const OperationSpec* operation = nullptr;
  QString operation_name;   // as received, also when unknown
  QStringList arguments;    // in the operation's parameter order
};

// Reads a request envelope. Parameters are matched by local name (any namespace); one
// not named as declared takes the next free position. A DOCTYPE is refused. Failure:
// the fault string for a soap:Client fault.
bool read_request(const QByteArray& body, Request* out, QString* fault);

QString answer_envelope(Style style, const QString& operation, const QString& result);
QString fault_envelope(const QString& code, const QString& text, const QString& detail);

}  // namespace docvarn
