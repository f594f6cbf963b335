/*
 * Keeps the entry boxes consistent as the destination changes, and turns them into the input of
 * the checks and into a stored row. The option and "Declassato" exclude each other, and each
 * change resets the code and name that belonged to the former choice. The functions work on a
 * plain EntryBoxes, so the caller shows the result itself.
 */
#include "processing/entry_boxes.h"

#include "common/helpers.h"
#include "platform/ui/prompt.h"

namespace processing {

void choose_option(EntryBoxes& b, int option) {
  if (b.declassato || !b.options_enabled) return;
  // A number that stands for no kind is stored as 0, the same as no choice.
  b.option = kind_from_option(option) == Kind::None ? 0 : option;
  const Kind k = b.kind();
  b.code_enabled = has_code(k);
  b.cp_prov.clear();
  b.cp_codi.clear();
  b.cp_ragi = fixed_name(k);
  b.name_editable = k == Kind::Altro;
}

void set_declassato(EntryBoxes& b, bool ticked, Declassing how) {
  b.declassato = ticked;
  b.option = 0;
  b.options_enabled = !ticked;
  b.code_enabled = false;
  b.cp_prov.clear();
  b.cp_codi.clear();
  if (ticked) {
    b.cp_ragi = how == Declassing::Fixed ? QStringLiteral("DECLASSATA") : QString();
    b.name_editable = how == Declassing::Typed;
  } else {
    b.cp_ragi.clear();
    b.name_editable = false;
  }
}

void destination_code_left(EntryBoxes& b, const common::Registers& r) {
  const std::optional<common::Register> reg = b.picker();
  if (!reg) return;
  // With both boxes empty the name already there stays.
  if ((b.cp_prov + b.cp_codi).trimmed().isEmpty()) return;
  b.cp_ragi = common::look_up_name(r.table(*reg), *reg, b.cp_prov, b.cp_codi).trimmed();
}

void lab_code_left(EntryBoxes& b, const common::Registers& r) {
  b.clab_ragi = common::trim_right(common::retlab(r, b.clab_prov, b.clab_codi));
}

void clear_entry(EntryBoxes& b) {
  b.cp_parte.clear();
  b.cp_peso = QStringLiteral("0");
  b.cp_prov.clear();
  b.cp_codi.clear();
  b.cp_ragi.clear();
  // A name being typed under "Declassato" stays open for the next entry; one opened by an option
  // closes, as the option is cleared too.
  b.name_editable = b.declassato && b.name_editable;
  b.option = 0;
  b.code_enabled = false;
}

// The lot's int_prov and int_codi are not in the boxes; the caller adds them.
EntryInput entry_input(const EntryBoxes& b, double residual) {
  EntryInput in;
  in.lotto_out = b.clotto_out;
  in.peso = b.cp_peso;
  in.cut = b.cp_parte;
  in.destination = b.destination();
  in.lab_ragi = b.clab_ragi;
  in.lab_prov = b.clab_prov;
  in.lab_codi = b.clab_codi;
  in.residual = residual;
  return in;
}

bool append_entry(xbase::Table& table, const EntryBoxes& b, Processing p, int peso, const QString& utente) {
  p.lotto_out = b.clotto_out;
  p.n_prog = b.cn_prog;
  p.lav_data = today_date();
  p.peso_cer = peso;
  p.destination = b.destination();
  p.taglio = b.cp_parte;
  p.utente = utente;
  p.data_ins = timestamp_now();
  if (auto st = table.append(lavor_assignments(p)); !st) {
    ui::message(QStringLiteral("Lavorazione non aggiunta: ") + common::q(st.message()), ui::Icon::Stop,
                QString::fromUtf8(kTitleSezionamento));
    return false;
  }
  return true;
}

}  // namespace processing
