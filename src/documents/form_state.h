#pragma once
// The values of the slaughter-document form, without widgets: what pages 1 and 2 show and
// which of their controls are open. The form's dialog mirrors this state; the rules that
// read and change it live in DocumentLogic.

#include <QString>
#include <array>

#include "documents/parts.h"

namespace documents {

enum class HolderKind { None = 0, Laboratorio = 1, Intermediario = 2 };

struct PartBox {
  QString prov, codi, ragi;  // recipient code and name (name filled by the look-up)
  int peso = 0;              // kg
  int resa = 0;              // %
  QString chip;              // chip number typed for the part
  bool locked = false;       // stored part: boxes disabled, "CERCA" hidden
  bool destined() const { return !(prov + codi).trimmed().isEmpty(); }
};

struct FormState {
  int operazione = 1;               // 1 new, 2 "Scheda", 3 "Stampa"
  QString tipo_documento = "1";
  // page 1
  QString doc_tipo_label;           // cdoc_tipo
  QString doc_nume;                 // cdoc_nume, as shown (new: config.varn as stored)
  xbase::Date doc_data;
  QString doc_matr;
  QString sog_dati;                 // the animal box
  bool animal_loaded = false;       // anima_dati holds the answer for doc_matr
  xbase::Date mat_data;
  QString mat_nume;
  QString doc_tani, doc_seur, doc_ingr;  // first character of the chosen entry, or empty
  int doc_peso = 0;
  QString con_prov, con_codi, con_nome;
  QString mat_prov, mat_codi, mat_ragi, mat_bcee;
  HolderKind holder = HolderKind::None;
  QString int_prov, int_codi, int_ragi;
  QString lotto_n;
  // page 2, in kParts order
  std::array<PartBox, 8> parts;
  // pages and locks
  bool page2_enabled = true;
  bool page3_enabled = false;
  bool ear_locked = false;          // cdoc_matr and cmat_data
  bool slaughter_locked = false;    // cmat_nume, classification, weight, holder code, lot
  // Locks page 3 sets while it holds the lot's processings.
  bool holder_locked = false;       // the option group Optiongroup1 with its boxes
  bool date_locked = false;         // cmat_data
  bool lot_name_locked = false;     // clotto_n keeps its name; the holder look-up leaves it
  bool show_salva = true;           // Command4
  bool show_stampa_parts = false;   // Command1
  bool show_stampa_lot = false;     // Command2
  bool show_lab_pick = false;       // Command14
  bool show_int_pick = false;       // Command3

  int lot_weight() const {
    int w = doc_peso;
    for (const auto& p : parts) w -= p.peso;
    return w;
  }
};

}  // namespace documents
