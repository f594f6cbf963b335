/*
 * Searches one register and keeps the matches as text rows for the list. A code search seeks to
 * the first matching key and reads on while keys match; a name search walks the register from the
 * top. choose() later cuts the code of one kept row back into its two parts, without going to the
 * table again.
 */
#include "common/zoom_logic.h"

#include "common/found_rows_model.h"
#include "common/helpers.h"
#include "platform/ui/prompt.h"

namespace common {

int ZoomLogic::search(const QString& code, const QString& name) {
  const QString code_text = trim_right(code);
  const QString name_text = trim_right(name);
  if (code_text.isEmpty() && name_text.isEmpty()) {
    ui::message(QStringLiteral("Inserire uno dei prametri di ricerca"), ui::Icon::Stop, QStringLiteral("Zoom"));
    return static_cast<int>(rows_.size());
  }
  rows_.clear();
  const RegisterInfo& r = info(kind_);
  // The code order must be set before seek() and key() are used. With a null or closed table, or a
  // failed order, neither branch runs and the user gets "Dato non trovato".
  const bool ordered = table_ && table_->is_open() && table_->set_order(r.code_tag).ok();
  auto add_current = [&] {
    rows_.push_back({q(table_->text(r.prov)) + q(table_->text(r.codi)), trim_right(q(table_->text(r.ragi)))});
  };
  if (ordered && !code_text.isEmpty()) {
    // The picker looks for codes by their start, unlike the name look-ups.
    if (table_->seek(s8(code_text))) {
      for (; !table_->eof(); table_->skip()) {
        // Keys with the same start lie together in code order, so the first one that differs ends
        // the list.
        if (!q(table_->key()).startsWith(code_text)) break;
        add_current();
      }
    }
  } else if (ordered) {
    for (table_->go_top(); !table_->eof(); table_->skip())
      if (q(table_->text(r.ragi)).contains(name_text, Qt::CaseSensitive)) add_current();
  }
  if (rows_.empty())
    ui::message(QStringLiteral("Dato non trovato"), ui::Icon::Exclamation, QStringLiteral("Zoom"));
  return static_cast<int>(rows_.size());
}

std::optional<std::pair<QString, QString>> ZoomLogic::choose(int row) const {
  const auto code =
      chosen_row_text(rows_, row, 0, QStringLiteral("Selezionare una riga"), QStringLiteral("Ricerca"));
  if (!code) return std::nullopt;
  // The joined code is split by position: "AB00123" gives "AB" and "00123".
  return std::make_pair(code->left(2), code->mid(2, 5));
}

}  // namespace common
