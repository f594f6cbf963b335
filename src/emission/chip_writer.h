#pragma once
// The chip-card writer: an outside program that reads input.dat in the data folder,
// writes the card and answers in output.dat there.
//
// Contract of a run (write_chip_card):
//   1. a stale output.dat is deleted first, so an answer of an earlier card can never
//      count for this one (failure to delete it: the run fails);
//   2. input.dat is written whole (QSaveFile): "Impossibile creare il file INPUT.DAT"
//      when it cannot be created, "Impossibile scrivere nel file INPUT.DAT" when the
//      write or its commit fails;
//   3. the writer runs through QProcess: the absolute path of the setting (empty: the
//      default writchip.exe of the data folder; a relative one is taken in the data
//      folder), no arguments, no shell, the data folder as working directory; it is
//      waited for up to `timeout_ms` and killed after that;
//   4. the answer: output.dat must exist and be readable and every line must begin with
//      "0000"; a file with no lines passes. The writer's exit code is not read (the
//      contract is the answer file).
// A writer that cannot start, crashes, exceeds its time-out or gives another answer:
// "Errore in fase di scrittura chip card".

#include <QByteArray>
#include <QString>
#include <filesystem>

#include "platform/result.h"

namespace emission {

inline constexpr const char* kErroreScritturaChip = "Errore in fase di scrittura chip card";
inline constexpr int kChipWriterTimeoutMs = 120000;

// The writer program to run: `setting` when absolute, else `dir` / (setting or
// "writchip.exe").
std::filesystem::path chip_writer_path(const std::filesystem::path& dir, const QString& setting);

// Whether the answer in `dir`/output.dat counts as written (step 4).
bool chip_answer_ok(const std::filesystem::path& dir);

// Steps 1-4 with `input` as the bytes of input.dat.
platform::Status write_chip_card(const std::filesystem::path& dir, const std::filesystem::path& writer,
                                 const QByteArray& input, int timeout_ms = kChipWriterTimeoutMs);

}  // namespace emission
