#pragma once
// The entry boxes of a processing as widgets, shared by page 3 and the entry form: a thin
// mirror of EntryBoxes. push() writes the boxes into the widgets, pull() reads what the
// user typed back; the owner connects the signals to its logic.
//
// Control names: clab_prov, clab_codi, clab_ragi, zoom_lab; cp_peso, clotto_out, cn_prog,
// cp_parte; the options option1 ... option7 under "DESTINAZIONI", check_decla
// ("Declassato"); cp_prov, cp_codi, cp_ragi; the pickers zoom_int, zoom_labd, zoom_mac,
// zoom_ris; the list list1.

#include <QWidget>

#include "processing/entry_boxes.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace processing {

class EntryPanel : public QWidget {
  Q_OBJECT
 public:
  explicit EntryPanel(QWidget* parent = nullptr);

  void push(const EntryBoxes& b);
  void pull(EntryBoxes& b) const;
  // Enables or disables every entry box (the list stays usable).
  void set_entry_enabled(bool enabled);

  // Where the cursor goes, by the one rule of the program's forms: once a destination kind
  // is chosen (or "Declassato" makes the name typed), into its first code box or its name
  // when that is typed; after "Aggiungi", into the box a refusal is about, or, once the
  // processing is added, into the first box of the next one that needs typing. Call after
  // push().
  void type_destination();
  void after_aggiungi(bool added, EntryField to_correct);

  QLineEdit* clab_prov = nullptr;
  QLineEdit* clab_codi = nullptr;
  QLineEdit* clab_ragi = nullptr;
  QPushButton* zoom_lab = nullptr;
  QLineEdit* cp_peso = nullptr;
  QLineEdit* clotto_out = nullptr;
  QLineEdit* cn_prog = nullptr;
  QComboBox* cp_parte = nullptr;
  QGroupBox* destinazioni = nullptr;
  QButtonGroup* options = nullptr;
  QCheckBox* check_decla = nullptr;
  QLineEdit* cp_prov = nullptr;
  QLineEdit* cp_codi = nullptr;
  QLineEdit* cp_ragi = nullptr;
  QPushButton* zoom_int = nullptr;
  QPushButton* zoom_labd = nullptr;
  QPushButton* zoom_mac = nullptr;
  QPushButton* zoom_ris = nullptr;
  QTableView* list1 = nullptr;

 signals:
  void option_clicked(int option);
  void declassato_toggled(bool ticked);
  void destination_code_left();
  void lab_code_left();
  // A "Zoom" was pressed: the owner opens the picker on `reg` into the code boxes.
  void destination_zoom(common::Register reg);
  void lab_zoom();

 private:
  void show_lot(const QString& lot);
};

}  // namespace processing
