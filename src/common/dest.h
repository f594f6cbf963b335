#pragma once
// The destinations export `dest`: every recipient of the four local registers as one
// fixed-width line of `dest.txt` in the working directory.
//
// A line is 159 characters and CR LF: kind (1: "M", "L", "R", "I"), code (2 + 5), name
// (50), VAT number (11), two address lines (40 each), province sign (2), enrolment date
// as yyyymmdd (8, blanks when none; always blank for "R" and "I"). Texts are left-aligned,
// blank-padded and cut to their width; the file is in Windows-1252 like the tables it
// comes from. Lines are ordered by kind, then by code: "I", "L", "M", "R". Rows marked
// deleted are left out. The file is replaced whole or not at all.

#include <QByteArray>
#include <QString>

#include "common/registers.h"
#include "platform/result.h"

namespace store {
class DataFolder;
}

namespace common {

// The content of dest.txt for these registers (a register not open adds no line).
QByteArray dest_lines(const Registers& registers);

// Writes `dir`/dest.txt. Returns the file's full path.
platform::Result<QString> write_dest(const Registers& registers, const QString& dir);

// The program: asks whether to export now ("Scarico archivi"); No writes nothing. Then
// writes dest.txt and tells where, or shows why it could not. Registers not open in the
// folder (lot-loading mode) are opened for the export and closed afterwards; one that
// cannot be opened (or is missing) is reported and nothing is written.
void dest(store::DataFolder& folder);
// The same over registers the caller holds, writing into `dir`.
void dest(const Registers& registers, const QString& dir);

}  // namespace common
