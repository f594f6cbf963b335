#pragma once
// What the simulated service knows: users, slaughterhouses, animals, farms, the four
// registers, and what clients stored during the run (documents with their parts, lots,
// processings, load titles). Tests include this header to set the service up before a
// call and to read back what a call stored.
//
// Ownership and threads: the Simulator owns one State. Its serving thread holds `mutex`
// while it answers a call; a test that touches the state while a call may be in flight
// locks it too (between two synchronous calls no lock is needed).
//
// Codes: a registration code is the 2-character province part followed by the
// 5-character code part, kept joined (7 characters) in `code` fields and split in the
// `_prov` / `_codi` pairs that travel in tables. Dates are QDate (null = empty date).
// Document numbers are held as integers; they travel right-aligned in 10 characters.

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <mutex>
#include <optional>
#include <vector>

#include "docvarn-sim/simulator.h"

namespace docvarn {

// The eight carcass parts in the order of the docma layout.
inline const std::array<const char*, 8> kPartCodes = {"MS", "MD", "AS", "LS", "PS", "AD", "LD", "PD"};
// Index of a two-letter part code (either case, blanks ignored) in kPartCodes, or -1.
int part_index(const QString& code);

enum class PasswordState { Valid, Expiring, Expired };

struct User {
  QString code;      // 7 characters
  int role = 1;      // 1 controller, 2 cutting laboratory, 3 commercial operator
  QString password;  // compared exactly as typed
  QString name;      // con_nome for a controller, mat_ragi for a laboratory or operator
  PasswordState password_state = PasswordState::Valid;
  QString varn = "S";  // enrolment flag answered for roles 2 and 3
};

struct Slaughterhouse {
  QString code;  // 7 characters
  QString ragi, bcee, ragic, indic;
  QString varn = "S";    // enrolment flag answered to its controllers; "N" not enrolled
  int last_doc_number = 0;  // answered as doc_varn; Memorizza_b mode "1" numbers from it
};

struct Animal {
  QString ear_tag;  // doc_matr, up to 14 characters, upper case
  QString sog_note = "OK";
  QString sog_razz, sog_sess;
  QDate nas_data;  // birth date
  QString nas_prov, nas_codi, nas_ragi, nas_sigl;
  QString pro_prov, pro_codi, pro_ragi, pro_ragic, pro_indic, pro_sigl, pro_cap;
  QString mtt_razz, sog_lgn;
};

struct Farm {
  QString pro_prov, pro_codi, pro_asl, pro_ragi, pro_indic, pro_tel1;
  QDate isc_d820, dim_d820;
};

struct Butcher {
  QString prov, codi, ragi, piva, indi1, indi2, indi3, indi4, sist, sigl, tel1;
  QDate isc_d820, dim_d820, dim_data;
};
struct Laboratory {
  QString prov, codi, ragi, piva, indic, ragic, bcee, tel1;
  QDate isc_d820, dim_d820, dim_data;
};
struct Restaurant {
  QString prov, codi, ragi, piva, ragic, indic, sigl, tel1;
  QDate isc_data, dim_data;
};
struct Intermediary {
  QString prov, codi, ragi, piva, indi1, indi2, indi3, indi4;
  QDate isc_data, dim_data;
};

struct DocumentPart {
  QString prov, codi;  // the butcher's shop that receives the part; empty: not destined
  int peso = 0, resa = 0;
  QString chip;        // chip number sent with the document
  QString load_title;  // the last title registered with Registra; empty: none
  bool printed = false;  // reported by a Stampe call that marks prints
  bool destined() const { return !(prov + codi).trimmed().isEmpty(); }
  // Still printable: destined, not printed yet, and without a load title, neither
  // registered with Registra nor sent as the chip number of the save.
  bool printable() const {
    return destined() && load_title.trimmed().isEmpty() && chip.trimmed().isEmpty() && !printed;
  }
};

// A slaughter document as the service keeps it: the docma fields plus the animal and
// slaughterhouse texts that the save sent (lots and period prints answer them).
struct Document {
  QString doc_tipo = "1";
  int doc_nume = 0;
  QString doc_matr;
  QDate doc_data;
  QString pro_prov, pro_codi, tra_prov, tra_codi, int_prov, int_codi, con_prov, con_codi;
  QDate mat_data;
  QString mat_prov, mat_codi, mat_nume;
  std::array<DocumentPart, 8> parts;  // in kPartCodes order
  QString doc_seur, doc_ingr;
  int doc_peso = 0;
  QString data_ins, data_mod, utente, validi = "1";
  QString doc_tani, lab_prov, lab_codi, lab_intp, lab_intc;
  // Kept besides the docma fields.
  QString con_nome, mat_ragi, mat_bcee, mat_indi;
  QString sog_razz, sog_sess;
  QDate nas_data;
  QString nas_prov, nas_codi, nas_ragi, nas_sigl;
  QString pro_ragi, pro_ragic, pro_indic, pro_sigl, pro_cap;
  bool active = true;  // listed by Ritorna_Domumenti_Incompleti_b mode "3"
  bool booked = false;  // saved with a booking row (no part, no lot)

  DocumentPart* part(const QString& code);
  const DocumentPart* part(const QString& code) const;
  bool has_lot() const { return !(int_prov + int_codi + lab_intp + lab_intc).trimmed().isEmpty(); }
  // Letters of the parts still printable, in the order MS, AS, LS, PS, MD, AD, LD, PD.
  QString printable_parts() const;
};

struct Lot {
  QString lotto_n;  // unique among all lots (compared trimmed)
  QString doc_tipo = "1";
  int doc_nume = 0;
  int holder_kind = 2;  // 2 cutting laboratory, 3 commercial intermediary
  QString holder;       // holder's 7-character code
  double peso = 0;      // weight when the lot was made, kg
  double res_peso = 0;  // residual, lowered by each processing accepted
  QDate ing_data;       // day the lot was made
};

// One processing, in the fields of the lavor layout.
struct Processing {
  QString lab_prov, lab_codi, int_prov, int_codi, lotto_ing;
  QDate lav_data;
  QString lotto_out, n_prog;
  int peso_cer = 0;
  QString new_labp, new_labc, new_intp, new_intc, mac_prov, mac_codi, chip, ris_prov, ris_codi;
  QString lav_dest, taglio;
  int decla = 0;
  QString stampa, validi = "1", data_ins, data_mod, utente;
};

struct LoadTitle {
  QString doc_tipo;
  int doc_nume = 0;
  QString part;   // "MS" ... "PD"
  QString title;  // "PDF", "CONAD", a chip number, ...
};

struct Simulator::State {
  mutable std::mutex mutex;

  std::vector<User> users;
  std::vector<Slaughterhouse> slaughterhouses;
  std::vector<Animal> animals;
  std::vector<Farm> farms;
  std::vector<Butcher> butchers;
  std::vector<Laboratory> laboratories;
  std::vector<Restaurant> restaurants;
  std::vector<Intermediary> intermediaries;

  std::vector<Document> documents;
  std::vector<Lot> lots;
  std::vector<Processing> processings;  // in the order they were accepted
  std::vector<LoadTitle> load_titles;   // every Registra accepted, in order

  // Switches for what the next calls answer (each consumed by the call it affects).
  std::optional<int> forced_next_number;  // next Memorizza_b mode "1" assigns this number
  std::optional<QString> refuse_next_save;  // next Memorizza_b answers this messaggio, stores nothing
  bool next_save_without_rows = false;      // next Memorizza_b answers a risp with no rows
  std::vector<int> refuse_processing_rows;  // positions (1 = first row) that the next
                                            // Registra_lavorazioni answers with ok "0"
  // The next Registra_lavorazioni in mode "1" answers this many rows more (> 0, each
  // ok "1" with no processing behind it) or fewer (< 0: the rows left unanswered at the
  // end are not stored either) than it was sent.
  int next_processing_answer_rows = 0;
  bool refuse_next_mark = false;  // the next mode "2" call is refused whatever it names
  // Positions among the next Registra calls (1 = the next one) that the service refuses
  // with a messaggio other than "OK", storing nothing; each call moves them one on.
  std::vector<int> refuse_registra;
  // Stampe with second argument 1 marks the parts it reports as printed (on by default).
  bool stampe_marks_printed = true;

  // Answers of the four register operations (slots 0-3) and the last list of documents
  // (slot 4), reused while what the answer is made of (hashed at each call) stays the same;
  // filled by the operations, never set by hand.
  struct CachedAnswer {
    size_t fingerprint = 0;
    bool valid = false;
    QString xml;
  };
  std::array<CachedAnswer, 5> cached_answers;

  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  // Empties everything, switches included.
  void clear();

  User* find_user(const QString& code, int role);
  Slaughterhouse* find_slaughterhouse(const QString& code);
  const Animal* find_animal(const QString& ear_tag) const;
  Document* find_document(const QString& doc_tipo, int doc_nume);
  const Document* find_document(const QString& doc_tipo, int doc_nume) const;
  Document* find_document_by_number(int doc_nume);  // first of any type
  Lot* find_lot(const QString& lotto_n);
  std::vector<const Processing*> processings_of(const QString& lotto_n) const;
  const Laboratory* find_laboratory(const QString& code) const;
  const Intermediary* find_intermediary(const QString& code) const;
  const Butcher* find_butcher(const QString& code) const;
};
using State = Simulator::State;

// The demo data: users of every role, two slaughterhouses (one not enrolled), animals of
// several breeds, sexes and ages with every verdict, farms, a few dozen businesses in each
// register and some stored documents, lots and processings. Dates count back from
// platform::now(). The demo logins are listed in README.md beside this file.
void load_demo_data(State& state);

// Appends generated businesses to the four registers until they hold `total_rows` rows in
// all, split evenly (benchmarks of the register download).
void fill_registers(State& state, int total_rows);

// Appends `count` open documents of the demo controller VR01001 at slaughterhouse VR00123,
// numbered on from the highest number stored, each with parts destined to the demo butchers
// (benchmarks and tests of large document lists). Keeps the slaughterhouse's last number.
void fill_documents(State& state, int count);

// Today's date from platform::now().
QDate sim_today();

}  // namespace docvarn
