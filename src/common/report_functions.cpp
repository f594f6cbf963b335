/*
 * Works out three texts for printed reports: a destination name, a reworded breed and a meat
 * category. The functions keep no state, but a destination look-up moves the register it searches.
 */
#include "common/report_functions.h"

#include "common/helpers.h"

namespace common {
namespace {

// Blank text and text that reads as zero count as unset: "0" and "0.0" give false, "1" and "S"
// give true.
bool flag_set(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return false;
  if (v.typeId() == QMetaType::QString) {
    const QString t = v.toString().trimmed();
    if (t.isEmpty()) return false;
    bool number = false;
    const double d = t.toDouble(&number);
    return !number || d != 0;
  }
  if (v.typeId() == QMetaType::Bool) return v.toBool();
  return v.toDouble() != 0;
}

}  // namespace

QString destinazione(const Registers& registers, const QString& kind, const QString& prov,
                     const QString& codi, const QString& free_name, const QVariant& declassed) {
  // The kind is compared by its first letters, in lower case. A register kind whose code is not
  // found returns the empty text and never reaches the declassed test below.
  if (kind.startsWith(QLatin1String("int"))) return look_up_name(registers.interm, Register::Interm, prov, codi);
  if (kind.startsWith(QLatin1String("lab"))) return look_up_name(registers.labse, Register::Labse, prov, codi);
  if (kind.startsWith(QLatin1String("mac"))) return look_up_name(registers.macel, Register::Macel, prov, codi);
  if (kind.startsWith(QLatin1String("ris"))) return look_up_name(registers.ris, Register::Ris, prov, codi);
  if (kind.startsWith(QLatin1String("alt"))) return free_name;
  if (flag_set(declassed)) return QStringLiteral("DECLASSATO");
  return {};
}

QString modifica_r(const QString& breed, const QString& destination_code) {
  if (!destination_code.startsWith(QLatin1String("2400014")) || !breed.contains(QLatin1String("Incrocio")))
    return breed;
  QString out = breed;
  out.replace(QLatin1String("Incrocio:"), QLatin1String("Tipo Genetico: Incrocio"));
  return out;
}

QString categoria(const QDate& birth, const QDate& slaughter) {
  if (!birth.isValid() || !slaughter.isValid()) return {};
  // Whole months as days / 30.4 towards zero, in integers so 304 days is exactly 10.
  const qint64 days = birth.daysTo(slaughter);
  // 243 days give 2430 / 304 = 7, still a calf; 244 give 8. At the upper end 395 days give 12, and
  // 396 give 13, an adult.
  const qint64 months = days * 10 / 304;
  if (months > 12) return QStringLiteral("CARNE DI BOVINO ADULTO");
  if (months < 8) return QStringLiteral("CARNE DI VITELLO");
  return QStringLiteral("CARNE DI VITELLONE");
}

}  // namespace common
