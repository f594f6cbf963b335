#include "emission/docmca3_logic.h"

namespace emission {

Outputs default_outputs() {
  Outputs o;
  return o;
}

}  // namespace emission
