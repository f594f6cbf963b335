#pragma once
// The start-up's decisions, as pure functions of the login values, the first config
// row and today's date, so that each one can be checked on its own.

#include <QDate>
#include <QString>
#include <optional>

#include "app/session.h"

namespace app {

// What follows the login form.
enum class StartPath {
  Prepare,         // table check, download when due, opening, next number, main window
  MainWindowOnly,  // start mode "4": the main window at once
  End,             // no complete login: the program ends
};
StartPath start_path(const Session& session);

// The register download is due when it was asked for at login (agg_sino 1), when no
// download is recorded (a null agg_data) or when the last one is more than 7 days
// before `today`. A date after today is not due.
bool download_due(int agg_sino, const QDate& agg_data, const QDate& today);

// The next document number to store in config's varn: the number doc_varn holds plus
// one, as an integer text without blanks; a text that holds no number counts as 0. A
// blank doc_varn (roles 2 and 3 never set one) stores nothing.
std::optional<QString> next_document_number(const QString& doc_varn);

// The leading number of a text the way the xBase VAL() reads it: leading blanks
// skipped, an optional sign, digits with an optional decimal part; nothing numeric is 0.
double xbase_val(const QString& text);

}  // namespace app
