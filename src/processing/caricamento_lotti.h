#pragma once
// Lot loading without widgets: the checks of "Carica" in their order, the row a loaded lot
// becomes in `lotti`, and the breed codes.
//
// The logic borrows `lotti` (open exclusively by the launcher, in the loading layout:
// store::lotti_loading_layout()), the launcher's service channel and the cipher key; it
// owns only the list of lots loaded since the form opened. Each accepted "Carica" writes
// its row at once; nothing is undone.
//
// Whose lot it is: the service answers the holder of the lot in lab_prov/lab_codi for a
// laboratory and in int_prov/int_codi for a commercial operator. A laboratory (role 6)
// loads a lot whose laboratory code is its own, an operator (role 7) one whose holder
// code is its own.

#include <QDate>
#include <QString>
#include <array>
#include <vector>

#include "common/run_context.h"
#include "platform/cipher/cipher.h"
#include "platform/xbase/table.h"
#include "service/operations.h"

namespace processing {

struct BreedCodes {
  QString sog_razz;  // "51".."56", "00" for a crossbreed, or empty
  QString mad_razz;  // a crossbreed's mother, by the same codes, or empty
  QString sog_lgn;   // "S" for a pure breed ("Razza"), else empty
};
// From the service's breed text: "Incrocio" (a crossbreed, the mother by stem), then
// "Tipo Genetico" (the breed by stem), then "Razza" (the breed by its full name); case
// matters, the first that the text contains decides.
BreedCodes breed_codes(const QString& text);

// A weight as the enciphered fields hold it before enciphering: 7 characters, 3 decimals,
// right-aligned ("250.500", "  7.000"); a weight of 1000 kg or more takes more characters,
// and its stored form no longer fits sog_cryp / res_cryp (such a lot is refused).
QString weight_text(double kg);

// The six header lines a loaded lot carries: the consortium's lines of document type "1",
// the approval code of line 3 in capitals, whatever the lot's type. 27 characters each.
const std::array<QString, 6>& lot_header_lines();

// The key a lot row's enciphered fields are bound to: lotto_n, doc_tipo and doc_nume as
// stored (blank padding kept).
QString lot_row_key(const QString& lotto_n, const QString& doc_tipo, const QString& doc_nume);

// Whether `key` is the one the weights already in `lotti` were enciphered with: true when
// it deciphers one of them, or when no row holds an enciphered weight yet. A key that
// deciphers none is another pass phrase; rows loaded with it would be unreadable beside
// the others. Leaves `lotti` on its first row.
bool key_reads_lotti(xbase::Table& lotti, const cipher::Key& key);
// The refusal of such a key: names the setting, never its value.
QString wrong_pass_phrase_message();

// What the form's boxes hold when "Carica" is pressed.
struct CaricaInput {
  QString lotto_in;     // cfind_doc's lot: "Nuovo Lotto In Ingresso:"
  QString find_doc;     // "Documento VARN da caricare:"
  QString data_ing;     // the box's text, dd-mm-yyyy; empty: no date
  QString bolla;
  QString provenienza;
  QString percent;      // digits, at most 3
  bool mask_addresses = false;  // "Maschera indirizzi allevatori"
};

// One line of the list "Documenti caricati:".
struct LoadedLot {
  QString lotto, numero, tipo, bovino, macello, data_macellazione, num_mac, residuo_kg;
  int answer_row = 0;
};

class CaricaLottiLogic {
 public:
  static constexpr int kDefaultPercent = 90;

  CaricaLottiLogic(xbase::Table& lotti, service::Channel& service, const cipher::Key& key,
                   const common::LoginValues& login);

  // The percentage box's check: out of 0..100, or empty, shows "Percentuale non valida!"
  // and gives false; the box is then to hold 90 again (`percent` is set to it). An empty
  // box would load the lot at 0 kg and block its document for good.
  bool check_percent(QString& percent) const;

  enum class Outcome {
    Loaded,   // the row is in lotti; the lot and document boxes of `in` are emptied
    Refused,  // a message said why; nothing written
    Failed,   // the service failed (its launcher showed why and ended the loading)
  };
  // "Carica". May change `in`: the two boxes after a load, the percentage when invalid.
  // The boxes' own checks come first: an arrival date that does not exist (the date boxes'
  // refusal), then after the lot-number checks the percentage. A lot whose enciphered
  // weights would not fit their fields is refused before anything is written.
  Outcome carica(CaricaInput& in);
  // The box the last refused "Carica" was about, where the person corrects it.
  enum class Box { Documento, Lotto, Data, Percentuale };
  Box to_correct() const { return to_correct_; }

  const std::vector<LoadedLot>& loaded() const { return loaded_; }
  int lotto() const { return static_cast<int>(loaded_.size()); }

 private:
  bool lot_number_used(const QString& lotto_n);
  bool document_loaded(const QString& doc_tipo, const QString& doc_nume);
  bool holder_is_user(const xbase::Table& answer) const;
  // Nothing is written when it fails (an enciphered weight that does not fit its field
  // included); the message is for the user.
  platform::Status append_lot(const xbase::Table& answer, const CaricaInput& in, double res_peso);
  Outcome refused(Box box) {
    to_correct_ = box;
    return Outcome::Refused;
  }

  xbase::Table& lotti_;
  service::Channel& service_;
  const cipher::Key& key_;
  common::LoginValues login_;
  std::vector<LoadedLot> loaded_;
  Box to_correct_ = Box::Documento;
};

}  // namespace processing
