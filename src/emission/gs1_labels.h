#pragma once
// The GS1-128 sectioning labels: the article list, the breed code of AI 90, the class
// letter and the age, and the four element strings with their printable forms.
//
//   line 1  01 GTIN(14)  3102 hundredths of a kg (6)  10 doc_nume right-aligned in 10,
//           blanks made "0"
//   line 2  90 breed code (4) + class (1) + age (2)   7030 "380" + slaughterhouse stamp
//   line 3  [11 slaughter yymmdd]  7031 "380" + cutting plant's stamp as typed, trimmed
//   line 4  426 "380"
// The reader gets a GS after AI 90 (variable length, followed by 7030): zint puts an FNC1
// there, which we keep, since a reader could not otherwise tell where 90 ends.
//
// The GTINs of the article list are the retailer's article codes and keep their check
// digits as they are (they do not pass the GS1 check; see barcode::check_gs1).

#include <QChar>
#include <QDate>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "platform/barcode/symbol.h"
#include "platform/result.h"

namespace emission {

struct Article {
  QString name;  // "CHIANINA M VARN"
  QString gtin;  // 14 digits
};
// The ten articles in the order of the list "Articolo".
const std::vector<Article>& conad_articles();

// The row of conad_articles() to preselect (0-based), or -1: the breed is the last of
// the stems "Marchig", "Chianin", "Romagnol", "Maremman", "Podolic" that the text
// contains; a castrated animal takes the male article; type "2" preselects only
// Chianina, Marchigiana and Romagnola; a type other than "1" or "2" nothing.
int preselected_article(const QString& sog_razz, const QString& sog_sess, const QString& doc_tipo);

// The four characters of AI 90 from the breed text (case-sensitive, first match):
// "Tipo Genetico: Chianin" 2CIA, "...Marchigian" 2MCG, "...Romagnol" 2RMG,
// "...Maremman" 2MRN, "...Podolic" 2PDL (each "begins"); contains "Incrocio" 2MTT;
// begins "Razza: Chianina" 1CIA, "Razza: Marchigiana" 1MCG, "Razza: Romagnola" 1RMG,
// "Razza: Maremmana" 1MRN, "Razza: Podolica" 1PDL (the pure Podolica follows the pattern
// of the other pure breeds). Any other text: error "Razza soggetto non valida".
platform::Result<QString> breed_code_90(const QString& sog_razz);

enum class Gs1Form {
  Sectioning,  // sezion_conad: document parts
  Processing,  // ean128: one processing
};

// Class letter by sex and age in days (slaughter minus birth).
//   sezion_conad: M <366 V, 366..730 A, >730 B;  F <366 V, 366..1080 E, >1080 D
//   ean128:       M <=360 V, 361..720 A, >720 B; F <=360 V, 361..1080 E, >1080 D
//                 (360 days, which the old limits left out, is a calf)
// "C" and any other sex: "Sesso soggetto non valido" (ean128: "Sesso soggetto non
// valido!"). A birth after the slaughter: "Date di nascita e macellazione non valide".
platform::Result<QChar> class_letter(const QString& sog_sess, int days, Gs1Form form);

// Age in months: days / 30 rounded half up, right-aligned in 2 (" 9"). 100 months or
// more do not fit: "Età del soggetto oltre 99 mesi".
platform::Result<QString> age_months(int days);

struct Gs1LabelInput {
  Gs1Form form = Gs1Form::Sectioning;
  QString gtin;            // the chosen article's GTIN; empty: "Inserire l'articolo"
  int64_t grams = 0;       // sum of the weight boxes (or the processing's weight)
  QString doc_nume;        // trimmed and right-aligned in 10 here
  QString sog_razz, sog_sess;
  QDate nas_data, mat_data;
  QString slaughter_bcee;  // login's dove_bcee (parts) or the row's mat_bcee
  bool with_slaughter_date = false;  // "Aggiungi data Macellazione (AI11)"
  QString sez_bcee;        // typed "Bollo CEE sezionamento:"
};

struct Gs1Labels {
  std::array<std::vector<barcode::Gs1Element>, 4> lines;  // for barcode::gs1_128
  std::array<QString, 4> printable;                       // STRINGA_STAMPA_1..4
};

// The four lines. Checks in the order of the form:
//   sex and class, breed code, age (messages above);
//   empty stamp typed: "Inserire il Bollo CEE del Laboratorio di Sezionamento\nSe non si
//     è abilitati inserire '0'";
//   a typed stamp with other than letters, digits, blank, "-", "." or "/" (brackets,
//     accents, control characters), or longer than 27 characters, refused with a text
//     that names what is accepted: "Bollo CEE del Laboratorio di Sezionamento non
//     valido: ammessi solo lettere senza accenti, cifre, spazi e i segni - . / (al
//     massimo 27 caratteri)";
//   no article: "Inserire l'articolo";
//   9999.99 kg or more: the weight does not fit its 6 digits;
//   slaughterhouse stamp not fit for AI 7030: "Bollo CEE Mattatoio non valido".
// Everything is then checked again by barcode::check_gs1.
platform::Result<Gs1Labels> gs1_labels(const Gs1LabelInput& in);

}  // namespace emission
