#pragma once
// The rules of the certification form `docmca1`, without widgets: the opening checks of
// the document, which part boxes stay enabled, and the grouping of the ticked parts by
// recipient into the groups for which the emission form opens, one after the other.

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

#include "emission/emission_context.h"

namespace emission {

// One part box as the grouping sees it, in kBlockOrder (MS, MD, AS, LS, PS, AD, LD, PD).
struct PartChoice {
  bool ticked = false;
  QString recipient;  // prov + codi, 7 characters as stored
};

struct Group {
  QString parte;     // codes in the order collected: "MSMD", "ASPSAD"
  QString prov, codi;
};

// The groups of one "Certifica" run. A ticked part that is not yet taken leads a group;
// its join list (in order) adds every ticked part not yet taken with the same 7-character
// recipient. A half taken takes its three quarters, a quarter taken takes its half.
std::vector<Group> group_parts(const std::array<PartChoice, 8>& parts);

// The captions of the eight boxes, in kBlockOrder.
extern const std::array<const char*, 8> kPartCaptions;

class Docmca1Logic {
 public:
  // `e` must outlive the logic; its docma row is read anew at each refresh.
  explicit Docmca1Logic(const Emission& e);

  // The warnings of the opening, in order (the same text may come up to five times).
  QStringList opening_warnings() const;
  // Shows each warning in the message dialog.
  void show_opening_warnings(QWidget* parent) const;

  // Disables boxes by load title and recipient, sets the names and unticks every box.
  // A box once disabled stays so.
  void refresh();

  bool enabled(int i) const { return enabled_[size_t(i)]; }
  bool ticked(int i) const { return ticked_[size_t(i)]; }
  void set_ticked(int i, bool t) { if (enabled_[size_t(i)]) ticked_[size_t(i)] = t; }
  const QString& label(int i) const { return labels_[size_t(i)]; }

  // "Certifica": opens the emission form once per group through `emit_group`, then
  // refreshes. Stops forming groups when the launcher's work has ended.
  void certifica(const std::function<void(const Group&)>& emit_group);

 private:
  const Emission& e_;
  std::array<bool, 8> enabled_{};
  std::array<bool, 8> ticked_{};
  std::array<QString, 8> labels_;
};

}  // namespace emission
