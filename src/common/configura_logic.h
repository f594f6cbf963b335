#pragma once
// The user's own business lines in `config` (riga07..riga12: name, address, person
// responsible, EC stamp, telephone, e-mail), without widgets. Both records of `config`
// carry the same six lines: saving writes them into every row.

#include <QString>
#include <array>

#include "platform/result.h"

namespace xbase {
class Table;
}

namespace common {

class ConfiguraLogic {
 public:
  static constexpr int kLines = 6;
  static constexpr int kWidth = 27;
  using Lines = std::array<QString, kLines>;
  // Field of each line, in the order of the form's boxes.
  static const std::array<const char*, kLines>& fields();

  explicit ConfiguraLogic(xbase::Table* config) : config_(config) {}

  // The six lines of the first row, without their trailing blanks (empty when `config`
  // is not open or has no row).
  Lines load() const;
  // "Registra": writes the six values (cut to 27 characters) into both records and any
  // further row, then "Salvataggio avvenuto!". A failed write shows its message and is
  // returned.
  platform::Status registra(const Lines& values);

  bool editing() const { return editing_; }
  void modifica() { editing_ = true; }

 private:
  xbase::Table* config_;
  bool editing_ = false;
};

}  // namespace common
