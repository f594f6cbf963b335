/*
 * Serves the simulated service over HTTP on loopback: GET hands out the WSDL, POST carries a SOAP
 * call. A call is parsed, recorded, checked against the armed failure switches, run over the State
 * and wrapped in an envelope. Tests set switches and read the record from their own thread while
 * the server answers on another, so each group of shared data has its own mutex.
 */
#include "docvarn-sim/simulator.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <string>
#include <thread>

#include "docvarn-sim/envelope.h"
#include "platform/soap/table_xml.h"
#include "docvarn-sim/operations.h"
#include "docvarn-sim/state.h"

namespace docvarn {

namespace {
const char* const kXmlType = "text/xml; charset=utf-8";

// Every answer goes out as it is, with its Content-Length. httplib compresses a body set
// with set_content whenever the client offers gzip or br (Qt offers br unless told
// otherwise), and brotli on a 10 MB table document costs seconds; a stand-in service on
// loopback has nothing to gain from it. A body given through a provider of known length is
// never compressed.
template <class Bytes>
void send(httplib::Response& res, Bytes body, const char* content_type) {
  // A zero-length body has nothing for a provider to hand out, so it goes through set_content.
  if (body.size() == 0) {
    res.set_content(std::string(), content_type);
    return;
  }
  // httplib asks for the bytes after the handler has returned; the shared pointer captured by the
  // provider keeps them alive until the response is finished.
  auto shared = std::make_shared<const Bytes>(std::move(body));
  res.set_content_provider(static_cast<size_t>(shared->size()), content_type,
                           [shared](size_t offset, size_t length, httplib::DataSink& sink) {
                             return sink.write(shared->data() + offset, length);
                           });
}

void send(httplib::Response& res, const QString& body, const char* content_type) {
  send(res, body.toUtf8(), content_type);
}

// The tables of `document` without the field `field` (a table left with no field gets a
// field `nota` instead); the document itself when it is not a table document.
QString without_field(const QString& document, const QString& field) {
  auto tables = soap::read_tables(document);
  if (!tables.ok()) return document;
  // Field names are compared in lower case on both sides, so the caller may pass either case.
  const QString name = field.toLower();
  std::vector<xbase::Table> cut;
  for (const xbase::Table& t : tables.value()) {
    xbase::Structure fields;
    for (const xbase::Field& f : t.structure())
      if (QString::fromStdString(f.name).toLower() != name) fields.push_back(f);
    if (fields.empty()) fields.push_back({"nota", 'C', 10, 0});  // a table has a field
    xbase::Table c = xbase::Table::in_memory(t.name(), fields);
    (void)c.append_from(t);
    cut.push_back(std::move(c));
  }
  // Pointers are taken only once `cut` is complete, since a push_back that reallocates would move
  // the tables and leave earlier pointers dangling.
  std::vector<const xbase::Table*> out;
  for (const xbase::Table& t : cut) out.push_back(&t);
  return soap::write_tables(out);
}

// What the answer to a MalformedXml call carries as its result: a table document cut short.
const char* const kBrokenTable = "<NewDataSet><xs:schema id=\"NewDataSet\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">";
}  // namespace

// Everything the handlers and the public methods share. calls_mutex guards the record,
// failure_mutex the switches from `failure` to `fail_kind`, sleep_mutex `stopping`, and
// state.mutex the State. The code here holds one of them at a time, which rules out lock-order
// deadlocks; keep it so.
struct Simulator::Impl {
  Style style;
  State state;

  httplib::Server server;
  std::thread thread;
  // Atomic because handlers read it through endpoint() while other threads may ask for it.
  std::atomic<int> port{0};
  // Read and written without a lock, so start() and stop() must be called from one thread at a
  // time.
  bool running = false;

  mutable std::mutex calls_mutex;
  std::vector<ReceivedCall> calls;

  std::mutex failure_mutex;
  Failure failure = Failure::None;
  int slow_ms = 3000;
  QString drop_field;  // answer_next_without()
  QString fail_operation;  // fail_call_at(): the operation, how many calls of it to go
  int fail_countdown = 0;
  Failure fail_kind = Failure::None;

  // Lets stop() cut a Slow answer short.
  std::mutex sleep_mutex;
  std::condition_variable sleep_cv;
  bool stopping = false;

  explicit Impl(Style s) : style(s) {}

  QString endpoint() const { return QStringLiteral("http://127.0.0.1:%1/DocVarn").arg(port.load()); }

  // Takes the failure for this call and disarms it. After fail_call_at(op, 3, Slow) the countdown
  // goes 3, 2, 1 and the third call of op brings it to 0 and gets Slow. The decrement comes before
  // the test on `f`, so a fail_next() failure on that same call wins and the counted one is used
  // up with it.
  Failure take_failure(const QString& operation, int* ms) {
    std::lock_guard<std::mutex> lock(failure_mutex);
    Failure f = failure;
    failure = Failure::None;
    if (fail_countdown > 0 && operation.compare(fail_operation, Qt::CaseInsensitive) == 0 &&
        --fail_countdown == 0 && f == Failure::None)
      f = fail_kind;
    *ms = slow_ms;
    return f;
  }

  // Waits `ms`, or less when stop() sets `stopping`. The predicate also covers a stop that came
  // before the wait began, and spurious wake-ups.
  void sleep_for(int ms) {
    std::unique_lock<std::mutex> lock(sleep_mutex);
    sleep_cv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping; });
  }

  void serve_wsdl(httplib::Response& res) {
    send(res, service_description(style, endpoint()), kXmlType);
  }

  // SOAP 1.1 over HTTP requires status 500 for a fault.
  static void send_fault(httplib::Response& res, const QString& code, const QString& text,
                         const QString& detail) {
    res.status = 500;
    send(res, fault_envelope(code, text, detail), kXmlType);
  }

  void serve_call(const httplib::Request& req, httplib::Response& res) {
    const QByteArray body = QByteArray::fromStdString(req.body);
    Request call;
    QString fault;
    if (!read_request(body, &call, &fault)) {
      // A request that names its operation but cannot be accepted is still recorded. It returns
      // before take_failure(), so it uses up no switch.
      if (!call.operation_name.isEmpty()) {
        std::lock_guard<std::mutex> lock(calls_mutex);
        calls.push_back({call.operation_name, call.arguments});
      }
      send_fault(res, QStringLiteral("soap:Client"), fault, {});
      return;
    }
    {
      // Recorded before any failure is applied, so tests also see the calls that were made to
      // fail.
      std::lock_guard<std::mutex> lock(calls_mutex);
      calls.push_back({call.operation_name, call.arguments});
    }
    int ms = 0;
    // The cases that return do so before run_operation(): the State stays unchanged, and a field
    // set by answer_next_without() stays armed for a later call.
    switch (take_failure(call.operation_name, &ms)) {
      case Failure::SoapFault:
        send_fault(res, QStringLiteral("soap:Server"), QStringLiteral("Errore interno del servizio"),
                   QStringLiteral("Servizio momentaneamente non disponibile (") + call.operation_name +
                       QLatin1Char(')'));
        return;
      case Failure::Http500:
        res.status = 500;
        send(res, std::string("Internal Server Error"), "text/plain");
        return;
      case Failure::MalformedXml:
        send(res, answer_envelope(style, call.operation_name, QString::fromLatin1(kBrokenTable)),
             kXmlType);
        return;
      case Failure::Slow:
        // The delay is spent before state.mutex is taken, so a test can still reach the State
        // meanwhile; the call then runs normally.
        sleep_for(ms);
        break;
      case Failure::None:
        break;
    }
    QString result;
    {
      std::lock_guard<std::mutex> lock(state.mutex);
      result = run_operation(state, *call.operation, call.arguments);
    }
    QString drop;
    {
      // The swap reads the field and clears it in one step, making it good for one answer.
      std::lock_guard<std::mutex> lock(failure_mutex);
      drop.swap(drop_field);
    }
    if (!drop.isEmpty()) result = without_field(result, drop);
    send(res, answer_envelope(style, call.operation_name, result), kXmlType);
  }
};

// Routes are tried in the order they are registered, so the exact WSDL path must come before the
// catch-all GET, which would answer it with 404. The handlers capture `this`, which holds because
// a Simulator can be neither copied nor moved.
Simulator::Simulator(Style style) : d_(std::make_unique<Impl>(style)) {
  load_demo_data(d_->state);

  d_->server.Get("/DocVarn.wsdl", [this](const httplib::Request&, httplib::Response& res) {
    d_->serve_wsdl(res);
  });
  d_->server.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
    if (req.has_param("wsdl") || req.has_param("WSDL")) {
      d_->serve_wsdl(res);
      return;
    }
    res.status = 404;
    send(res, std::string("Not found"), "text/plain");
  });
  d_->server.Post("/DocVarn", [this](const httplib::Request& req, httplib::Response& res) {
    d_->serve_call(req, res);
  });
  // No keep-alive wait may outlive a stop for long.
  d_->server.set_keep_alive_timeout(1);
}

// The serving thread must be joined before Impl goes: destroying a joinable std::thread ends the
// program.
Simulator::~Simulator() { stop(); }

// On a running server it returns true at once and ignores `port`. Binding happens here rather than
// on the serving thread, so that a failure can be returned and the chosen port is known before the
// first request.
bool Simulator::start(int port) {
  if (d_->running) return true;
  {
    // Cleared again for a restart; left true, it would make every Slow wait end at once.
    std::lock_guard<std::mutex> lock(d_->sleep_mutex);
    d_->stopping = false;
  }
  int bound = 0;
  if (port == 0) {
    bound = d_->server.bind_to_any_port("127.0.0.1");
    if (bound <= 0) return false;
  } else {
    if (!d_->server.bind_to_port("127.0.0.1", port)) return false;
    bound = port;
  }
  d_->port = bound;
  d_->running = true;
  d_->thread = std::thread([this] { d_->server.listen_after_bind(); });
  // stop() only reaches a server that is already listening.
  for (int i = 0; i < 2000 && !d_->server.is_running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

// The order matters: waiting Slow answers are released first, because join() would otherwise last
// until their delay ran out. Does nothing when not running.
void Simulator::stop() {
  if (!d_->running) return;
  {
    std::lock_guard<std::mutex> lock(d_->sleep_mutex);
    d_->stopping = true;
  }
  d_->sleep_cv.notify_all();
  d_->server.stop();
  if (d_->thread.joinable()) d_->thread.join();
  d_->running = false;
}

// 0 before the first successful start; after stop() it keeps the last port.
int Simulator::port() const { return d_->port; }

QString Simulator::wsdl_url() const {
  return QStringLiteral("http://127.0.0.1:%1/DocVarn.wsdl").arg(d_->port.load());
}

// Returns a copy made under the lock, so the caller can walk it while new calls arrive.
std::vector<ReceivedCall> Simulator::calls() const {
  std::lock_guard<std::mutex> lock(d_->calls_mutex);
  return d_->calls;
}

void Simulator::clear_calls() {
  std::lock_guard<std::mutex> lock(d_->calls_mutex);
  d_->calls.clear();
}

// Replaces a failure still pending; Failure::None disarms it.
void Simulator::fail_next(Failure f) {
  std::lock_guard<std::mutex> lock(d_->failure_mutex);
  d_->failure = f;
}

// There is one countdown, so a second request replaces the first, whatever its operation. With `n`
// 0 nothing is armed.
void Simulator::fail_call_at(const QString& operation, int n, Failure f) {
  std::lock_guard<std::mutex> lock(d_->failure_mutex);
  d_->fail_operation = operation;
  d_->fail_countdown = n;
  d_->fail_kind = f;
}

void Simulator::answer_next_without(const QString& field) {
  std::lock_guard<std::mutex> lock(d_->failure_mutex);
  d_->drop_field = field;
}

// The delay is read when a call takes its failure, so a wait already begun keeps its old length.
void Simulator::set_slow_ms(int ms) {
  std::lock_guard<std::mutex> lock(d_->failure_mutex);
  d_->slow_ms = ms;
}

Simulator::State& Simulator::state() { return d_->state; }

}  // namespace docvarn
