#pragma once
// What every subsystem gets of the run: the login values, the installation's settings,
// the data folder with its open tables, and the registry of menu entries.
//
// The application fills one RunContext after a good login and hands it (borrowed, never
// copied into a form) to each entry it runs. Subsystems register their menu entries and
// their hand-over points at start-up through register_into() functions of their own
// (emission::register_into, processing::register_into); the application calls them and
// never names a subsystem's forms itself.
//
// Secrets: `pass_phrase` (the string-cipher key) is never logged, shown or written.

#include <QString>
#include <filesystem>
#include <functional>
#include <map>

#include "platform/soap/client.h"

class QWidget;
namespace store {
class DataFolder;
}

namespace common {

// Login values every subsystem reads (Session's, without the fixed texts).
struct LoginValues {
  int tipo_utente = 0;        // 1 slaughterhouse, 2 laboratory, 3 operator; 5..7 lot loading
  QString chi_pro, chi_codi;  // the user's code (2 + 5 characters)
  QString chi_nome;           // controller's, laboratory's or operator's name
  // Role 1 only.
  QString dove_pro, dove_codi, dove_ragi, dove_bcee, dove_ragic, dove_indic;
  QString doc_varn;
  QString isc_varn;           // beginning with "N": not enrolled
  QString scelta;             // start mode, one character
};

struct RunContext {
  std::filesystem::path dir;            // the data folder (working directory)
  store::DataFolder* folder = nullptr;  // the eight local tables (may have none open)
  LoginValues login;
  soap::Settings service;               // address and time-out of the service
  QString telefono;                     // consortium's telephone number
  QString pass_phrase;                  // string-cipher key (secret)
  QString chip_writer;                  // absolute path of the chip-card writer
  QWidget* window = nullptr;            // the main window: parent of the entries' forms
};

// The menu entries subsystems bring. Each entry is known by the action of the menus
// (app::MenuAction's numeric value is not used: entries are named).
enum class Entry {
  DocumentSearch,     // "Certificazione"
  ProcessingSearch,   // "Ricerca Certificati"
  LotLoading,         // "CARICA LOTTI"
  PrintSlaughters,    // period print, choice 3
  PrintIncomingLots,  // period print, choice 1
  PrintProcessings,   // period print, choice 2
  BarcodeSheets,      // "Stampa Codici a Barre"
};

class EntryRegistry {
 public:
  using Run = std::function<void(RunContext&)>;
  // Registers what `entry` runs (a later registration replaces an earlier one).
  void add(Entry entry, Run run) { runs_[entry] = std::move(run); }
  bool has(Entry entry) const { return runs_.count(entry) != 0; }
  // Runs the entry; false when none is registered.
  bool run(Entry entry, RunContext& ctx) const {
    auto it = runs_.find(entry);
    if (it == runs_.end() || !it->second) return false;
    it->second(ctx);
    return true;
  }

 private:
  std::map<Entry, Run> runs_;
};

}  // namespace common
