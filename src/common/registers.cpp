/*
 * Ties each register kind to its table name, code tag and field names, so that code working on any
 * of the four needs no case for each. It also gathers the four tables of a folder and tells
 * whether a code is complete.
 */
#include "common/registers.h"

#include "platform/xbase/table.h"
#include "store/data_folder.h"

namespace common {
namespace {

// Rows must stand in the order of the Register values, because info() uses the value as index.
const RegisterInfo k_registers[] = {
    {Register::Macel, "macel", "macel_c", "mac_prov", "mac_codi", "mac_ragi"},
    {Register::Labse, "labse", "labse_c", "lab_prov", "lab_codi", "lab_ragi"},
    {Register::Ris, "ris", "ris_c", "ris_prov", "ris_codi", "ris_ragi"},
    {Register::Interm, "interm", "interm_c", "int_prov", "int_codi", "int_ragi"},
};

}  // namespace

const RegisterInfo& info(Register r) { return k_registers[static_cast<int>(r)]; }

std::optional<Register> register_named(const QString& name) {
  // Blanks around and case are ignored: " MACEL " gives Register::Macel.
  for (const RegisterInfo& i : k_registers)
    if (name.trimmed().compare(QLatin1String(i.name), Qt::CaseInsensitive) == 0) return i.kind;
  return std::nullopt;
}

xbase::Table* Registers::table(Register r) const {
  switch (r) {
    case Register::Macel: return macel;
    case Register::Labse: return labse;
    case Register::Ris: return ris;
    case Register::Interm: return interm;
  }
  return nullptr;
}

Registers registers_of(store::DataFolder& folder) {
  Registers r;
  // These names repeat those in k_registers; a change must be made in both.
  r.macel = folder.table("macel");
  r.labse = folder.table("labse");
  r.ris = folder.table("ris");
  r.interm = folder.table("interm");
  return r;
}

bool complete_code(const QString& prov, const QString& codi) {
  // "RM" with "12345" passes; "RM" with "123 5" fails, because a blank counts as a missing
  // character.
  return prov.size() == 2 && codi.size() == 5 && !prov.contains(QLatin1Char(' ')) &&
         !codi.contains(QLatin1Char(' '));
}

}  // namespace common
