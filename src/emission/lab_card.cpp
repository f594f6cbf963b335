/*
 * Builds the chip card's input as a run of addressed lines in one byte array. The weight is
 * checked first, so a refused one yields an error and no bytes. The breed text is then reduced to
 * a code and a flag, by rules that differ between document parts and processings. Laboratory code
 * and weight are prepared once, because the same text goes into their own lines and into the
 * closing check value.
 */
#include "emission/lab_card.h"

#include "common/helpers.h"
#include "emission/check_value.h"
#include "emission/exchange_text.h"
#include "emission/weights.h"

namespace emission {

namespace {

// The stem matches both genders, "Chianin" being found in Chianina and Chianino; the other two
// words match one ending. Table order decides when a text names two breeds, since the lookups keep
// the first hit.
struct BreedWord {
  const char* stem;
  const char* full;
  const char* masculine;
  const char* code;
};
// In the order the document parts' card tries them.
constexpr BreedWord kByChianinFirst[] = {
    {"Chianin", "Chianina", "Chianino", "52"},       {"Marchigian", "Marchigiana", "Marchigiano", "51"},
    {"Romagnol", "Romagnola", "Romagnolo", "54"},    {"Maremman", "Maremmana", "Maremmano", "55"},
    {"Podolic", "Podolica", "Podolico", "56"},
};
// In the order the processings' cards try them.
constexpr BreedWord kByMarchigianFirst[] = {
    {"Marchigian", "Marchigiana", "Marchigiano", "51"}, {"Chianin", "Chianina", "Chianino", "52"},
    {"Romagnol", "Romagnola", "Romagnolo", "54"},       {"Maremman", "Maremmana", "Maremmano", "55"},
    {"Podolic", "Podolica", "Podolico", "56"},
};

bool has(const QString& text, const char* word) { return text.contains(QString::fromLatin1(word)); }

}  // namespace

LabBreed lab_breed(const LabCardInput& in) {
  const QString& t = in.sog_razz;
  LabBreed b;
  if (in.source == CardSource::DocumentParts) {
    QString code = QStringLiteral("  ");
    bool found = false;
    for (const BreedWord& w : kByChianinFirst)
      if (!found && has(t, w.stem)) {
        code = QString::fromLatin1(w.code);
        found = true;
      }
    // Tried last here, so a cross that names a breed keeps it: "Incrocio Chianino" gives 52, not
    // 00.
    if (!found && has(t, "Incrocio")) code = QStringLiteral("00");
    b.code4 = common::str_lun(4, code + in.mtt_razz, QStringLiteral("LEFT"));
    b.flag = common::str_lun(1, in.sog_lgn, QStringLiteral("LEFT"));
    return b;
  }
  QString code = QStringLiteral("  "), mother = QStringLiteral("  ");
  b.flag = QStringLiteral(" ");
  // Tested first here: "Incrocio Chianina" gives 0052 on the slaughter form, but 00 and two blanks
  // on the search form, which looks for "Chianino". Two blanks also mean nothing found yet, so a
  // later word cannot replace the first hit.
  if (has(t, "Incrocio")) {
    code = QStringLiteral("00");
    for (const BreedWord& w : kByMarchigianFirst)
      if (mother == QLatin1String("  ") &&
          has(t, in.form == ProcessingForm::SlaughterForm ? w.stem : w.masculine))
        mother = QString::fromLatin1(w.code);
  } else if (has(t, "Tipo Genetico")) {
    for (const BreedWord& w : kByMarchigianFirst)
      if (code == QLatin1String("  ") && has(t, w.stem)) code = QString::fromLatin1(w.code);
  } else if (has(t, "Razza")) {
    b.flag = QStringLiteral("S");
    for (const BreedWord& w : kByMarchigianFirst)
      if (code == QLatin1String("  ") && has(t, w.full)) code = QString::fromLatin1(w.code);
  }
  b.code4 = code + mother;
  return b;
}

platform::Result<QByteArray> lab_card_input(const LabCardInput& in) {
  if (platform::Status st = check_six_digit_grams(in.grams); !st) return st.error();
  const LabBreed breed = lab_breed(in);
  const QString lab = common::str_lun(7, one_line(in.lab_code), QStringLiteral("LEFT"));
  const QString grams = zero_filled(in.grams, 6);
  // For example, number 123 with part A1 becomes 00000000000123A1.
  const QString document = zero_blanks(one_line(in.doc_nume + in.parte), 16);

  QByteArray out;
  // Up to 423 an address is the previous one plus its field's width (32 + 27 = 59), so a changed
  // width moves what follows.
  auto put = [&out](int address, const QString& value, int width) { out += card_line(address, value, width); };
  put(32, in.headers.fixed(0), 27);
  put(59, in.headers.fixed(1), 27);
  put(86, in.headers.fixed(2), 27);
  put(113, in.headers.fixed(3), 27);
  put(140, in.doc_nume, 10);
  put(150, in.doc_tipo, 1);
  put(151, in.parte, 20);
  put(171, in.doc_matr, 14);
  put(185, breed.code4, 4);
  put(189, in.sog_sess, 1);
  put(190, breed.flag, 1);
  put(191, date_text(in.nas_data, "yyyymmdd"), 8);
  // Trimmed for the emptiness test only; a name that is present goes out as held.
  const QString birth_farm = common::trim_right(in.nas_ragi);
  put(199, birth_farm.isEmpty() ? QStringLiteral("Nato in Italia") : in.nas_ragi, 27);
  put(226, in.pro_ragic, 27);
  put(253, in.pro_indic, 27);
  put(280, in.slaughter_ragic, 27);
  put(307, in.slaughter_indic, 27);
  put(334, in.slaughter_bcee, 10);
  put(344, date_text(in.mat_data, "yyyymmdd"), 8);
  put(352, in.mat_nume, 10);
  put(362, in.headers.fixed(4), 27);
  put(389, in.headers.fixed(5), 27);
  put(416, lab, 0);
  put(423, grams, 0);
  put(450, check_value(lab, date_text(in.mat_data, "ddmmyyyy"), grams, document), 0);
  return out;
}

}  // namespace emission
