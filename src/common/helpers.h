#pragma once
// Small routines that many parts of the program call: the fixed-width text routine, the
// breed of the current animal, the name look-ups by registration code and the two
// enrolment tests. None of them talks to the service or shows anything.
//
// Look-ups by code leave the register ordered by its code tag and standing on the row
// found, or at its end when nothing is found, because callers read further fields of
// that row next (`lab_bcee` after retlab, `mac_sist` after retmac). A code is found only
// when it is complete (2 + 5 characters) and matches a row's whole code: an incomplete
// code finds nothing rather than the first business whose code begins with it.

#include <QString>

#include "common/registers.h"
#include "platform/xbase/table.h"

namespace common {

// `text` made exactly `width` characters long: cut to its first `width` characters when
// longer, whatever the alignment; else padded with blanks after it ("LEFT"), before it
// ("RIGHT"), or around it ("CENTER", the odd blank after). The alignment word is compared
// in capitals; an unknown word pads like "LEFT". Nothing is trimmed.
QString str_lun(int width, const QString& text, const QString& alignment);

// `sog_razz` of the current row of `anima_dati` (the breed text, as stored).
QString ret_razz(const xbase::Table& anima_dati);

// Positions `table` (a register of kind `r`) on the row whose code is exactly prov + codi.
// True when found; otherwise the register stands at its end. A null or closed handle, or
// a register without its code tag, finds nothing.
bool seek_code(xbase::Table* table, Register r, const QString& prov, const QString& codi);

// The name (`*_ragi`, with its trailing blanks) of the business with code prov + codi,
// or the empty text.
QString look_up_name(xbase::Table* table, Register r, const QString& prov, const QString& codi);
inline QString retmac(xbase::Table* macel, const QString& prov, const QString& codi) {
  return look_up_name(macel, Register::Macel, prov, codi);
}
inline QString retlab(xbase::Table* labse, const QString& prov, const QString& codi) {
  return look_up_name(labse, Register::Labse, prov, codi);
}
inline QString retris(xbase::Table* ris, const QString& prov, const QString& codi) {
  return look_up_name(ris, Register::Ris, prov, codi);
}
inline QString retint(xbase::Table* interm, const QString& prov, const QString& codi) {
  return look_up_name(interm, Register::Interm, prov, codi);
}
// The same over the folder's registers.
inline QString retmac(const Registers& r, const QString& prov, const QString& codi) { return retmac(r.macel, prov, codi); }
inline QString retlab(const Registers& r, const QString& prov, const QString& codi) { return retlab(r.labse, prov, codi); }
inline QString retris(const Registers& r, const QString& prov, const QString& codi) { return retris(r.ris, prov, codi); }
inline QString retint(const Registers& r, const QString& prov, const QString& codi) { return retint(r.interm, prov, codi); }

// Whether the butcher with the 7-character `code` is enrolled in the circuit for a
// document of type `doc_tipo`: only for type "1", with `isc_d820` set and `dim_d820`
// empty. `macel` is left in code order on the row found (or at its end), whatever the
// type.
bool controlla_isc(xbase::Table* macel, const QString& doc_tipo, const QString& code);

// Enrolment from the two dates: false when withdrawn, false when never enrolled.
bool ritorna_iscrizione(const xbase::Date& registration, const xbase::Date& withdrawal);
// "SI" or "NO", as the look-up lists show it.
inline QString si_no(bool yes) { return yes ? QStringLiteral("SI") : QStringLiteral("NO"); }

// UTF-8 text of a table field as a QString, and back.
inline QString q(const std::string& s) { return QString::fromStdString(s); }
inline std::string s8(const QString& s) { return s.toStdString(); }
// `s` without its trailing blanks.
QString trim_right(const QString& s);

// Moves `table` to the record a look-up's card was opened for (`recno`: digits, blanks
// around allowed); false when there is no table open or no such record.
bool go_to_card(xbase::Table* table, const QString& recno);

}  // namespace common
