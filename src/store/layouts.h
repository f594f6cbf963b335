#pragma once
// The eight local tables as data: field lists, index tags, table slots, the two rows of a
// new config. Everything that creates, checks, upgrades, re-indexes, opens or resets the
// tables reads these definitions; nothing else spells a layout out.
//
// Field names are kept upper case (as the table files store them); table names are lower
// case and are also the file names without extension (docma -> docma.dbf, docma.fpt,
// docma.cdx).

#include <QString>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cipher/cipher.h"
#include "platform/xbase/table.h"

namespace store {

// One index tag. `tag` and `expression` are what is built; `shown_name` and
// `shown_expression` are the texts of the rebuild's progress lines, which keep the
// spelling users have always seen ("Docma_n", "INTERM_C", "mac_prov+upper(mac_ragi)").
struct TagDef {
  std::string tag;
  std::string expression;
  QString shown_name;
  QString shown_expression;
};

struct Layout {
  std::string name;   // lower case: "docma"
  int slot = 0;       // fixed table slot of the run, 1..8
  xbase::Structure fields;
  std::vector<TagDef> tags;   // in rebuild order; empty for config
  // How the start-up check tests memo fields: true compares the width (4) like any
  // other field; false only asks that the field be present.
  bool memo_width_checked = true;
  // Plain-box message after an upgrade, e.g. "Aggiornamento file docma.dbf completato".
  QString upgraded_message;
  // The table file's name as messages give it ("docma.dbf").
  QString file_label() const { return QString::fromStdString(name) + QStringLiteral(".dbf"); }
};

// The eight layouts in the order of the start-up check:
// docma, config, labse, lavor, lotti, macel, ris, interm.
const std::vector<Layout>& layouts();
// The layout of one of the eight tables, or nullptr (name compared without regard to case).
const Layout* find_layout(std::string_view name);
// The layout of one of the eight tables; `name` must be one of them.
const Layout& layout(std::string_view name);

// `lotti` as lot loading needs it: the listed fields, then SOG_LGN (C 1, "S" for a pure
// breed) and the two enciphered weights SOG_CRYP and RES_CRYP, each wide enough for the
// cipher's stored form of a 7-character weight. Lot loading applies it with the table
// programs' own upgrade; the start-up check of the other modes keeps fields it does not
// list, so one file serves every start mode. Same name, slot and tags as layout("lotti").
inline constexpr int kLottiCipherWidth = cipher::stored_width(7);
const Layout& lotti_loading_layout();

// Names in the orders the programs walk the tables.
const std::array<std::string_view, 7>& reindex_order();  // docma macel labse interm ris lotti lavor
const std::array<std::string_view, 8>& slot_order();     // slot 1..8: docma macel labse lotti lavor config ris interm
const std::array<std::string_view, 8>& reset_order();    // config docma macel labse lotti lavor ris interm

// The work tables that start-up and reset clear away.
inline constexpr std::string_view kDocmaWeb = "docma_web";
inline constexpr std::string_view kLottiR = "lotti_r";
inline constexpr std::string_view kLavorR = "lavor_r";

// Header lines riga01..riga06 of config record 1 (document type "1") or 2 (type "2"),
// 27 characters each, blanks included. Every other field of the two rows starts empty.
const std::array<std::string, 6>& config_default_lines(int record);

// The field list of docma as the older single-table check knew it: the current list
// without INT_PROV, INT_CODI, DOC_PESO, LAB_INTP, LAB_INTC and DOC_WEB (67 fields).
// Installations still carry tables of this layout.
xbase::Structure docma_67_fields();

}  // namespace store
