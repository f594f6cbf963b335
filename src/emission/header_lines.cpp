/*
 * Supplies the six texts that head a certificate or label. header_lines compares the trimmed
 * document type with fixed codes, gives back the matching set, and fails when no branch returns;
 * header_lines_from wraps six texts just as they come. Lines may therefore be empty or of another
 * length, and fixed brings one to 27 characters for output that relies on columns.
 */
#include "emission/header_lines.h"

#include "common/helpers.h"

namespace emission {

namespace {

const QString kControl5 = QStringLiteral("          7T-MRO           ");
const QString kControl6 = QStringLiteral("Fraz.  Morlena - Vespi - ZV");

}  // namespace

QString HeaderLines::fixed(int i) const {
  // An index outside 0 to 5 yields blanks instead of reading beyond the array.
  if (i < 0 || i > 5) return QString(27, QLatin1Char(' '));
  return common::str_lun(27, line[static_cast<size_t>(i)], QStringLiteral("CENTER"));
}

platform::Result<HeaderLines> header_lines(const QString& doc_tipo, const QString& mac_escl,
                                           HeaderTypes types) {
  const QString t = doc_tipo.trimmed();
  HeaderLines h;
  if (t == QLatin1String("1")) {
    h.line = {QStringLiteral("CONSORZIO  ALLEVATORI UNITI"), QStringLiteral("  ARMENTI GENUINI  DELLE   "),
              QStringLiteral("  VALLI ORSANESI (kx690vw) "), QStringLiteral(" Castel Velsina Basso - ZV "),
              kControl5, kControl6};
    return h;
  }
  if (t == QLatin1String("2")) {
    h.line = {QStringLiteral("          I.G.P.           "), QStringLiteral("      GIOVENCO AMBRATO     "),
              QStringLiteral("  DELL'ENTROTERRA MELVANO  "), QString(), kControl5, kControl6};
    return h;
  }
  // With OneTwo both this test and the one for "6" are false, so those types drop through to the
  // error at the end.
  if (types == HeaderTypes::All && (t == QLatin1String("3") || t == QLatin1String("4"))) {
    h.line = {mac_escl.trimmed() == QLatin1String("S") ? QStringLiteral("          PEDRUN           ")
                                                       : QString(27, QLatin1Char(' ')),
              QStringLiteral("CONSORZIO DI  TUTELA  DELLA"), QStringLiteral("RAZZA  TORMELLESE (qm318pz)"),
              QStringLiteral(" Pieve di Tassino - LUVERA "), QStringLiteral("FEMU - Piazza dei Tigli 146"),
              QStringLiteral("       Tolvena (LV)        ")};
    return h;
  }
  if (types == HeaderTypes::All && t == QLatin1String("6")) {
    h.line = {QStringLiteral("  ASSOCIAZIONE ALLEVATORI  "), QStringLiteral("   VALLIGIANI - GUNTERA    "),
              QStringLiteral("Via dei Mulini, 7 - Sarvena"), QString(), kControl5, kControl6};
    return h;
  }
  return platform::fail(kTipoCertificatoErrato);
}

HeaderLines header_lines_from(const QString& r1, const QString& r2, const QString& r3,
                              const QString& r4, const QString& e1, const QString& e2) {
  HeaderLines h;
  h.line = {r1, r2, r3, r4, e1, e2};
  return h;
}

}  // namespace emission
