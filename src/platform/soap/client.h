#pragma once
// A SOAP 1.1 client bound at run time to the service description (WSDL) it is given.
//
// Contract
// - bind() fetches the WSDL from Settings::wsdl_url and reads the endpoint, target
//   namespace, every operation's SOAPAction, binding style (rpc encoded or literal,
//   document/literal wrapped) and parameter names and types (wsdl.h). The client then
//   calls operations by name (the published letter case is matched without regard to
//   case) with positional arguments.
// - Each argument is a text or a number as its caller gives it; it is sent in the form
//   the parameter declares: to a string parameter a number travels as its shortest
//   decimal text ("1", "312.5"); to an integer parameter a text travels trimmed and must
//   hold a whole number; a text is otherwise sent exactly, blanks included.
// - call() is synchronous: it runs a local event loop until the answer, a failure or the
//   time-out (Settings::timeout_ms for the whole exchange). It never retries. http and
//   https; a certificate the system does not trust is a failure. Answers are asked for
//   uncompressed (Accept-Encoding: identity) and read whole, whatever their size.
// - A failure is a value (Failure) with a fixed number (ErrorNumber below). Its message
//   never holds the request, so no argument (password) reaches a message or a log.
// - The client needs a QCoreApplication. Not thread-safe: the program has one thread.
//
// Error numbers (fixed; the user text is "Error: <number> - <message>"):
//   1  no connection: the server refused, was not found, could not be reached, or closed
//      the connection before answering; or the answer arrived incomplete (fewer bytes
//      than its Content-Length, a transfer broken off, a body compressed although asked
//      uncompressed): never read as a shorter answer
//   2  time-out: no complete answer within the time-out
//   3  HTTP error status without a SOAP fault (e.g. 500 with an HTML page, 404)
//   4  SOAP fault: fault_code, message = faultstring, fault_detail = the detail's text
//   5  answer not readable: not a SOAP envelope, no result, or (call_table) a result
//      that is not a table document
// A storing operation (is_storing_operation) that fails after its request was sent, by
// time-out, a connection lost or an answer that came incomplete or unreadable, has
// outcome_unknown set and says so in its message; it is never retried.
//   6  service description not readable, or lacking the port or the operation
//   7  secure connection refused: the server's certificate is not trusted
//   8  arguments that do not fit the operation (count, or a text for an integer)

#include <QString>
#include <QUrl>
#include <memory>
#include <variant>
#include <vector>

#include "platform/result.h"
#include "platform/soap/wsdl.h"
#include "platform/xbase/table.h"

namespace soap {

enum ErrorNumber : int {
  kNoConnection = 1,
  kTimeout = 2,
  kHttpStatus = 3,
  kSoapFault = 4,
  kUnreadableAnswer = 5,
  kBadDescription = 6,
  kUntrustedCertificate = 7,
  kBadArguments = 8,
};

struct Failure {
  int number = 0;
  QString message;
  QString fault_code;    // SOAP faults only
  QString fault_detail;  // SOAP faults only; may be empty
  // The request may have reached the service and been carried out (a storing call that
  // timed out or lost its connection after sending): the caller must not assume either.
  bool outcome_unknown = false;

  // "Error: " + number + " - " + message, and "\n" + detail for a SOAP fault with one.
  QString user_text() const;
};

// A value or a Failure.
template <class T>
using Outcome = platform::Result<T, Failure>;

struct Settings {
  QString wsdl_url;          // path ends in "DocVarn.wsdl"
  int timeout_ms = 60000;    // per exchange (WSDL fetch, call); 0 or less: none
  QString service = QStringLiteral("DocVarn");
  QString port = QStringLiteral("DocVarnSoapPort");
};

// An argument as the caller gives it.
using Argument = std::variant<QString, qint64, double>;

// Operations that store something on the service: a time-out or a connection lost after
// sending leaves their outcome unknown.
bool is_storing_operation(const QString& operation);

class Client {
 public:
  // Fetches and reads the service description. Failures: 1, 2, 3, 6, 7.
  static Outcome<std::unique_ptr<Client>> bind(const Settings& settings);
  // A client for a description already read (tests, or a caller that keeps it).
  Client(const Settings& settings, ServiceDescription description);
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  const ServiceDescription& description() const;
  const Settings& settings() const;

  // The text of the operation's single output part. Failures: 1 to 5, 6 (no such
  // operation), 7, 8.
  Outcome<QString> call(const QString& operation, const std::vector<Argument>& arguments);
  // call() and then the first table of the answer (table_xml.h); a result that is not a
  // table document is failure 5 naming what is wrong.
  Outcome<xbase::Table> call_table(const QString& operation,
                                   const std::vector<Argument>& arguments);

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

// The text an argument is sent as to a parameter declared `xsd_type` (local name), or a
// Failure 8. Exposed for tests.
Outcome<QString> argument_text(const Argument& argument, const QString& xsd_type);

}  // namespace soap
