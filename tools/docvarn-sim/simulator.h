#pragma once
// docvarn-sim: a stand-in for the consortium's certification service. A real SOAP 1.1
// server over HTTP on 127.0.0.1 only, publishing /DocVarn.wsdl (service DocVarn, port
// DocVarnSoapPort) in rpc or document/literal wrapped style, with every operation the
// client calls, demo data, a record of the calls received and switches that make the
// next call fail. State (documents, lots, processings, load titles, passwords) lives in
// memory for the run.
//
// Tests start it in-process on a free port; the executable docvarn-sim wraps the same
// class (`docvarn-sim --port N --style rpc|document`, first output line: the WSDL address).

#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>
#include <vector>

namespace docvarn {

enum class Style { Rpc, Document };

// What the next call does instead of answering normally (one call only, then back to normal).
enum class Failure {
  None,
  SoapFault,     // a SOAP fault with faultcode, faultstring and a detail
  Http500,       // HTTP status 500 with a non-SOAP body
  MalformedXml,  // a SOAP envelope whose result is not a readable table document
  Slow,          // answers only after slow_ms() (longer than the client's time-out in tests)
};

struct ReceivedCall {
  QString operation;
  QStringList arguments;  // as received, in the operation's parameter order
};

class Simulator {
 public:
  explicit Simulator(Style style = Style::Rpc);
  ~Simulator();
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  // Binds 127.0.0.1:port (0 picks a free port) and serves on a thread of its own.
  // Returns false when the port cannot be bound.
  bool start(int port = 0);
  void stop();
  int port() const;
  QString wsdl_url() const;  // http://127.0.0.1:<port>/DocVarn.wsdl

  // Call record (thread-safe).
  std::vector<ReceivedCall> calls() const;
  void clear_calls();

  void fail_next(Failure f);
  // The n-th next call of `operation` (1 = the next one) fails as `f`; calls of other
  // operations do not count. A Slow call is still carried out after its delay.
  void fail_call_at(const QString& operation, int n, Failure f);
  void set_slow_ms(int ms);
  // The next call is carried out as usual, but its answer leaves out the field `field`
  // (schema and rows) of every table (one left without fields gets a field `nota`): an
  // answer the client must refuse as unreadable.
  void answer_next_without(const QString& field);

  // The simulated service's state, for tests to set up and inspect.
  struct State;
  State& state();

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace docvarn
