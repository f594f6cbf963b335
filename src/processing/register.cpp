#include "processing/register.h"

namespace processing {

void register_into(common::EntryRegistry& entries, documents::Extensions& extensions) {
  (void)extensions;
  register_lots_and_prints(entries);
}

}  // namespace processing
