#pragma once
// Hand-over points of the slaughter documents to the subsystems that plug into them:
// the certification of a saved document (emission), page 3 "Dettagli Commerciali" of the
// slaughter form and the print of one processing of a lot document (processing).
//
// documents declares them; emission and processing implement them and register them in
// an Extensions at start-up (register_into); the application hands the Extensions to the
// documents' launcher. An empty slot means the subsystem is not there: the question that
// leads to it is not asked.
//
// None of these pass widgets or "the current row": they receive keys, table handles and
// the run's Context. Modal forms they open go through ui::run_modal.

#include <QString>
#include <functional>
#include <memory>

#include "platform/xbase/table.h"

class QWidget;

namespace documents {

struct Context;
struct FormState;

// Certification of the parts of a saved document (docmca1 opened with 1).
class Certifier {
 public:
  virtual ~Certifier() = default;
  // `doc_key` is the docma_n key (store::docma_n) of the saved row in ctx.tables.docma;
  // `anima_dati` the animal's data as the service gave them (null when not loaded).
  virtual void certify(Context& ctx, const QString& doc_key,
                       const xbase::Table* anima_dati) = 0;
};

// What page 3 sees of the slaughter form: its logic's state and tables, never its widgets.
class Page3Host {
 public:
  virtual ~Page3Host() = default;
  virtual Context& context() = 0;
  virtual const FormState& state() const = 0;  // mode, document, lot name, holder, parts
  // The same state to change (page 1's locks, the form's buttons page 3 hides); call
  // refresh() afterwards.
  virtual FormState& state() = 0;
  // docma_web (layout B, the lot row last) while the save keeps it for processings; null
  // otherwise.
  virtual xbase::Table* docma_web() = 0;
  // Closes docma_web and removes its file, once the processings it served were sent.
  virtual void drop_docma_web() = 0;
  // anima_dati of the form (null when not loaded).
  virtual const xbase::Table* anima_dati() const = 0;
  // The search's lotti_r (the chosen document's lot; null when none). Owned by the search.
  virtual xbase::Table* lotti_r() = 0;
  // Locks page 1's holder group, the slaughter date and the lot name (true: disabled).
  virtual void lock_holder(bool locked) = 0;
  virtual void lock_slaughter_date(bool locked) = 0;
  virtual void lock_lot_name(bool locked) = 0;
  // The form re-reads its state into its widgets (after a lock or a state change).
  virtual void refresh() = 0;
};

// Page 3 of one slaughter form. Made when the form is built, before its mode is known;
// lives as long as the form.
class Page3 {
 public:
  virtual ~Page3() = default;
  // The page's widget; the form takes it into its tab frame and owns it from then on
  // (it deletes the widget before the page).
  virtual QWidget* widget() = 0;
  // Told after the form's init(), after carica_cert, and on every push of the form.
  virtual void form_changed() = 0;
  // `lavorazioni`: the lot just made goes on to processings (after "Aggiungere
  // lavorazioni al lotto?" answered yes).
  virtual void start_processings() = 0;
  // "Stampa" of a lot document whose list has lines: prints the processing chosen in
  // page 3's list. False when the list is empty (the caller then makes the lot).
  virtual bool print_selected() = 0;
};

struct Extensions {
  std::shared_ptr<Certifier> certifier;
  // Builds page 3 over `host` (borrowed; outlives the page).
  std::function<std::unique_ptr<Page3>(Page3Host& host)> page3;
};

}  // namespace documents
