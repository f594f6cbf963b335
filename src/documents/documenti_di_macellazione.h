#pragma once
// The slaughter-document form: a QDialog whose controls carry the names the rest of the
// system uses (cdoc_nume, cms_prov, Command4, ...), driven by DocumentLogic. The dialog
// only mirrors the logic's state into its widgets (push) and reads them back (pull)
// around every rule it runs.
//
// Page 3 "Dettagli Commerciali" is the processing subsystem's (Extensions::page3): the
// form is its Page3Host and tells it form_changed() after every push, so after the mode is
// set up, after the document is loaded and after every change of state.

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

class DocumentiDiMacellazione : public QDialog, public Page3Host {
  Q_OBJECT
 public:
  // Opens in `mode` (1 new, 2 "Scheda", 3 "Stampa") on the record `row` of `documenti`;
  // `lotti_r` is the search's lot of that document (null when none), borrowed.
  // Check opened() before showing it: a form that could not open has shown why.
  DocumentiDiMacellazione(Context& ctx, int mode, xbase::Table* documenti,
                          xbase::Table* lotti_r, const QString& row = {},
                          QWidget* parent = nullptr);
  ~DocumentiDiMacellazione() override;

  // Page3Host
  Context& context() override { return logic_->context(); }
  const FormState& state() const override { return logic_->state(); }
  FormState& state() override { return logic_->state(); }
  xbase::Table* docma_web() override { return logic_->docma_web(); }
  void drop_docma_web() override { logic_->drop_docma_web(); }
  const xbase::Table* anima_dati() const override { return logic_->anima_dati(); }
  xbase::Table* lotti_r() override { return logic_->lotti_r(); }
  void lock_holder(bool locked) override;
  void lock_slaughter_date(bool locked) override;
  void lock_lot_name(bool locked) override;
  void refresh() override { push(); }
  // Page 3 of the processing subsystem; null when it is not there.
  Page3* page3() { return page3_.get(); }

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
  std::unique_ptr<Page3> page3_;
  bool opened_ = false;
  bool pushing_ = false;
  bool telling_page3_ = false;  // form_changed() is running: its refresh() tells nothing
  QTabWidget* frame_ = nullptr;
  QWidget *page1_ = nullptr, *page2_ = nullptr, *page3_widget_ = nullptr;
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
