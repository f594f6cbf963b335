#pragma once
// The rules of the emission form `docmca3` ("Emissione titolo di carico"), without
// widgets: the re-issue questions, the recipient line, the option proposed by the
// recipient's equipment (`mac_sist`), the laboratory prefill, the rule that opens or
// clears the sectioning controls, and "OK" running the chosen output and, after an
// output that reported success, the cutting document.

#include <QString>
#include <functional>
#include <map>

#include "emission/emission_context.h"

namespace emission {

// An output program of a document's parts: returns 1 (done) or 0 (nothing stored).
using Output = std::function<int(Emission&, const QString& parte)>;

// The programs the options run (options 1, 2, 3, 9, 10) and the cutting document.
struct Outputs {
  std::map<int, Output> by_option;
  std::function<void(Emission&, const QString& parte)> cutting_document;
};
// The program's own outputs.
Outputs default_outputs();

// Option proposed for a recipient whose butchers' register row holds `mac_sist` (the
// empty text for a recipient not in the register); 0: none.
int default_option(const QString& mac_sist);
// Options whose outputs take the sectioning wording (1, 3, 7, 8, 9).
bool sectioning_option(int option);

// Captions of the twelve options, 1-based (index 0 unused).
extern const std::array<const char*, 13> kOptionCaptions;

class Docmca3Logic {
 public:
  Docmca3Logic(Emission& e, QString parte, QString prov, QString codi, Outputs outputs);

  // Opening: the re-issue question for each part of the group that has a load title
  // ("No": false, result 0, the form is not shown); then the label, the default option,
  // the laboratory prefill and the option rule.
  bool open();

  const QString& emissione_per() const { return emissione_per_; }
  int tipo_emi() const { return tipo_emi_; }
  // The controller chooses an option (0: none); applies the option rule.
  void set_option(int option);
  bool sectioning_enabled() const { return sectioning_option(tipo_emi_); }
  bool sezionamento() const { return sezionamento_; }
  void set_sezionamento(bool on) { if (sectioning_enabled()) sezionamento_ = on; }
  const QString& clab_bcee() const { return clab_bcee_; }
  // Upper case, at most 12 characters; ignored while the sectioning controls are closed.
  void set_clab_bcee(const QString& text);
  bool documento_sez() const { return documento_sez_; }
  void set_documento_sez(bool on) { if (sectioning_enabled()) documento_sez_ = on; }

  // "OK": runs the chosen option; the form closes afterwards whatever happened.
  void ok();
  // "Esci": result 1, nothing emitted.
  void esci() { err_ = 1; }
  int err() const { return err_; }

 private:
  Emission& e_;
  QString parte_, prov_, codi_;
  Outputs outputs_;
  QString emissione_per_;
  int tipo_emi_ = 0;
  bool sezionamento_ = false, documento_sez_ = false;
  QString clab_bcee_;
  int err_ = 0;
};

}  // namespace emission
