#pragma once
// What the output programs of a document's parts work on: the documents' Context (data
// folder, local tables, login values, the launcher's service channel), the document by
// its docma_n key, the animal of anima_dati, and the emission form's sectioning choice
// while that form is open. Nothing here is owned: the certification run borrows it all.
//
// Part codes travel as the group text `parte`: two upper-case letters per part, joined
// without separators in the order the parts were collected ("MSMD", "ASPSAD").

#include <QString>
#include <QStringList>
#include <array>

#include "documents/context.h"
#include "platform/xbase/table.h"

class QWidget;

namespace emission {

// The order in which groups are formed and the outputs read the parts.
inline const std::array<const char*, 8> kBlockOrder = {"MS", "MD", "AS", "LS", "PS", "AD", "LD", "PD"};
// The order in which the outputs store and register the load titles.
inline const std::array<const char*, 8> kStoreOrder = {"MS", "MD", "AD", "LD", "PD", "AS", "LS", "PS"};

// The two-letter codes of `parte`, in its order (pairs that are no part code are left out).
QStringList codes_of(const QString& parte);
// The codes of `parte` walked in `order` (kBlockOrder or kStoreOrder).
QStringList codes_in(const QString& parte, const std::array<const char*, 8>& order);
// Field prefix of a part code: "MS" -> "ms".
inline std::string prefix(const QString& code) { return code.toLower().toStdString(); }

struct Sectioning {
  bool sezionamento = false;  // "Inserisci dicitura Sezionamento" ticked
  QString clab_bcee;          // "Bollo CEE" as typed
};

struct Emission {
  documents::Context* ctx = nullptr;
  QString doc_key;                         // docma_n key of the document in ctx->tables.docma
  const xbase::Table* anima_dati = nullptr;  // the animal (null: not loaded)
  Sectioning sectioning;                   // set by the emission form before an output runs
  QWidget* parent = nullptr;               // parent of the forms opened
  // The chip-card writer setting ([programs] chip_writer); empty: read from zelvora.ini
  // in the data folder, and writchip.exe there when that has none.
  QString chip_writer;

  // docma positioned on the document; null when the document is not there.
  xbase::Table* docma() const;
  // A text field of the document's row (as stored, blanks kept); empty when not found.
  QString text(const char* field) const;
  QString part_text(const QString& code, const char* suffix) const;  // part_text("MS", "_chip")
  double part_number(const QString& code, const char* suffix) const;
  xbase::Date date(const char* field) const;
  // A text field of the animal; empty without one.
  QString animal(const char* field) const;
  xbase::Date animal_date(const char* field) const;
  bool abandoned() const { return ctx && ctx->service && ctx->service->abandoned(); }
};

// The group's weight in grams: each part's weight (whole kg) times its yield (80 when 0)
// over 100, summed. Whole grams by construction: 123 kg at 83 % is 102090 g.
qint64 group_grams(const Emission& e, const QString& parte);
// The same for one part.
qint64 part_grams(const Emission& e, const QString& code);
// The plain sum of the parts' weights in grams (cutting document).
qint64 plain_grams(const Emission& e, const QString& parte);
// The recipient code shared by the group's parts (the first part's prov + codi).
QString group_recipient(const Emission& e, const QString& parte);

}  // namespace emission
