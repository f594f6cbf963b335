/*
 * Runs the modal form only if its logic opens, and returns 1 either way.
 */
#include "emission/sezion_conad.h"
#include "platform/ui/modal.h"

namespace emission {

int docm_conad(Emission& e, const QString& parte) {
  SezionConadLogic logic(e, parte);
  if (logic.open()) {
    SezionConad form(logic, e.parent);
    ui::run_modal(form);
  }
  return 1;
}

}  // namespace emission
