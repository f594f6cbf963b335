/*
 * Describes the role menus and header lines as plain values. The small builders make pads and
 * bars, the varn_web functions assemble them into menus, and menu_for_role() picks one from the
 * user type and destination. header_lines() chooses by user type alone, so a user can have header
 * lines and yet no menu.
 */
#include "app/menus.h"

namespace app {

namespace {

using A = MenuAction;

// The empty bar list is what makes the main window treat this as a direct command and connect the
// action to the pad itself.
MenuPad pad(const char* caption, char key, A action) {
  return {QString::fromUtf8(caption), QChar::fromLatin1(key), action, {}};
}
// The pad's own action stays None because the bars carry the commands. An empty list here would
// give a plain pad that does nothing.
MenuPad popup(const char* caption, char key, std::vector<MenuBar> bars) {
  return {QString::fromUtf8(caption), QChar::fromLatin1(key), A::None, std::move(bars)};
}
MenuBar bar(const char* caption, A action) { return {QString::fromUtf8(caption), action}; }

// The "Utility" bars of the laboratory menu, shared by varn_web_com.
std::vector<MenuBar> lab_utility() {
  return {bar("Ricerca Macelleria", A::ButcherLookup),
          bar("Ricerca Animali", A::AnimalLookup),
          bar("Ricerca Allevatori", A::FarmLookup),
          bar("Stampa Codici a Barre", A::BarcodeSheets),
          bar("Configura", A::Configure),
          bar("Gestione utenti", A::PasswordChange),
          bar("Scarica Destinatari", A::ExportDestinations),
          bar("Ricostruzione Indici", A::RebuildIndexes),
          bar("Azzeramento Archivi", A::ResetAndEnd),
          bar("Informazioni sulla Versione", A::VersionBox)};
}

std::vector<MenuBar> lab_prints() {
  return {bar("Lotti in ingresso", A::PrintIncomingLots), bar("Lavorazioni", A::PrintProcessings)};
}

}  // namespace

// Its reset entry is ResetFromMainMenu, while the laboratory and lot menus use ResetAndEnd. Some
// captions are singular here ("Ricerca Animale"), so lab_utility() cannot stand in for this list.
// MainWindow::action() finds entries by exact caption, so a changed wording also changes what its
// callers must ask for.
MenuSpec varn_web() {
  return {QStringLiteral("varn_web"),
          {pad("Certificazione", 'C', A::DocumentSearch),
           popup("Utility", 'U',
                 {bar("Ricerca Animale", A::AnimalLookup),
                  bar("Ricerca Allevatore", A::FarmLookup),
                  bar("Ricerca Macelleria", A::ButcherLookup),
                  bar("Stampa Codici a Barre", A::BarcodeSheets),
                  bar("Gestione utenti", A::PasswordChange),
                  bar("Scarica Destinatari", A::ExportDestinations),
                  bar("Ricostruzione Indici", A::RebuildIndexes),
                  bar("Azzeramento Archivi", A::ResetFromMainMenu),
                  bar("Informazioni sulla Versione", A::VersionBox)}),
           pad("Stampa", 'S', A::PrintSlaughters),
           pad("Aggiorna Vers.", 'A', A::Update),
           pad("Esci", 'E', A::Exit)}};
}

MenuSpec varn_web_lab() {
  return {QStringLiteral("varn_web_lab"),
          {popup("Certificazione", 'C', {bar("Ricerca Certificati", A::ProcessingSearch)}),
           popup("Utility", 'U', lab_utility()),
           popup("Stampe", 'S', lab_prints()),
           pad("Aggiornamento", 'A', A::Update),
           pad("Esci", 'E', A::Exit)}};
}

// The utility bars are the same ten as in lab_utility(), but "Scarica Destinatari" comes last, so
// the list is written out. This menu has neither a print pad nor an update pad.
MenuSpec varn_web_lotti() {
  return {QStringLiteral("varn_web_lotti"),
          {popup("Certificazione", 'C', {bar("CARICA LOTTI", A::LotLoading)}),
           popup("Utility", 'U',
                 {bar("Ricerca Macelleria", A::ButcherLookup),
                  bar("Ricerca Animali", A::AnimalLookup),
                  bar("Ricerca Allevatori", A::FarmLookup),
                  bar("Stampa Codici a Barre", A::BarcodeSheets),
                  bar("Configura", A::Configure),
                  bar("Gestione utenti", A::PasswordChange),
                  bar("Ricostruzione Indici", A::RebuildIndexes),
                  bar("Azzeramento Archivi", A::ResetAndEnd),
                  bar("Informazioni sulla Versione", A::VersionBox),
                  bar("Scarica Destinatari", A::ExportDestinations)}),
           pad("Esci", 'E', A::Exit)}};
}

MenuSpec varn_web_com() {
  return {QStringLiteral("varn_web_com"),
          {popup("Certificazione", 'C', {bar("Ricerca Certificati", A::ProcessingSearch)}),
           popup("Utility", 'U', lab_utility()),
           popup("Bolle", 'B', {bar("Ricerca", A::None), bar("Nuova", A::None)}),
           popup("Stampe", 'S', lab_prints()),
           pad("Esci", 'E', A::Exit)}};
}

std::optional<MenuSpec> menu_for_role(int tipo_utente, const QString& destinat) {
  // The test is case-sensitive and starts at the first character, so "varn" or a leading space
  // gives no menu whatever the role.
  if (!destinat.startsWith(QLatin1String("VARN"))) return std::nullopt;
  switch (tipo_utente) {
    case 1: return varn_web();
    case 2:
    case 3: return varn_web_lab();
    case 6:
    case 7: return varn_web_lotti();
    default: return std::nullopt;
  }
}

std::optional<HeaderLines> header_lines(const Session& s) {
  const QString two = QStringLiteral("  ");
  // Code parts are joined without a gap and followed by two spaces: "MI" and "123" give "MI123  ".
  // Each header line adds its own title in front and, where it has one, the name behind.
  const QString user = s.chi_pro + s.chi_codi + two;
  switch (s.tipo_utente) {
    // The only role whose first line comes from the dove_ fields; the user moves to the second
    // line, with the name trimmed.
    case 1:
      return HeaderLines{QStringLiteral("  MACELLO: ") + s.dove_pro + s.dove_codi + two + s.dove_ragi + two,
                         QStringLiteral("  CONTROLLORE: ") + user + s.chi_nome.trimmed() + two};
    case 2:
      // The second line is empty but the result still holds a value, so MainWindow::has_header()
      // is true for this role.
      return HeaderLines{QStringLiteral("  LABORATORIO DI SEZIONAMENTO: ") + user + s.chi_nome + two, {}};
    case 3:
      return HeaderLines{QStringLiteral("  OPERATORE COMMERCIALE: ") + user + s.chi_nome + two, {}};
    case 6:
    // Roles 6 and 7 share one header, just as they share one menu in menu_for_role(); a change to
    // the grouping belongs in both switches.
    case 7:
      return HeaderLines{QStringLiteral("   ") + user + s.chi_nome + two,
                         QStringLiteral("   CARICAMENTO LOTTI  ")};
    // No value, unlike an empty line, leaves has_header() false, which callers take as the sign
    // not to open the window.
    default: return std::nullopt;
  }
}

}  // namespace app
