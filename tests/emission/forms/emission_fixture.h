#pragma once
// A data folder with the eight tables, the simulated service behind a launcher scope, and
// one slaughter document both in docma and on the service, with its animal in an
// anima_dati table, ready for the certification forms and the output programs.

#include <QString>
#include <map>
#include <optional>

#include "emission/emission_context.h"
#include "fixture.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
namespace ui {
inline void PrintTo(const Prompt& p, std::ostream* os) {
  *os << "{\"" << p.text.toStdString() << "\", icon " << int(p.icon) << ", title \""
      << p.title.toStdString() << "\", buttons " << int(p.buttons) << "}";
}
}  // namespace ui

namespace emission::testing {

struct PartGiven {
  QString recipient;  // 7 characters
  int peso = 0, resa = 0;
  QString chip;       // a load title already stored
};

class EmissionFixture : public documents::testing::DocFixture {
 public:
  void SetUp() override;
  void TearDown() override;

  // Document `nume` of type `tipo` with these parts (by upper-case code), stored locally
  // and on the service; the Emission points at it.
  void add_document(int nume, const std::map<QString, PartGiven>& parts,
                    const QString& tipo = QStringLiteral("1"));
  // A butcher with its equipment code mac_sist (and exclusive flag).
  void add_shop(const QString& code7, const QString& name, const QString& mac_sist,
                const QString& mac_escl = {});
  // The load title of `part` in the local row.
  QString title(const QString& part);
  // The service's Registra calls, as "MS=PDF", in order.
  QStringList registra_calls() const;
  // What the service stored as load titles, as "MS=PDF", in order.
  QStringList service_titles();

  std::optional<xbase::Table> animal_;
  Emission e_;
};

}  // namespace emission::testing
