#pragma once
// The login values and the fixed texts of one run, held in one object instead of
// globals. The start-up owns the Session; the login form fills it, every later form
// reads it. Values the login has not set are empty texts and 0 (roles 2 and 3 never set
// the slaughterhouse values or doc_varn).
//
// Secrets: `passwd` (the string-cipher key) and the settings' pass phrase are never
// logged, shown or written anywhere by this module.

#include <QString>

#include "app/run_settings.h"

namespace app {

struct Session {
  // ---- Set by the login form ------------------------------------------------------
  // 1 slaughterhouse controller, 2 cutting laboratory, 3 commercial operator; in start
  // mode "4" the chosen option plus 4 (5, 6, 7). 0 until a good login.
  int tipo_utente = 0;
  QString chi_pro, chi_codi;  // the user's code as typed (2 and 5 characters)
  QString chi_nome;           // con_nome (role 1) or mat_ragi (roles 2, 3)
  // Role 1 only.
  QString dove_pro, dove_codi;  // slaughterhouse code as typed
  QString dove_ragi, dove_bcee, dove_ragic, dove_indic;
  QString doc_varn;  // the slaughterhouse's last document number, as answered
  // Every role.
  int agg_sino = 0;  // 1: register download asked at this start
  QString isc_varn;  // enrolment flag; beginning with "N": not enrolled

  // ---- Set by the start-up ----------------------------------------------------------
  QString destinat = QStringLiteral("VARN");
  QString ver_nume = QStringLiteral("Versione: 6.00.01");
  QString ver_data = QStringLiteral("Data: 03-02-2009");
  QString scelta = QStringLiteral("0");  // start mode, one character
  QString passwd;                        // string-cipher key, from the settings
  RunSettings settings;                  // the installation's zelvora.ini

  // All of chi_pro, chi_codi and chi_nome hold something other than blanks.
  bool login_complete() const;
  // Lot-loading start mode.
  bool lot_loading() const { return scelta == QLatin1String("4"); }
  // Forgets every login value (a new attempt starts from nothing).
  void clear_login();
};

// The start mode this program was built with (the ZELVORA_SCELTA build option).
QString built_scelta();

}  // namespace app
