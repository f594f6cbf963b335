#include "service/download.h"

#include "platform/clock.h"
#include "platform/ui/prompt.h"
#include "store/config.h"
#include "store/reindex.h"

namespace service {
namespace {

struct RegisterInfo {
  Register which;
  const char* table;
  const char* label;
  const char* screen_name;  // as the progress line names the file
  int row;
  Operation op;
};

// The fields copied are answer_fields(op): those the channels require in the answer.
const std::vector<RegisterInfo>& registers() {
  static const std::vector<RegisterInfo> list = {
      {Register::Macel, "macel", "MACEL", "MACEL", 4, Operation::Ritorna_Macellerie_b},
      {Register::Labse, "labse", "LABSE", "LABSE", 5, Operation::Ritorna_Sezionamenti_b},
      {Register::Interm, "interm", "INTERM", "INTERMED", 6, Operation::Ritorna_Intermediari},
      {Register::Ris, "ris", "RIS", "RIS", 7, Operation::Ritorna_Ristoranti},
  };
  return list;
}

const RegisterInfo& info(Register r) {
  for (const auto& i : registers())
    if (i.which == r) return i;
  return registers().front();
}

platform::Error fail(const QString& m) { return platform::fail(m.toStdString()); }

// Why `v` (stored in the answer as `raw`) does not fit field `f` of a register, or empty
// when it does. A blank value fits every field; a text is cut to its field's width (the
// copy rule); a date field takes a date or a text that holds one (yyyymmdd): anything
// else would be stored as no date at all.
QString unfit(const xbase::Field& f, const xbase::Value& v, const std::string& raw) {
  if (f.type != 'D') return {};
  if (raw.find_first_not_of(' ') == std::string::npos) return {};
  if (std::holds_alternative<xbase::Date>(v)) return {};
  if (const auto* text = std::get_if<std::string>(&v)) {
    const QString t = QString::fromStdString(*text).trimmed();
    if (t.isEmpty() || !xbase::Date::from_dtos(t.toStdString()).empty()) return {};
    return QStringLiteral("il campo %1 non è una data: \"%2\"")
        .arg(QString::fromStdString(f.name).toLower(), t.left(40));
  }
  return QStringLiteral("il campo %1 non è una data").arg(QString::fromStdString(f.name).toLower());
}

// Error code of a replacement whose call failed (the channel's to show), as opposed to a
// local failure (the download shows it).
constexpr int kCallFailed = 1;

}  // namespace

QString register_label(Register r) { return QString::fromLatin1(info(r).label); }

platform::Status replace_register(Channel& ch, const std::filesystem::path& dir, Register r) {
  const RegisterInfo& reg = info(r);
  const QString name = QString::fromLatin1(reg.table);
  Answer answer = ch.call(reg.op, {QStringLiteral("3")});
  if (!answer.ok()) return platform::fail(answer.failure().user_text().toStdString(), kCallFailed);
  xbase::Table& rows = answer.value();

  auto opened = store::open_table(dir, reg.table, xbase::Share::Exclusive);
  if (!opened.ok()) return opened.error();
  xbase::Table& table = opened.value();

  // Staged in memory with the register's own layout: conversions and cuts happen here,
  // and a row that does not fit stops the work before the register is touched.
  xbase::Table staged = xbase::Table::in_memory(reg.table, table.structure());
  std::vector<const xbase::Field*> copied;
  for (const char* f : answer_fields(reg.op))
    if (rows.has_field(f) && table.has_field(f))
      for (const xbase::Field& field : table.structure())
        if (QString::fromStdString(field.name).compare(QLatin1String(f), Qt::CaseInsensitive) == 0)
          copied.push_back(&field);
  xbase::Assignments values;
  values.reserve(copied.size());
  long rowno = 0;
  for (rows.go_top(); !rows.eof(); rows.skip()) {
    ++rowno;
    values.clear();
    auto unstorable = [&](const QString& why) {
      return fail(QStringLiteral("%1: riga %2 della risposta non memorizzabile: %3")
                      .arg(name)
                      .arg(rowno)
                      .arg(why));
    };
    for (const xbase::Field* f : copied) {
      xbase::Value v = rows.value(f->name);
      if (const QString why = unfit(*f, v, rows.text(f->name)); !why.isEmpty())
        return unstorable(why);
      values.emplace_back(f->name, std::move(v));
    }
    const platform::Status st = staged.append(values);
    if (!st.ok()) return unstorable(QString::fromStdString(st.message()));
  }
  if (auto st = table.zap(); !st.ok()) return st;
  if (auto st = table.append_from(staged); !st.ok()) return st;
  return table.close();
}

platform::Status aggiorna_macel(Channel& ch, const std::filesystem::path& dir) {
  return replace_register(ch, dir, Register::Macel);
}
platform::Status aggiorna_labse(Channel& ch, const std::filesystem::path& dir) {
  return replace_register(ch, dir, Register::Labse);
}
platform::Status aggiorna_interm(Channel& ch, const std::filesystem::path& dir) {
  return replace_register(ch, dir, Register::Interm);
}
platform::Status aggiorna_ris(Channel& ch, const std::filesystem::path& dir) {
  return replace_register(ch, dir, Register::Ris);
}

QStringList aggiorna(store::DataFolder& folder, Channel& ch, TextScreen& screen,
                     const Rebuild& rebuild) {
  folder.close_all();
  screen.clear();
  screen.double_box(2, 2, 11, 50);
  QStringList failed;
  for (const RegisterInfo& reg : registers()) {
    screen.write(reg.row, 4,
                 QStringLiteral(" Aggiornamento file %1 in corso....").arg(QLatin1String(reg.screen_name)));
    const platform::Status st = replace_register(ch, folder.dir(), reg.which);
    if (!st.ok()) {
      failed << QString::fromLatin1(reg.label);
      // A failed call was shown by the channel; a local failure is shown here.
      if (st.error().code != kCallFailed) ui::message(QString::fromStdString(st.message()));
    }
  }
  screen.write(9, 4, QStringLiteral(" Aggiornamento completato!"));

  if (rebuild) {
    rebuild(folder, screen);
  } else {
    store::Progress progress;
    progress.clear = [&screen] { screen.clear(); };
    progress.lines = [&screen](const QString& a, const QString& b, const QString& c) {
      screen.write(3, 2, a);
      screen.write(4, 2, b);
      screen.write(5, 2, c);
    };
    (void)store::util_1_b(folder, 1, progress);  // reports its own failures
  }
  folder.close_all();

  if (!failed.isEmpty()) {
    ui::message(QStringLiteral("Aggiornamento non riuscito per: ") + failed.join(QStringLiteral(", ")),
                ui::Icon::Exclamation, QStringLiteral("Zelvora"));
    return failed;
  }
  ui::message(QStringLiteral("Archivi aggiornati con successo!"), ui::Icon::Exclamation,
              QStringLiteral("Zelvora"));
  auto config = store::open_table(folder.dir(), "config", xbase::Share::Exclusive);
  const platform::LocalDateTime now = platform::now();
  platform::Status st = config.ok() ? store::set_config_agg_data(config.value(),
                                                                 xbase::Date{now.year, now.month, now.day})
                                    : platform::Status(config.error());
  if (config.ok() && st.ok()) st = config.value().close();
  if (!st.ok()) {
    ui::message(QString::fromStdString(st.message()));
    failed << QStringLiteral("config");
  }
  return failed;
}

QStringList aggiorna(store::DataFolder& folder, const soap::Settings& settings,
                     TextScreen& screen, const Rebuild& rebuild) {
  OneCall once(settings, OneCall::Report::Show);
  return aggiorna(folder, once, screen, rebuild);
}

}  // namespace service
