#pragma once
// The eight carcass parts and small helpers shared by the slaughter-document code.

#include <QString>
#include <array>
#include <optional>
#include <string>

#include "common/dates.h"
#include "common/helpers.h"
#include "platform/xbase/table.h"

namespace documents {

struct PartInfo {
  const char* code;      // field prefix in docma and in the form's boxes ("ms")
  const char* title;     // block title on the "Macellerie" page
  const char* button;    // objectName of the block's "CERCA" button
  const char* list_name; // name shown in the search's part list
};

// In the order in which parts are checked, sent, listed and loaded:
// MS, AS, LS, PS, MD, AD, LD, PD.
inline constexpr std::array<PartInfo, 8> kParts = {{
    {"ms", "Mezzena Sinistra", "Command1", "MEZZENA SX"},
    {"as", "Anteriore Sinistro", "Command2", "ANTERIORE SX"},
    {"ls", "Lombo Sinistro", "Command3", "LOMBO SX"},
    {"ps", "Posteriore Sinistro", "Command4", "POSTERIORE SX"},
    {"md", "Mezzena Destra", "Command5", "MEZZENA DX"},
    {"ad", "Anteriore Destro", "Command6", "ANTERIORE DX"},
    {"ld", "Lombo Destro", "Command7", "LOMBO DX"},
    {"pd", "Posteriore Destro", "Command8", "POSTERIORE DX"},
}};

// Index into kParts of a two-letter code in either case; -1 when it is none.
int part_index(const QString& code);

using common::q;
using common::s8;

// The 7-character registration code of a pair of boxes: the province part padded or cut
// to 2, the code part to 5.
QString code7(const QString& prov, const QString& codi);
// The name (without its trailing blanks) of the business whose complete code is prov +
// codi in `table`, a register of kind `r`; nullopt when there is none. The register is
// left on the row found, for the fields read next (common::seek_code).
std::optional<QString> find_name(xbase::Table* table, common::Register r, const QString& prov,
                                 const QString& codi);
// The integer value of a number text (blanks around it allowed); nullopt when it is no
// number. Guards the numbers the documents must not take for 0 (store::text_value would).
std::optional<long long> number_value(const QString& s);
using common::date_text;
using common::days_between;
using common::today;
// A timestamp data_ins/data_mod: yyyymmdd followed by the seconds since midnight in 5.
QString timestamp_now();

}  // namespace documents
