#pragma once
// The four role menus and the main window's header lines, as data: the main window
// builds its menu bar from these, and tests read them without a window.

#include <QChar>
#include <QString>
#include <optional>
#include <vector>

#include "app/session.h"

namespace app {

// What a pad or bar does. The main window hands each one to its MenuHandler.
enum class MenuAction {
  None,                // a pad that opens a popup, or a bar that does nothing
  DocumentSearch,      // launcher of the document search
  ProcessingSearch,    // launcher of the processing search ("Ricerca Certificati")
  LotLoading,          // launcher of lot loading ("CARICA LOTTI")
  PrintSlaughters,     // period print, choice 3
  PrintIncomingLots,   // period print, choice 1
  PrintProcessings,    // period print, choice 2
  Update,              // start the updater, then exit
  Exit,
  AnimalLookup,        // animale_r
  FarmLookup,          // allev_r
  ButcherLookup,       // macel_r
  BarcodeSheets,       // stampa_codici_esselunga
  Configure,           // configura
  PasswordChange,      // gest_utenti
  ExportDestinations,  // dest
  RebuildIndexes,      // util_1_b, mode 2
  ResetFromMainMenu,   // azzera, mode 2: the window closes and the event wait ends
  ResetAndEnd,         // azzera without a mode: the program ends at once
  VersionBox,
};

struct MenuBar {
  QString caption;
  MenuAction action = MenuAction::None;
};

struct MenuPad {
  QString caption;
  QChar hot_key;                       // Alt + this letter
  MenuAction action = MenuAction::None;  // a pad without bars runs this
  std::vector<MenuBar> bars;           // a pad with bars opens them as a popup
};

struct MenuSpec {
  QString name;  // "varn_web", "varn_web_lab", "varn_web_lotti", "varn_web_com"
  std::vector<MenuPad> pads;
};

MenuSpec varn_web();
MenuSpec varn_web_lab();
MenuSpec varn_web_lotti();
MenuSpec varn_web_com();

// The menu the main window installs for `tipo_utente`, or none: a destination that does
// not begin with "VARN", or a role without a menu.
std::optional<MenuSpec> menu_for_role(int tipo_utente, const QString& destinat);

struct HeaderLines {
  QString label21, label22;
};
// The two header lines by role; none for a role without header lines (the program then
// ends when the window opens).
std::optional<HeaderLines> header_lines(const Session& session);

}  // namespace app
