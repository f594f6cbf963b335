/*
 * Reads and writes the header lines, next document number and download date kept in config,
 * through a table handle that the caller owns. Readers go through go_record(), which gives an
 * empty value for an absent record and adds nothing. Setters go through ready_record(), which may
 * append default records before it moves the cursor. Field access works on the current record, so
 * the positioning step has to come first.
 */
#include "store/config.h"

#include <cstdio>
#include <string>

#include "store/layouts.h"

namespace store {
namespace {

std::string line_field(int line) {
  char name[8];
  std::snprintf(name, sizeof name, "RIGA%02d", line);
  return name;
}

// The lower bound is tested before the cast, because a negative number would turn into a huge
// unsigned one.
bool go_record(xbase::Table& config, int record) {
  if (record < 1 || static_cast<uint32_t>(record) > config.record_count()) return false;
  return config.go_to(static_cast<uint32_t>(record)).ok();
}

platform::Status ready_record(xbase::Table& config, int record) {
  if (record < 1 || record > 2) return platform::fail("Il record " + std::to_string(record) + " di config non esiste");
  if (auto st = ensure_config_records(config); !st.ok()) return st;
  if (auto st = config.go_to(static_cast<uint32_t>(record)); !st.ok()) return st;
  return {};
}

}  // namespace

platform::Status ensure_config_records(xbase::Table& config) {
  // An empty table gets records 1 and 2, a table with one record gets only 2, and a longer one is
  // left as it is.
  for (int record = static_cast<int>(config.record_count()) + 1; record <= 2; ++record) {
    xbase::Assignments row;
    const auto& lines = config_default_lines(record);
    for (int i = 0; i < 6; ++i) row.emplace_back(line_field(i + 1), lines[static_cast<size_t>(i)]);
    if (auto st = config.append(row); !st.ok()) return st;
  }
  return {};
}

QString config_varn(xbase::Table& config) {
  if (!go_record(config, 1)) return {};
  return QString::fromStdString(config.text("VARN")).trimmed();
}

platform::Status set_config_varn(xbase::Table& config, const QString& varn) {
  if (auto st = ready_record(config, 1); !st.ok()) return st;
  return config.replace("VARN", varn.trimmed().toStdString());
}

xbase::Date config_agg_data(xbase::Table& config) {
  if (!go_record(config, 1)) return {};
  return config.date("AGG_DATA");
}

platform::Status set_config_agg_data(xbase::Table& config, const xbase::Date& date) {
  if (auto st = ready_record(config, 1); !st.ok()) return st;
  return config.replace("AGG_DATA", date);
}

QString config_line(xbase::Table& config, int record, int line) {
  // The line is tested first, so a bad line number does not move the cursor.
  if (line < 1 || line > 15 || !go_record(config, record)) return {};
  return QString::fromStdString(config.text(line_field(line)));
}

QStringList config_header_lines(xbase::Table& config, int record) {
  QStringList out;
  for (int line = 1; line <= 6; ++line) out << config_line(config, record, line);
  return out;
}

platform::Status set_config_line(xbase::Table& config, int record, int line, const QString& text) {
  // Rejected before ready_record(), so a bad line number cannot append records as a side effect.
  if (line < 1 || line > 15) return platform::fail("La riga " + std::to_string(line) + " di config non esiste");
  if (auto st = ready_record(config, record); !st.ok()) return st;
  return config.replace(line_field(line), text.toStdString());
}

}  // namespace store
