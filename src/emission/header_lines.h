#pragma once
// The certificate header lines: four lines naming the certifying body and two naming the
// control body, each 27 characters, already centred, chosen by the document type and,
// for types "3" and "4", by the recipient butcher's exclusive flag mac_escl.
//
//   type "1"       the consortium's six lines
//   type "2"       the I.G.P. lines; line 4 empty; lines 5, 6 as type "1"
//   type "3", "4"  identical; line 1 "          PEDRUN           " when mac_escl is "S",
//                  else 27 blanks
//   type "6"       the association's lines; line 4 empty; lines 5, 6 as type "1"
// Any other type has no lines: "Tipo certificato errato".

#include <QString>
#include <array>

#include "platform/result.h"

namespace emission {

struct HeaderLines {
  // line[0..3]: consorzio_r1..r4; line[4], line[5]: enteterzo_r1, enteterzo_r2.
  // Each is 27 characters except an empty fourth line, which is the empty text.
  std::array<QString, 6> line;
  // Line i (0-based) exactly 27 characters: an empty line is 27 blanks, a shorter one (a
  // configured line) centred, a longer one cut.
  QString fixed(int i) const;
};

// Which types an output accepts.
enum class HeaderTypes {
  OneTwo,  // chip cards and PDF417 labels of document parts, labels of processings
  All,     // "1", "2", "3", "4", "6": sectioning labels, cutting document
};

inline constexpr const char* kTipoCertificatoErrato = "Tipo certificato errato";

// The lines of `doc_tipo` (trimmed) for an output that accepts `types`; `mac_escl` is
// read for types "3" and "4" only. Error "Tipo certificato errato" otherwise.
platform::Result<HeaderLines> header_lines(const QString& doc_tipo, const QString& mac_escl,
                                           HeaderTypes types);

// Lines given as they are (the work tables' cons_r1..cons_r4, ente_r1, ente_r2).
HeaderLines header_lines_from(const QString& r1, const QString& r2, const QString& r3,
                              const QString& r4, const QString& e1, const QString& e2);

}  // namespace emission
