#include "app/session.h"

#ifndef ZELVORA_SCELTA
#define ZELVORA_SCELTA "0"
#endif

namespace app {

bool Session::login_complete() const {
  return !chi_pro.trimmed().isEmpty() && !chi_codi.trimmed().isEmpty() &&
         !chi_nome.trimmed().isEmpty();
}

void Session::clear_login() {
  tipo_utente = 0;
  chi_pro.clear(), chi_codi.clear(), chi_nome.clear();
  dove_pro.clear(), dove_codi.clear(), dove_ragi.clear(), dove_bcee.clear();
  dove_ragic.clear(), dove_indic.clear(), doc_varn.clear();
  agg_sino = 0;
  isc_varn.clear();
}

QString built_scelta() {
  const QString s = QStringLiteral(ZELVORA_SCELTA).trimmed();
  // Only the five start modes exist; anything else built in is taken as "0".
  if (s.size() == 1 && s[0] >= QLatin1Char('0') && s[0] <= QLatin1Char('4')) return s;
  return QStringLiteral("0");
}

}  // namespace app
