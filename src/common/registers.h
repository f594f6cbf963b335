#pragma once
// The four local registers as the common helpers see them: which table, which code tag,
// which fields hold the code and the name. The tables themselves belong to the data
// folder; the helpers take handles to them and never own them.

#include <QString>
#include <optional>

namespace xbase {
class Table;
}
namespace store {
class DataFolder;
}

namespace common {

enum class Register { Macel, Labse, Ris, Interm };

struct RegisterInfo {
  Register kind;
  const char* name;      // table name and the picker's register name: "macel", ...
  const char* code_tag;  // province part + code part: "macel_c", ...
  const char* prov;      // "mac_prov"
  const char* codi;      // "mac_codi"
  const char* ragi;      // "mac_ragi"
};

const RegisterInfo& info(Register r);
// "macel", "labse", "ris", "interm" (as the picker is opened); anything else: none.
std::optional<Register> register_named(const QString& name);

// Handles to the open registers; not owned; a null handle is a register that is not
// open (its look-ups find nothing).
struct Registers {
  xbase::Table* macel = nullptr;
  xbase::Table* labse = nullptr;
  xbase::Table* ris = nullptr;
  xbase::Table* interm = nullptr;
  xbase::Table* table(Register r) const;
};

// The folder's open registers (null for those not open).
Registers registers_of(store::DataFolder& folder);

// A registration code is complete when it has its 2 + 5 characters and no blank.
bool complete_code(const QString& prov, const QString& codi);

}  // namespace common
