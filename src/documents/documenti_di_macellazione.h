#pragma once
// The slaughter-document form: a QDialog whose controls carry the names the rest of the
// system uses (cdoc_nume, cms_prov, Command4, ...), driven by DocumentLogic. The dialog
// only mirrors the logic's state into its widgets (push) and reads them back (pull)
// around every rule it runs.

#include <QDialog>
#include <array>
#include <memory>

#include "documents/document_logic.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace documents {

class DocumentiDiMacellazione : public QDialog {
  Q_OBJECT
 public:
  // Opens in `mode` (1 new, 2 "Scheda", 3 "Stampa") on the record `row` of `documenti`.
  // Check opened() before showing it: a form that could not open has shown why.
  DocumentiDiMacellazione(Context& ctx, int mode, xbase::Table* documenti,
                          const QString& row = {}, QWidget* parent = nullptr);
  ~DocumentiDiMacellazione() override;

  bool opened() const { return opened_; }
  DocumentLogic& logic() { return *logic_; }
  // Widgets from the state (tests and the processing page call it after changing state).
  void push();
  void pull();

  // Runs the ear-tag check as leaving cdoc_matr does.
  void ear_tag_left();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void done(int r) override;

 private:
  struct PartWidgets {
    QGroupBox* box = nullptr;
    QLineEdit *prov = nullptr, *codi = nullptr, *ragi = nullptr, *peso = nullptr,
              *resa = nullptr, *chip = nullptr;
    QPushButton* cerca = nullptr;
  };
  void build();
  QWidget* build_page1();
  QWidget* build_page2();
  void act(End e);
  bool guard_blocks(QObject* w) const;
  bool leaves_on_return(QObject* w) const;
  // The check that leaving box `w` runs (ear tag, holder code, butcher code, yield).
  void left(QObject* w);

  std::unique_ptr<DocumentLogic> logic_;
  bool opened_ = false;
  bool pushing_ = false;
  QTabWidget* frame_ = nullptr;
  QWidget *page1_ = nullptr, *page2_ = nullptr, *page3_ = nullptr;
  QLineEdit *cdoc_tipo_, *cdoc_nume_, *cdoc_data_, *cdoc_matr_, *cmat_data_, *cmat_nume_,
      *cdoc_peso_;
  QPlainTextEdit* csog_dati_;
  QComboBox *cdoc_tani_, *cdoc_seur_, *cdoc_ingr_;
  QLineEdit *ccon_prov_, *ccon_codi_, *ccon_nome_, *cmat_prov_, *cmat_codi_, *cmat_ragi_,
      *cmat_bcee_;
  QGroupBox* optiongroup_;
  QRadioButton *option1_, *option2_;
  QLineEdit *cint_prov_, *cint_codi_, *cint_ragi_, *clotto_n_;
  QPushButton *command14_, *command3_;
  std::array<PartWidgets, 8> parts_;
  QPushButton *esci_, *salva_, *stampa1_, *stampa2_;
};

}  // namespace documents
