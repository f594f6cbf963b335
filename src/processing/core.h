#pragma once
// What a processing is, shared by page 3 of the slaughter form, the processing entry form
// and the six buttons of the processing search: the cut list, the destination kinds and
// the fields each writes, a row's destination read back, the row of `lavor` a processing
// becomes, the residual weight of the lot in work and the outgoing-lot proposals.
//
// Nothing here shows anything or talks to the service. Checks return the prompts the
// caller shows, in order; an empty list means the entry passed.
//
// A processing row (the layout of `lavor`, also `temp_lavor`, `lavor_r` and what
// Registra_lavorazioni receives) has exactly one destination; it is read back as the
// first set of new_intp, new_labp, mac_prov, ris_prov (the province part alone decides),
// lav_dest, and decla not 0.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "common/registers.h"
#include "platform/result.h"
#include "platform/ui/prompt.h"
#include "platform/xbase/table.h"

namespace processing {

// ---- Cuts --------------------------------------------------------------------------
// The 43 texts of the cut box `cp_parte`, in list order.
const QStringList& cut_list();
// True exactly for the 19 carcass-level cuts, which may go on without a cutting
// laboratory (compared letter for letter, case included).
bool taglio(const QString& cut);

// ---- Destinations ----------------------------------------------------------------
// The options of "DESTINAZIONI" (0: none chosen).
enum class Kind {
  None = 0,
  Intermediario = 1,
  LabSezionamento = 2,
  Macelleria = 3,
  Ristorante = 4,
  Mensa = 5,
  RistoranteNonIscritto = 6,
  Altro = 7,
};
Kind kind_from_option(int option);  // 1..7; anything else None
QString kind_caption(Kind kind);    // "Intermediario", ... "ALTRO"
// Kinds 1-4 name a registered business by its code; 5-7 a text.
bool has_code(Kind kind);
// The register a coded kind is picked from and named in; none for kinds 5-7.
std::optional<common::Register> register_of(Kind kind);
// What the name box shows when the option is chosen: "MENSA", "RISTORANTE", else empty.
QString fixed_name(Kind kind);

// The destination of an entry as the two forms hold it.
struct Destination {
  Kind kind = Kind::None;
  bool declassato = false;  // "Declassato" ticked (the option group is then cleared)
  QString prov, codi;       // code boxes cp_prov, cp_codi (kinds 1-4)
  QString name;             // cp_ragi: the register's name, the fixed text or the typed text
};

// The fields a destination writes into a processing row: new_intp/new_intc (1),
// new_labp/new_labc (2), mac_prov/mac_codi (3), ris_prov/ris_codi (4), lav_dest (5-7,
// the trimmed text for 7), decla 1 and lav_dest the name for declassed goods (else
// decla 0).
xbase::Assignments destination_fields(const Destination& d);

// A processing row's destination read back.
enum class Target { Intermediary, Laboratory, Butcher, Restaurant, Text, Declassed, None };
struct RowDestination {
  Target target = Target::None;
  QString prov, codi;  // Intermediary .. Restaurant
  QString text;        // lav_dest, trailing blanks removed (Text, Declassed)
  QString code() const { return prov + codi; }
};
// From the current row of `row` (a table in the layout of lavor).
RowDestination read_destination(const xbase::Table& row);
// The name lists show: the register's name of the code (empty when not found), the text
// of lav_dest, or, with `declassed_caption`, "DECLASSATA" for declassed goods without
// text. Trailing blanks removed.
QString destination_name(const common::Registers& r, const RowDestination& d,
                         bool declassed_caption = true);

// The document a processing travels with (des_tipo): "a" accompanying document (to an
// operator or a laboratory), "c" certificate (to a shop, a restaurant, or the texts
// "RISTORANTE" and "MENSA" exactly, trailing blanks aside), "n" none (another text,
// declassed goods). decla is not consulted: a declassed "MENSA" travels with a
// certificate.
QString des_tipo(const RowDestination& d);
// "RISTORANTE" or "MENSA", exactly and case-sensitive, trailing blanks aside.
bool is_certificate_text(const QString& text);

// A line of a processing list (page 3, the entry form, the processing search): outgoing
// lot, weight rounded to whole kg and right-aligned in 10, cut, destination name, and
// the row's record number right-aligned in 10.
struct ListLine {
  QString lotto_out, peso, parte, destinatario, recno;
};
ListLine list_line(const common::Registers& r, const xbase::Table& row, bool declassed_caption);
// A number rounded to a whole, halves away from zero (82.5 is 83), without blanks: how
// every list shows a weight in whole kg, the residual of a lot ("Residuo KG") included.
QString whole(double n);
// The same right-aligned in 10 characters.
QString w10(double n);

// ---- The lavor row ------------------------------------------------------------------
// The fields of one new processing, as the forms fill them.
struct Processing {
  QString lab_prov, lab_codi;  // laboratory that makes it
  QString int_prov, int_codi;  // intermediary that holds the lot
  QString lotto_ing;           // incoming lot (trimmed here; stored right-aligned in 10)
  QString lotto_out;           // outgoing lot (trimmed here; stored right-aligned in 10)
  int n_prog = 1;
  xbase::Date lav_data;
  int peso_cer = 0;            // kg
  Destination destination;
  QString taglio;
  QString utente;              // chi_nome (cut to 10)
  QString data_ins;            // yyyymmdd + seconds in 5
};
// Text trimmed and right-aligned in 10 characters (lotto_ing, lotto_out, n_prog).
QString right10(const QString& s);
// The row's assignments in the layout of lavor (validi "1", data_mod not written).
xbase::Assignments lavor_assignments(const Processing& p);
// The layout of lavor (as store::layout("lavor") has it).
const xbase::Structure& lavor_structure();
// The entry timestamp of now: yyyymmdd followed by the seconds since midnight in 5.
QString timestamp_now();
// Today, from the run's clock.
xbase::Date today_date();

// ---- Outgoing lot ----------------------------------------------------------------------
inline constexpr int kLotWidth = 10;  // lotto_out, lotto_ing
// Page 3: the document number trimmed, ".1." and the progressive (815.1.3).
QString proposal_page3(const QString& doc_nume, int n_prog);
// Entry form: the document number trimmed, ".", the document type, "." and "1" (815.1.1).
QString proposal_entry(const QString& doc_nume, const QString& doc_tipo);
// A lot name that does not fit its 10 characters would be cut on the wire into another
// lot's name: refused, naming the lot. Empty when it fits.
std::optional<ui::Prompt> lot_too_long(const QString& lot, const QString& title);

// ---- The residual ----------------------------------------------------------------------
// Residual weight of the lot in work, in whole kg as the forms compare it. `shown` is
// what the residual box shows; `stored` the lot's res_peso. Both go down by each weight
// added and back up by each weight deleted.
struct Residual {
  double shown = 0;
  double stored = 0;
  void add(double kg) { shown -= kg; stored -= kg; }
  void remove(double kg) { shown += kg; stored += kg; }
};

// ---- Weight ---------------------------------------------------------------------------
// cp_peso: up to 7 digits. nullopt when it holds anything but digits (blanks around
// allowed); an empty box is 0.
std::optional<int> parse_weight(const QString& box);

// ---- The "Aggiungi" checks ---------------------------------------------------------------
// Which of the three entries is checked: page 3 for a lot just made, page 3 after
// "AGG. LAVORAZIONE", the processing entry form.
enum class Entry { Page3New, Page3Stored, Form };

struct EntryInput {
  QString lotto_out;   // clotto_out
  QString peso;        // cp_peso as typed
  QString cut;         // cp_parte
  Destination destination;
  QString lab_ragi;    // clab_ragi: the laboratory's name (empty: not found or none)
  QString lab_prov, lab_codi;
  double residual = 0;  // the residual shown
  // Page 3: page-1 holder kind (1 Laboratorio, 2 Intermediario) and code.
  int holder_option = 0;
  QString holder_prov, holder_codi;
  // Entry form: the lot's intermediary (lotti_r.int_prov + int_codi).
  QString lot_int_prov, lot_int_codi;
};

// The outcome of one "Aggiungi": the prompts to show in order (the first refusal, and on
// page 3 the message taglio() shows before it) and whether the row may be added. For the
// entry form the uniqueness of the outgoing lot is asked through `used` (controlla_lotti:
// new-holder intermediary code, new-holder laboratory code -> already used).
// The box a refusal is about, where the person corrects what it says.
enum class EntryField { None, LottoOut, Peso, Destinazione, Laboratorio, Taglio };
struct Verdict {
  std::vector<ui::Prompt> prompts;
  bool accepted = false;
  int peso = 0;  // the weight read, when accepted
  EntryField to_correct = EntryField::None;  // when refused
};
using LotUsed = std::function<bool(const QString& intp_intc, const QString& labp_labc)>;
Verdict check_entry(Entry entry, const EntryInput& in, const LotUsed& used = {});

// The title of the checks' messages.
inline const char* const kTitleSezionamento = "Dettagli Sezionamento";

// controlla_lotti over the rows of `tables` in order (lavor_r, then temp_lavor): true when
// a row whose new holder begins with the code given (the intermediary when given, else
// the laboratory) has a trimmed lotto_out beginning with the trimmed `lotto_out`.
bool controlla_lotti(const std::vector<xbase::Table*>& tables, const QString& intp_intc,
                     const QString& labp_labc, const QString& lotto_out);

}  // namespace processing
