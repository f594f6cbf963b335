/*
 * Fills the table that ties option numbers to their output functions, with the cutting document in
 * a separate slot.
 */
#include "emission/cutting_document.h"
#include "emission/docmberkel_bo.h"
#include "emission/docmca2.h"
#include "emission/docmca3_logic.h"
#include "emission/docmpdf1.h"
#include "emission/sezion_conad.h"

namespace emission {

Outputs default_outputs() {
  Outputs o;
  o.by_option[1] = docmca2a;
  o.by_option[2] = docmca2b;
  o.by_option[3] = docmpdf1;
  o.by_option[9] = docmberkel_bo;
  o.by_option[10] = docm_conad;
  // The wrapper drops the function's result, as this slot returns nothing.
  o.cutting_document = [](Emission& e, const QString& parte) {
    (void)documento_di_sezionamento(e, parte);
  };
  return o;
}

}  // namespace emission
