#pragma once
// util_1_b: rebuilds every index tag of the seven indexed tables (config has none).

#include <QString>
#include <functional>
#include <set>
#include <string>

#include "platform/result.h"
#include "platform/xbase/table.h"
#include "store/data_folder.h"

namespace store {

// Where the rebuild shows its progress. `lines` receives the three progress lines as
// they stand after each change (line 1 the table, line 2 the tag, line 3 the tag's
// expression); `clear` is the clearing of the background screen between tables. Mode 1
// wires them to the background screen (rows 3..5 from column 2), mode 2 to the main
// window's labels label1..label3. Either may be empty.
struct Progress {
  std::function<void()> clear;
  std::function<void(const QString&, const QString&, const QString&)> lines;
};

// Closes every table of the folder, then builds every tag of docma, macel, labse, interm,
// ris, lotti and lavor anew (in that order, each table opened exclusively), with the
// progress lines, then shows "Ricostruzione terminata" in a plain box (only when every
// table was indexed) and empties the lines. From the first step on the run's default
// sharing mode is Exclusive.
// tipo 2: the eight tables are then open again as sel() leaves them; any other tipo:
// every table is closed.
// A damaged index file is set aside as open_for_tags() says and the table is indexed anew.
// A table that cannot be opened or indexed gets a message naming it and the others go
// on; the Status then names every such table (and a failed reopening in mode 2).
platform::Status util_1_b(DataFolder& folder, int tipo, const Progress& progress);

// The same, leaving out the tables in `skip` (lower-case names) without a message: the
// start-up check uses it for tables it already reported as unusable.
platform::Status util_1_b(DataFolder& folder, int tipo, const Progress& progress,
                          const std::set<std::string>& skip);

// Opens table `name` of `dir` in `share`. An index file that does not decode keeps its
// table from opening, although every tag of the eight tables is built again from the
// rows: such a file is renamed <name>.cdx.bad (kept, never deleted), a box in the
// "Attenzione" style says so, the table opens without tags and `set_aside` is true. Any
// other failure (a damaged .dbf or .fpt, a table held by another program) is returned as
// it came and touches nothing.
platform::Result<xbase::Table> open_for_tags(const std::filesystem::path& dir, std::string_view name,
                                             xbase::Share share, bool& set_aside);

}  // namespace store
