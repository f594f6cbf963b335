#pragma once
// The service settings of the installation, read from zelvora.ini in the working
// directory (QSettings, INI format):
//   [service]
//   wsdl=https://host/path/DocVarn.wsdl   the service description's address
//   timeout_ms=60000                      time-out of each exchange, in milliseconds
//   ca_certificates=ca.pem                authorities trusted for https besides the
//                                         system's (PEM; relative to the ini's folder)
// A missing or unusable time-out gives the default of 60000 ms; a missing address stays
// empty and every call then fails with error 6, naming the address as not valid. A
// certificate file that is missing or holds no certificate adds none: a service whose
// certificate only it would vouch for is refused (error 7).

#include <QString>

#include "platform/soap/client.h"

namespace service {

soap::Settings load_settings(const QString& ini_path = QStringLiteral("zelvora.ini"));

}  // namespace service
