#pragma once
// The register download: the four local registers (macel, labse, interm, ris) replaced by
// the lists the service holds, then the index rebuild and the date of the download.
//
// A register is replaced only by a good answer: its operation is called first, and only
// when the call succeeded is the register emptied and refilled (an answer with no rows
// empties it, without a message). A failed call keeps the rows the register had; the
// failure is shown by the call's set-up (`connect`: one plain box with the client's user
// text). The answer's rows are first copied into a table in memory with the register's
// layout, so a row that cannot be stored (a value its field cannot hold, such as a date
// field given something that is not a date) leaves the register as it was; the failure
// names the register, the answer's row and the field.
//
// Copied fields, by name, from each answer row into a new register row (every other field
// blank; a text longer than its field is cut to the field's width). They are the
// operation's answer_fields(), so an answer lacking one is a failed call (checked_answer):
//   macel  <- Ritorna_Macellerie_b:   mac_prov mac_codi mac_ragi mac_piva mac_indi1..4
//                                     isc_d820 dim_d820 dim_data mac_sist mac_sigl mac_tel1
//   labse  <- Ritorna_Sezionamenti_b: lab_prov lab_codi lab_ragi lab_piva lab_indic lab_ragic
//                                     isc_d820 dim_d820 dim_data lab_bcee lab_tel1
//   interm <- Ritorna_Intermediari:   int_prov int_codi int_ragi int_piva int_indi1..4
//                                     isc_data dim_data
//   ris    <- Ritorna_Ristoranti:     ris_prov ris_codi ris_ragi ris_piva ris_ragic ris_indic
//                                     isc_data dim_data ris_sigl ris_tel1

#include <QString>
#include <QStringList>
#include <filesystem>
#include <functional>

#include "platform/result.h"
#include "service/operations.h"
#include "store/data_folder.h"

namespace service {

// The application frame's text screen, rows and columns counted from 0.
class TextScreen {
 public:
  virtual ~TextScreen() = default;
  virtual void clear() = 0;
  virtual void double_box(int top, int left, int bottom, int right) = 0;
  virtual void write(int row, int col, const QString& text) = 0;
};

enum class Register { Macel, Labse, Interm, Ris };

// "MACEL", "LABSE", "INTERM", "RIS": the register's name in the failure message.
QString register_label(Register r);

// Replaces one register of the folder `dir` through `ch`. The Status names what failed
// (the call's failure has already been shown by the channel when it shows failures).
platform::Status replace_register(Channel& ch, const std::filesystem::path& dir, Register r);
platform::Status aggiorna_macel(Channel& ch, const std::filesystem::path& dir);
platform::Status aggiorna_labse(Channel& ch, const std::filesystem::path& dir);
platform::Status aggiorna_interm(Channel& ch, const std::filesystem::path& dir);
platform::Status aggiorna_ris(Channel& ch, const std::filesystem::path& dir);

// The index rebuild run after the four registers (store::util_1_b in mode 1 unless a
// caller, such as a test, gives another).
using Rebuild = std::function<void(store::DataFolder&, TextScreen&)>;

// The download driver, on the screen of the frame window:
//   clear; double-line box from row 2, column 2 to row 11, column 50;
//   row 4..7, column 4: " Aggiornamento file MACEL in corso....", "... LABSE ...",
//   "... INTERMED ...", "... RIS ..." each before its register is replaced;
//   row 9, column 4: " Aggiornamento completato!"; the index rebuild;
//   when all four succeeded: "Archivi aggiornati con successo!" (exclamation icon, title
//   "Zelvora") and today's date in agg_data of config record 1; otherwise "Aggiornamento
//   non riuscito per: " and the failed registers' names joined by ", " (exclamation icon,
//   title "Zelvora"), and no date.
// Every table of the folder is closed before and after. Returns the labels of the
// registers that failed (empty: success).
QStringList aggiorna(store::DataFolder& folder, Channel& ch, TextScreen& screen,
                     const Rebuild& rebuild = {});
// The same with the `connect` set-up: a one-call client per register, failures shown.
QStringList aggiorna(store::DataFolder& folder, const soap::Settings& settings,
                     TextScreen& screen, const Rebuild& rebuild = {});

}  // namespace service
