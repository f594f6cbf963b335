/*
 * Both calls build a channel from the stored settings, hand it with the unchanged arguments to the
 * service function of the same name, and drop it on return, so nothing carries over between calls.
 */
#include "app/account_service.h"

#include "service/operations.h"

namespace app {

soap::Outcome<xbase::Table> SoapAccountService::autenticazione(
    const QString& cmat_prov, const QString& cmat_codi, const QString& ccon_prov,
    const QString& ccon_codi, const QString& password, int role) {
  service::OneCall channel(settings_, service::OneCall::Report::Silent);
  // The service:: prefix is needed, as the bare name would find this member instead.
  return service::autenticazione(channel, cmat_prov, cmat_codi, ccon_prov, ccon_codi, password,
                                 role);
}

soap::Outcome<xbase::Table> SoapAccountService::passwd_b(const QString& code,
                                                         const QString& old_password,
                                                         const QString& new_password,
                                                         int tipo_utente) {
  service::OneCall channel(settings_, service::OneCall::Report::Silent);
  return service::passwd_b(channel, code, old_password, new_password, tipo_utente);
}

}  // namespace app
