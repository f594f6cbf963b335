/*
 * Reads and writes the six business lines of config through a borrowed table pointer. Loading
 * takes them from record 1 alone, while saving writes them to all rows that are not deleted, which
 * keeps record 1 valid as the source for the rest.
 */
#include "common/configura_logic.h"

#include "common/helpers.h"
#include "platform/ui/prompt.h"
#include "platform/xbase/table.h"
#include "store/config.h"

namespace common {

const std::array<const char*, ConfiguraLogic::kLines>& ConfiguraLogic::fields() {
  static const std::array<const char*, kLines> f = {"riga07", "riga08", "riga09", "riga10", "riga11", "riga12"};
  return f;
}

ConfiguraLogic::Lines ConfiguraLogic::load() const {
  Lines lines;
  if (!config_ || !config_->is_open()) return lines;
  // Line numbers start at 7: i = 0 reads riga07 and i = 5 reads riga12.
  for (int i = 0; i < kLines; ++i) lines[i] = trim_right(store::config_line(*config_, 1, 7 + i));
  return lines;
}

platform::Status ConfiguraLogic::registra(const Lines& values) {
  const QString title = QStringLiteral("Configurazione");
  if (!config_ || !config_->is_open()) {
    ui::message(QStringLiteral("Archivio config non aperto"), ui::Icon::Stop, title);
    return platform::fail("config non aperto");
  }
  // config holds its two records (topped up when short); any further row that is not
  // deleted carries the same own lines as well, so that every row agrees.
  for (int record = 1; record <= 2 || static_cast<uint32_t>(record) <= config_->record_count(); ++record) {
    // Records 1 and 2 go through set_config_line(), which is given the record number. Later ones
    // need go_to() first, because replace() is given no record.
    if (record > 2) {
      if (platform::Status st = config_->go_to(static_cast<uint32_t>(record)); !st.ok()) {
        ui::message(q(st.message()), ui::Icon::Stop, title);
        return st;
      }
      if (config_->deleted()) continue;
    }
    for (int i = 0; i < kLines; ++i) {
      const QString value = values[i].left(kWidth);
      platform::Status st = record <= 2 ? store::set_config_line(*config_, record, 7 + i, value)
                                        : config_->replace(fields()[i], s8(value));
      // The first failed write ends the save: lines already written stay written, and editing_ is
      // left as it was.
      if (!st.ok()) {
        ui::message(q(st.message()), ui::Icon::Stop, title);
        return st;
      }
    }
  }
  ui::message(QStringLiteral("Salvataggio avvenuto!"), ui::Icon::None, title);
  editing_ = false;
  return {};
}

}  // namespace common
