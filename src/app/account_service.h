#pragma once
// The two service calls the frame makes on one-call clients of its own: the login's
// Autenticazione and the password change's Passwd_b. Each returns the answer's first
// table in memory, or the failure with the client's user text ("Error: <n> - <message>"
// and the fault detail). No argument (password) is ever part of a failure text.
// Tests put answers of their own in place of the service behind this interface.

#include <QString>

#include "platform/soap/client.h"
#include "platform/xbase/table.h"

namespace app {

class AccountService {
 public:
  virtual ~AccountService() = default;
  // The boxes as typed; sent joined and untrimmed, the role as one digit.
  virtual soap::Outcome<xbase::Table> autenticazione(const QString& cmat_prov,
                                                     const QString& cmat_codi,
                                                     const QString& ccon_prov,
                                                     const QString& ccon_codi,
                                                     const QString& password, int role) = 0;
  // The code box untrimmed, both passwords trimmed, the logged-in role.
  virtual soap::Outcome<xbase::Table> passwd_b(const QString& code, const QString& old_password,
                                               const QString& new_password, int tipo_utente) = 0;
};

// The real service: a client bound anew for each call; failures are left to the caller
// to show.
class SoapAccountService : public AccountService {
 public:
  explicit SoapAccountService(soap::Settings settings) : settings_(std::move(settings)) {}
  soap::Outcome<xbase::Table> autenticazione(const QString& cmat_prov, const QString& cmat_codi,
                                             const QString& ccon_prov, const QString& ccon_codi,
                                             const QString& password, int role) override;
  soap::Outcome<xbase::Table> passwd_b(const QString& code, const QString& old_password,
                                       const QString& new_password, int tipo_utente) override;

 private:
  soap::Settings settings_;
};

}  // namespace app
