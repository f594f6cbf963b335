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
  for (int i = 0; i < kLines; ++i) lines[i] = trim_right(store::config_line(*config_, 1, 7 + i));
  return lines;
}

platform::Status ConfiguraLogic::registra(const Lines& values) {
  const QString title = QStringLiteral("Configurazione");
  if (!config_ || !config_->is_open()) {
    ui::message(QStringLiteral("Archivio config non aperto"), ui::Icon::Stop, title);
    return platform::fail("config non aperto");
  }
  // config holds its two records; both carry the same own lines.
  for (int record = 1; record <= 2; ++record) {
    for (int i = 0; i < kLines; ++i) {
      platform::Status st = store::set_config_line(*config_, record, 7 + i, values[i].left(kWidth));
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
