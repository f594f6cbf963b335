#pragma once
// The service's operations: their published signatures (names, parameters in order with
// their xsd types) and their behaviour over the State. Every operation answers one string,
// an XML document of table(s) with their schema (soap/table_xml.h).

#include <QString>
#include <QStringList>
#include <vector>

#include "docvarn-sim/state.h"

namespace docvarn {

struct Parameter {
  const char* name;
  const char* xsd_type;  // "string" or "int"
};

struct OperationSpec {
  const char* name;
  std::vector<Parameter> parameters;
};

// The twenty operations, in the order the WSDL lists them.
const std::vector<OperationSpec>& operation_specs();
const OperationSpec* find_operation(const QString& name);

// Runs one operation over the state (the caller holds state.mutex). `arguments` are the
// texts received, in parameter order, one per declared parameter.
QString run_operation(State& state, const OperationSpec& op, const QStringList& arguments);

}  // namespace docvarn
