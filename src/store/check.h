#pragma once
// The start-up check: corr_ver_new and the eight table programs.
//
// Each table program creates its table when missing and brings it to the current layout
// when a listed field is missing or has another width (types and decimals are not
// compared, fields the layout does not list are kept). An upgrade never puts a row at
// risk: the layout being applied is written to the structure table <name>str, the new
// table <name>new is built from it beside the old one and filled from it, and only then
// swapped in. During the swap the old files also carry the backup's names <name>bak
// (hard links, or copies where the file system has none), so that at every moment either
// the table or the backup is whole; the backup's names go once the new table is in place.
// The next table program after a run killed at any moment finds and mends the situation:
// a backup whose table is missing, damaged or short of rows is put back (never
// overwritten), a backup beside a complete table is dropped, half-built tables go.

// An index file that does not decode is set aside (see open_for_tags) and the tags are
// rebuilt as after an upgrade: the tags hold nothing the rows do not.
// Failures (a table that cannot be opened, created, recovered or upgraded, a stored number
// that no longer fits its new width) are shown in a box naming the table, leave the
// table's files as they were, and the check goes on with the other tables.

#include <QString>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <string_view>

#include "platform/result.h"
#include "store/data_folder.h"
#include "store/layouts.h"
#include "store/reindex.h"

namespace store {

enum class CheckOutcome {
  Current,  // the table was up to date and left untouched
  Created,  // the table was missing and was created (config with its two records)
  Rebuilt,  // the table was upgraded to the current layout
  Reindexed,  // the table was current but has no index file of its own (a damaged one set
              // aside, or one lost): its tags are made again
  Failed,   // the table could not be checked, created or upgraded (a message said why)
};

struct CheckReport {
  bool flag_agg = false;  // a table was created, rebuilt or lost its index, so the tags were rebuilt
  QStringList failed;     // file labels ("docma.dbf") of the tables that failed
  platform::Status status;  // success, or a message naming everything that failed
  bool ok() const { return status.ok(); }
};

// The driver, run once per start after login: closes the folder's tables, deletes the
// work tables docma_web, lotti_r and lavor_r with their memo and index files, creates
// the folder tmpdir unless an entry of that name exists in any letter case, runs the
// eight table programs (docma, config, labse, lavor, lotti, macel, ris, interm) and, when
// one created or rebuilt its table, rebuilds every tag in mode 1 with `progress`.
// The start can stop when the report is not ok().
CheckReport corr_ver_new(DataFolder& folder, const Progress& progress);

// One table program for the table of `layout` in `dir`.
CheckOutcome corr_ver_table(const std::filesystem::path& dir, const Layout& layout);
CheckOutcome corr_ver_docma(const std::filesystem::path& dir);
CheckOutcome corr_ver_config(const std::filesystem::path& dir);
CheckOutcome corr_ver_labse(const std::filesystem::path& dir);
CheckOutcome corr_ver_lavor(const std::filesystem::path& dir);
CheckOutcome corr_ver_lotti(const std::filesystem::path& dir);
CheckOutcome corr_ver_macel(const std::filesystem::path& dir);
CheckOutcome corr_ver_ris(const std::filesystem::path& dir);
CheckOutcome corr_ver_interm(const std::filesystem::path& dir);

// True when every field that `layout` lists is present in `structure` with the expected
// width (8 for dates, 4 for memos whose width the layout checks; memos it does not check
// need only be present).
bool layout_current(const xbase::Structure& structure, const Layout& layout);

// Puts the table of `layout` back in order after an upgrade that was interrupted (see the
// header comment). Run by every table program before it looks at its table; exposed for
// the reset and for tests. Fails, touching nothing more, when it cannot tell which copy
// holds the rows.
platform::Status recover_upgrade(const std::filesystem::path& dir, const Layout& layout);

// The names of the helper tables of an upgrade of `table`.
std::string backup_name(std::string_view table);     // docma -> docmabak
std::string structure_name(std::string_view table);  // docma -> docmastr
std::string new_name(std::string_view table);        // docma -> docmanew

namespace testing {
// Called at every step of an upgrade or a recovery that changes files, with the step's
// name; tests end the process there to prove every step recoverable. Empty by default.
void set_step_hook(std::function<void(std::string_view step)> hook);
}  // namespace testing

}  // namespace store
