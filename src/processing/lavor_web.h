#pragma once
// lavor_web: the one-row work table a button of the processing search builds for the
// output of one processing. Its field names are those of docma_web, with pro_cap added;
// each button has its own field list (and widths of pro_ragic and pro_ragi):
//
//   Stampa (39)           cons_r1-4 ente_r1-2 lotto_n doc_nume doc_tipo doc_matr doc_data
//                         sog_razz sog_sess nas_data pro_ragic(27) pro_ragi(27) pro_indic
//                         nas_ragi con_nome mat_data mat_ragi mat_bcee mat_nume int_prov
//                         int_codi lab_intp lab_intc lab_ragi lab_bcee lab_resp des_part
//                         des_prov des_codi des_ragi des_peso doc_tani doc_seur doc_ingr
//                         doc_peso
//   EAN128 (34)           Stampa without pro_ragi, int_prov, int_codi, lab_intp, lab_intc;
//                         pro_ragic(15)
//   PDF417, FILE (40)     cons_r1 .. nas_data, pro_ragic(15) pro_indic nas_ragi con_nome
//                         mat_prov mat_codi pro_prov pro_codi pro_ragi(50) pro_cap mat_data
//                         mat_ragi mat_bcee mat_nume lab_ragi lab_bcee lab_resp des_part
//                         des_prov des_codi des_ragi des_peso doc_tani doc_seur doc_ingr
//                         doc_peso
//   CHIP MACELLERIA (43)  PDF417 with mat_indi, lab_prov, lab_codi after mat_nume
//   CHIP LABORATORIO (41) PDF417 with mat_indi between mat_ragi and mat_bcee
//
// What the row holds: the header lines of the first config record whatever the document
// type; the lot's data from lotti_r (the breed text as the caller gives it, so that a
// rewrite for one output never reaches lotti_r); the processing's lot, laboratory and
// operator from lavor_r; the laboratory's name and stamp from labse (empty when not
// there); lab_resp the logged-in user's name ("Stampa") or riga09 of config (the
// others); the destination the button chose; today as doc_data.

#include <QString>
#include <filesystem>

#include "platform/result.h"
#include "platform/xbase/table.h"
#include "processing/work.h"

namespace processing {

enum class WebVariant { Stampa, Ean128, Pdf417, FileCsv, ChipMacelleria, ChipLaboratorio };

// The field list of a variant, in its order.
const xbase::Structure& lavor_web_structure(WebVariant v);

// The destination the button chose for the row.
struct WebDestination {
  QString name;        // des_ragi
  QString prov, codi;  // des_prov, des_codi ("PDF417" only; empty in the others)
};

// The sources of the row: lotti_r and lavor_r positioned on the lot and the processing.
struct WebSource {
  const xbase::Table* lotti_r = nullptr;
  const xbase::Table* lavor_r = nullptr;
  QString sog_razz;  // the breed text for this output (the lot's, or its rewrite)
  WebDestination destination;
  QString lab_ragi, lab_bcee;  // of the processing's laboratory in labse
};

// The work table, made anew in the data folder (a file a failed run left there is
// replaced) and deleted when this goes. One row once fill() succeeded.
class LavorWeb {
 public:
  static platform::Result<LavorWeb> create(const std::filesystem::path& dir, WebVariant v);
  LavorWeb(LavorWeb&& other) noexcept;
  LavorWeb& operator=(LavorWeb&&) = delete;
  ~LavorWeb();

  // Appends the row. Error: the certified weight does not fit des_peso (999 kg at most),
  // or the table cannot be written.
  platform::Status fill(Work& w, const WebSource& src);
  xbase::Table& table() { return *table_; }
  WebVariant variant() const { return variant_; }

 private:
  LavorWeb(std::filesystem::path dir, WebVariant v, xbase::Table t);
  std::filesystem::path dir_;
  WebVariant variant_;
  std::optional<xbase::Table> table_;
};

inline const char* const kLavorWeb = "lavor_web";

}  // namespace processing
