#pragma once
// The rules of the slaughter-document form `documenti_di_macellazione`, without widgets:
// modes and loading (agg_docma, carica_cert), the animal and holder look-ups, the entry
// guards, the save with its checks, the lot of the carcass rest (lotti, accompagna) and
// the reprint of certificates. Every modal message goes through the prompt seam; reports
// and nested forms go through the Context's hooks, the certification and page 3 through
// the Context's extensions.
//
// Ownership: the logic owns the work tables it creates (anima_dati, docma_web, accomp) and
// drops them when it ends; it borrows the Context, the search's `documenti` and `lotti_r`
// tables and the form's page 3.

#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

#include "documents/context.h"
#include "documents/form_state.h"
#include "documents/recorded_print.h"
#include "platform/ui/prompt.h"

class QWidget;

namespace documents {

// What the form does after an action.
enum class End {
  StayOpen,            // the form stays as it is
  Close,               // the form closes
  ProcessingsFollow,   // the lot goes on to processings: form open, page 3 set up
  Abandoned,           // a service failure ended the launcher's work
};

enum class Guard { MatData, MatNume, Classification, HolderCode };

enum class LotResult {
  Made,
  MadeProcessingsFollow,
  NameUsed,
  Reprinted,   // the name was this document's own stored lot: its accompanying document
               // was printed again
  Failed,      // the service answered neither "registered" nor "name used"; nothing shown
  CallFailed,  // the call failed and `connect` has shown why
};

class DocumentLogic {
 public:
  // `documenti` is the search's answer table (modes 2 and 3; may be null in mode 1);
  // `lotti_r` the search's lot of the chosen document (null when none).
  DocumentLogic(Context& ctx, xbase::Table* documenti, xbase::Table* lotti_r = nullptr);
  ~DocumentLogic();
  DocumentLogic(const DocumentLogic&) = delete;
  DocumentLogic& operator=(const DocumentLogic&) = delete;

  FormState& state() { return s_; }
  const FormState& state() const { return s_; }
  Context& context() { return ctx_; }
  // The form's page 3 (null when processing is not there). Borrowed.
  void set_page3(Page3* page3) { page3_ = page3; }

  // Init: mode 1 new, 2 "Scheda", 3 "Stampa"; `row` the record number in documenti.
  // Close: the form must not open (no next number in config); Abandoned: service failure.
  End init(int mode, const QString& row = {});

  // ---- page 1
  // Ear-tag check: asks the service, replaces anima_dati, fills the animal box.
  // Returns false when the launcher's work was abandoned.
  bool ear_tag_check();
  // The ear tag box now holds `text`: the animal on file counts only while it was asked for
  // this very text, whether the check ran before or after this edit was heard of.
  void ear_tag_edited(const QString& text) {
    s_.animal_loaded = s_.animal_loaded && !s_.animal_matr.isEmpty() && text == s_.animal_matr;
  }
  void holder_lookup();
  void choose_holder(HolderKind kind);
  void clear_holder();     // double click on the option group
  void page2_clicked();    // a click on page 2 while it is enabled
  bool can_enter(Guard g) const;
  bool save_enabled() const;
  // After a "Cerca" pick of the holder (both boxes already written by the picker).
  void after_holder_pick();

  // ---- page 2
  void code_check(int part);        // leaving a code box
  void after_part_pick(int part);   // after "CERCA"
  static bool yield_ok(int resa) { return resa >= 0 && resa <= 100; }
  // The first part whose yield is out of range among the parts the save (modes 1, 2) or
  // the reprint (mode 3) turns into rows and whose boxes are open (-1: none).
  int bad_yield() const;

  // ---- buttons
  End salva(QWidget* parent = nullptr);         // Command4
  End stampa_parts(QWidget* parent = nullptr);  // Command1
  End stampa_lot(QWidget* parent = nullptr);    // Command2

  // ---- methods of the form called by other subsystems
  LotResult lotti(int weight, const QString& doc_tipo, const QString& doc_nume,
                  QWidget* parent = nullptr);
  platform::Status accompagna(int weight, const QString& lotto, const QString& doc_tipo,
                              const QString& doc_nume, const QString& des_ragi,
                              const QString& lab_bcee, const QString& lab_ragi,
                              QWidget* parent = nullptr);
  // anima_dati, the animal as the service gave it, when loaded.
  const xbase::Table* anima_dati() const { return anima_ ? &*anima_ : nullptr; }
  // docma_web when it is kept open for the processings that follow a lot.
  xbase::Table* docma_web() { return web_ ? &*web_ : nullptr; }
  xbase::Table* documenti() { return documenti_; }
  xbase::Table* lotti_r() { return lotti_r_; }

  // Copies the documenti row into docma (agg_docma) and fills the form from it
  // (carica_cert); both are run by init() in modes 2 and 3.
  platform::Status agg_docma(const QString& row);
  bool carica_cert(const QString& row);

  // Rows kept for print: `web` walked in its current order, rows whose part is not in
  // `esito` marked deleted. Returns the kept codes, each followed by ", ".
  static QString filter_printable(xbase::Table& web, const QString& esito);

  // Removes anima_dati (form closing); idempotent.
  void drop_anima_dati();
  void drop_docma_web();

 private:
  // Steps of the save and the reprint. Each check shows its own message and returns false
  // when it refuses.
  struct SaveKind {
    bool without_print = false;  // a booking or a lot: no certificate to print now
    bool with_lot = false;
  };
  struct Assigned {
    QString tipo, nume;  // the document type and number the service gave
  };
  // A new docma_web in layout 1 (A, the reprint) or 2 (B, the save).
  bool start_docma_web(int layout);
  // The checks of the whole form the save and the reprint share.
  bool form_checks();
  // The checks of one part about to be certified, shared by the save and the reprint.
  bool part_checks(const PartBox& p);
  bool no_part_names() const;
  bool add_part_rows(bool completion);
  bool holder_checks();
  // The booking row or the lot row, with their checks; nothing when refused.
  std::optional<SaveKind> add_booking_or_lot_row();
  End nothing_to_send();
  // Memorizza_b and the reading of its answer: the number assigned, or how the form ends.
  std::variant<Assigned, End> send_document(bool completion);
  // docma_web with the assigned number, the next number in config, the row in docma.
  platform::Status write_local_copy(const Assigned& assigned);
  // The search's documenti row takes the slaughter data the completion sent.
  void update_listed_row();
  bool refuse_animal();
  bool check_classification();
  bool check_half_carcass();
  // Each yield bad_yield() looks at within 0..100, as leaving its box requires; false
  // after a message.
  bool check_yields();
  platform::Status certifica(const QString& new_tipo, const QString& new_nume);
  platform::Status aggiorna_documento(const QString& new_nume);
  // Certificate header lines 1-6 of the form's document type, from config.
  QStringList header_lines() const;
  platform::Status print_rows(QWidget* parent, const QString& layout, xbase::Table& rows);
  End after_print_offer(const QString& new_tipo, const QString& new_nume);
  struct CertificatePrint {
    RecordedPrint outcome;
    bool all_printed;  // the service had every part printed already
  };
  // The certificates of docma_web's rows that the service still expects printed
  // (`Stampe`), through print_recorded. The parts to print are announced in tag dest
  // order, or in record order.
  CertificatePrint print_certificates(const QString& tipo, const QString& nume,
                                      bool announce_in_dest_order);
  // "Effettuare la certificazione ora?" and, on yes, the certification of the docma row
  // `key`; nothing without a certification.
  void offer_certification(const QString& key);
  End ask_certify(const QString& key);
  // The reprint of the certificates of the parts page 2 names (layout A rows, the parts
  // the service still prints); nullopt when a check refused, after its message.
  std::optional<RecordedPrint> reprint_parts();
  // "Stampa" of a lot document with parts: Yes the parts' certificates, No the lot's
  // documents, Cancel nothing.
  ui::Answer ask_lot_print_choice() const;
  // Certification of the docma row `key` (after its question was answered yes).
  void certify(const QString& key);
  bool service_failed(const platform::Error& e);
  // The weight of this document's own stored lot `lot_name` (the local lotti row, or the
  // service's lots the search loaded); nothing when the name is not this document's.
  std::optional<double> own_stored_lot(const QString& lot_name, const QString& doc_tipo,
                                       const QString& doc_nume) const;
  // The name of the part's butcher in macel (trailing blanks removed), or "".
  QString butcher_name(const PartBox& p) const;

  Context& ctx_;
  xbase::Table* documenti_ = nullptr;
  xbase::Table* lotti_r_ = nullptr;
  Page3* page3_ = nullptr;
  FormState s_;
  std::optional<xbase::Table> anima_;
  std::optional<xbase::Table> web_;
};

// Looks up the docma row of `key` (store::docma_n) by tag docma_n and stands on it; false
// (at end of file) when there is none.
bool seek_docma(xbase::Table& docma, const QString& key);

}  // namespace documents
