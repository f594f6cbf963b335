#pragma once
// What the processing code works with under one launcher (the slaughter form's page 3, or
// the processing search): the data folder and its open tables, the login values it reads,
// the service on the launcher's shared channel and the way reports are printed.
// Everything is borrowed; the launcher that fills a Work outlives every use of it.

#include <QString>
#include <filesystem>

#include "documents/context.h"
#include "platform/report/print.h"

namespace processing {

struct Work {
  std::filesystem::path dir;        // data folder: work tables are made here
  documents::Tables tables;         // the eight local tables (null: not open)
  documents::DocService* service = nullptr;
  report::PrintRunner* printer = nullptr;  // where reports go (never null when printing)
  int tipo_utente = 1;
  QString chi_pro, chi_codi, chi_nome;
  QString dove_ragi, dove_bcee, dove_indic;  // the slaughterhouse of a role-1 login
  common::Registers registers() const { return tables.registers(); }
};

// A Work over the documents' Context (role 1: the slaughter form's page 3).
Work work_of(documents::Context& ctx, report::PrintRunner* printer, const QString& dove_indic = {});

}  // namespace processing
