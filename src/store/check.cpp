#include "store/check.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <set>
#include <system_error>

#include "platform/ui/prompt.h"
#include "store/config.h"

namespace store {
namespace fs = std::filesystem;
using platform::Status;
using xbase::Table;

namespace testing {
namespace {
std::function<void(std::string_view)> g_hook;
}
void set_step_hook(std::function<void(std::string_view step)> hook) { g_hook = std::move(hook); }
}  // namespace testing

namespace {

void step(std::string_view name) {
  if (testing::g_hook) testing::g_hook(name);
}

const QString kTitle = QStringLiteral("Attenzione");

void warn(const QString& text) { ui::message(text, ui::Icon::Stop, kTitle); }

QString q(const std::string& s) { return QString::fromStdString(s); }

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

bool same_name(std::string_view a, std::string_view b) { return upper(a) == upper(b); }

std::optional<fs::path> file_of(const fs::path& dir, const std::string& table, std::string_view ext) {
  return Table::find_file(dir, table + std::string(ext));
}

// Removes every file of `dir` named `file_name` in any letter case.
Status remove_all_cases(const fs::path& dir, const std::string& file_name) {
  while (auto p = Table::find_file(dir, file_name)) {
    std::error_code ec;
    fs::remove(*p, ec);
    if (ec) return platform::fail("Impossibile cancellare il file " + p->filename().string() + ": " + ec.message());
  }
  return {};
}

// Moves the file `from`+`ext` (any case) to `to`+`ext` (lower case), replacing any file
// of that name. Nothing to move is success.
Status move_file(const fs::path& dir, const std::string& from, const std::string& to, std::string_view ext) {
  auto src = file_of(dir, from, ext);
  if (!src) return {};
  const std::string target = to + std::string(ext);
  if (auto st = remove_all_cases(dir, target); !st.ok()) return st;
  std::error_code ec;
  fs::rename(*src, dir / target, ec);
  if (ec)
    return platform::fail("Impossibile rinominare il file " + src->filename().string() + " in " + target + ": " +
                          ec.message());
  return {};
}

// Brings a file's content, or a directory's entries, to the disk; a crash of the machine
// after a rename then finds the renamed file complete.
void sync_path(const fs::path& p, bool directory = false) {
  int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | (directory ? O_DIRECTORY : 0));
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

// Rows not marked deleted, or an Error when the table cannot be read.
platform::Result<uint64_t> live_rows(const fs::path& dir, const std::string& table) {
  auto t = Table::open(dir, table, xbase::Share::Exclusive);
  if (!t.ok()) return t.error();
  uint64_t n = 0;
  for (t->go_top(); !t->eof(); t->skip()) ++n;
  (void)t->close();
  return n;
}

Status drop_helpers(const fs::path& dir, const std::string& table) {
  if (auto st = Table::remove(dir, new_name(table)); !st.ok()) return st;
  if (Table::exists(dir, structure_name(table)) || file_of(dir, structure_name(table), ".fpt"))
    step("drop-structure");
  return Table::remove(dir, structure_name(table));
}

// The backup is no longer needed: index and memo first, the .dbf (which marks the backup
// as present) last.
Status drop_backup(const fs::path& dir, const std::string& table) {
  const std::string bak = backup_name(table);
  for (std::string_view ext : {".cdx", ".fpt", ".dbf"}) {
    if (!file_of(dir, bak, ext)) continue;
    if (auto st = remove_all_cases(dir, bak + std::string(ext)); !st.ok()) return st;
    step("drop-backup");
  }
  return {};
}

// A second name for a file: a hard link, or a copy where the file system has none.
// The target is replaced.
Status link_file(const fs::path& dir, const std::string& from, const std::string& to, std::string_view ext) {
  auto src = file_of(dir, from, ext);
  if (!src) return {};
  const std::string target = to + std::string(ext);
  if (auto st = remove_all_cases(dir, target); !st.ok()) return st;
  std::error_code ec;
  fs::create_hard_link(*src, dir / target, ec);
  if (ec) {
    ec.clear();
    const fs::path part = dir / (target + ".part");
    fs::copy_file(*src, part, fs::copy_options::overwrite_existing, ec);
    if (!ec) {
      sync_path(part);
      fs::rename(part, dir / target, ec);
    }
    if (ec) {
      fs::remove(part, ec);
      return platform::fail("Impossibile copiare il file " + src->filename().string() + " in " + target);
    }
  }
  return {};
}

// The table's .dbf is gone and the backup is whole: the backup's files get the table's
// names again as second names (memo and index first, the .dbf last), then the backup's
// names go. The backup stays whole until the table is, so an interruption leaves a
// situation to redo.
Status restore_backup(const fs::path& dir, const std::string& table) {
  const std::string bak = backup_name(table);
  for (std::string_view ext : {".fpt", ".cdx"}) {
    if (file_of(dir, bak, ext)) {
      if (auto st = link_file(dir, bak, table, ext); !st.ok()) return st;
    } else if (file_of(dir, table, ext)) {
      // The old table had no such file: what is there belongs to the new table.
      if (auto st = remove_all_cases(dir, table + std::string(ext)); !st.ok()) return st;
    } else {
      continue;
    }
    step("restore-file");
  }
  if (auto st = link_file(dir, bak, table, ".dbf"); !st.ok()) return st;
  sync_path(dir, true);
  step("restore-table");
  return drop_backup(dir, table);
}

struct Outcome {
  bool ok = true;
  QString why;  // set when !ok
};

std::string number_text(double v, int decimals) {
  const double scale = std::pow(10.0, decimals);
  double r = std::round(v * scale) / scale;
  if (r == 0) r = 0;  // no "-0.00"
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, r);
  return buf;
}

// Builds <table>new from the old table with the fields of the structure table, row by
// row. The old table is only read.
Outcome build_new_table(const fs::path& dir, const Layout& lay, Table& old) {
  const std::string str = structure_name(lay.name);
  const std::string fresh = new_name(lay.name);

  // The structure table: the old field list, then the listed widths and decimals, then
  // the listed fields the table lacks.
  {
    const xbase::Structure str_fields{{"FIELD_NAME", 'C', 10, 0},
                                      {"FIELD_TYPE", 'C', 1, 0},
                                      {"FIELD_LEN", 'N', 5, 0},
                                      {"FIELD_DEC", 'N', 3, 0}};
    auto s = Table::create(dir, str, str_fields);
    if (!s.ok()) return {false, q(s.message())};
    for (const auto& f : old.structure()) {
      auto st = s->append({{"FIELD_NAME", f.name},
                           {"FIELD_TYPE", std::string(1, f.type)},
                           {"FIELD_LEN", double(f.width)},
                           {"FIELD_DEC", double(f.decimals)}});
      if (!st.ok()) return {false, q(st.message())};
    }
    for (const auto& want : lay.fields) {
      bool found = false;
      for (s->go_top(); !s->eof(); s->skip()) {
        std::string name = s->text("FIELD_NAME");
        while (!name.empty() && name.back() == ' ') name.pop_back();
        if (!same_name(name, want.name)) continue;
        auto st = s->replace({{"FIELD_LEN", double(want.width)}, {"FIELD_DEC", double(want.decimals)}});
        if (!st.ok()) return {false, q(st.message())};
        found = true;
        break;
      }
      if (found) continue;
      auto st = s->append({{"FIELD_NAME", want.name},
                           {"FIELD_TYPE", std::string(1, want.type)},
                           {"FIELD_LEN", double(want.width)},
                           {"FIELD_DEC", double(want.decimals)}});
      if (!st.ok()) return {false, q(st.message())};
    }
    if (auto st = s->close(); !st.ok()) return {false, q(st.message())};
  }
  step("structure");

  xbase::Structure fields;
  {
    auto s = Table::open(dir, str, xbase::Share::Exclusive);
    if (!s.ok()) return {false, q(s.message())};
    for (s->go_top(); !s->eof(); s->skip()) {
      std::string name = s->text("FIELD_NAME");
      while (!name.empty() && name.back() == ' ') name.pop_back();
      const std::string type = s->text("FIELD_TYPE");
      fields.push_back({upper(name), type.empty() ? 'C' : type[0], int(s->number("FIELD_LEN")),
                        int(s->number("FIELD_DEC"))});
    }
  }

  auto fresh_table = Table::create(dir, fresh, fields);
  if (!fresh_table.ok()) return {false, q(fresh_table.message())};
  Table& nt = *fresh_table;

  // Which old field feeds each new one; fields added here stay blank.
  struct Copy {
    std::string name;
    xbase::Field target;
    bool memo;
  };
  std::vector<Copy> copies;
  for (const auto& f : fields)
    if (old.has_field(f.name)) copies.push_back({f.name, f, f.type == 'M'});

  old.set_order("").ok();
  // The rows go in as operations of some thousands, each written and synced once: the
  // new table counts only once it is complete, so nothing is gained by syncing each row.
  constexpr int kRowsPerOperation = 10000;
  int in_operation = 0;
  nt.begin();
  for (old.go_top(); !old.eof(); old.skip()) {
    xbase::Assignments row;
    row.reserve(copies.size());
    for (const auto& c : copies) {
      if (c.memo) {
        auto text = old.read_memo(c.name);
        if (!text.ok())
          return {false, QStringLiteral("il campo memo %1 della riga %2 non si legge (%3)")
                             .arg(q(c.name))
                             .arg(old.recno())
                             .arg(q(text.message()))};
        row.emplace_back(c.name, std::move(*text));
        continue;
      }
      const bool numeric = c.target.type == 'N' || c.target.type == 'F';
      // A blank number stays blank rather than becoming 0.
      if (numeric && old.text(c.name).find_first_not_of(' ') == std::string::npos) continue;
      xbase::Value v = old.value(c.name);
      if (numeric) {
        if (const double* d = std::get_if<double>(&v)) {
          const std::string shown = number_text(*d, c.target.decimals);
          if (static_cast<int>(shown.size()) > c.target.width)
            return {false, QStringLiteral("nella riga %1 il valore %2 del campo %3 non entra nella nuova ampiezza "
                                          "(N %4.%5)")
                               .arg(old.recno())
                               .arg(q(old.text(c.name)).trimmed())
                               .arg(q(c.name))
                               .arg(c.target.width)
                               .arg(c.target.decimals)};
        }
      }
      row.emplace_back(c.name, std::move(v));
    }
    if (auto st = nt.append(row); !st.ok())
      return {false, QStringLiteral("riga %1: %2").arg(old.recno()).arg(q(st.message()))};
    if (++in_operation == kRowsPerOperation) {
      if (auto st = nt.commit(); !st.ok()) return {false, q(st.message())};
      nt.begin();
      in_operation = 0;
    }
    step("row");
  }
  if (auto st = nt.close(); !st.ok()) return {false, q(st.message())};
  if (auto p = file_of(dir, fresh, ".dbf")) sync_path(*p);
  if (auto p = file_of(dir, fresh, ".fpt")) sync_path(*p);
  step("filled");
  return {};
}

// Swaps the complete <table>new in. At every moment one complete table holds the rows:
//  1. the backup gets the old files as second names (.dbf last), the table stays whole;
//  2. the table's .dbf goes (the backup is whole), its index and memo make way for the
//     new memo, and the new .dbf takes the table's name last: from then on the table is
//     the new one, whole;
//  3. the backup goes (.dbf last).
// A table's .dbf is thus never beside a memo file of another generation.
Status swap_in(const fs::path& dir, const std::string& table) {
  const std::string bak = backup_name(table);
  const std::string fresh = new_name(table);
  for (std::string_view ext : {".cdx", ".fpt", ".dbf"}) {
    if (!file_of(dir, table, ext)) continue;
    if (auto st = link_file(dir, table, bak, ext); !st.ok()) return st;
    step("backup");
  }
  sync_path(dir, true);
  for (std::string_view ext : {".dbf", ".cdx", ".fpt"}) {
    if (!file_of(dir, table, ext)) continue;
    if (auto st = remove_all_cases(dir, table + std::string(ext)); !st.ok()) return st;
    step("retire-old");
  }
  for (std::string_view ext : {".fpt", ".dbf"}) {
    if (!file_of(dir, fresh, ext)) continue;
    if (auto st = move_file(dir, fresh, table, ext); !st.ok()) return st;
    step("install-new");
  }
  sync_path(dir, true);
  return drop_backup(dir, table);
}

// The rebuild of an out-of-date table. On failure the old table is as it was (the swap
// is undone by recover_upgrade when it failed half-way) and the message says why.
Outcome rebuild(const fs::path& dir, const Layout& lay) {
  if (auto st = drop_helpers(dir, lay.name); !st.ok()) return {false, q(st.message())};
  Outcome built;
  {
    auto old = Table::open(dir, lay.name, xbase::Share::Exclusive);
    if (!old.ok()) return {false, q(old.message())};
    built = build_new_table(dir, lay, *old);
  }
  if (!built.ok) {
    (void)drop_helpers(dir, lay.name);
    return built;
  }
  if (auto st = swap_in(dir, lay.name); !st.ok()) {
    (void)recover_upgrade(dir, lay);
    return {false, q(st.message())};
  }
  (void)drop_helpers(dir, lay.name);
  return {};
}

}  // namespace

std::string backup_name(std::string_view table) { return std::string(table) + "bak"; }
std::string structure_name(std::string_view table) { return std::string(table) + "str"; }
std::string new_name(std::string_view table) { return std::string(table) + "new"; }

bool layout_current(const xbase::Structure& structure, const Layout& layout) {
  for (const auto& want : layout.fields) {
    const xbase::Field* have = nullptr;
    for (const auto& f : structure)
      if (same_name(f.name, want.name)) {
        have = &f;
        break;
      }
    if (!have) return false;
    if (want.type == 'M' && !layout.memo_width_checked) continue;
    if (have->width != want.width) return false;
  }
  return true;
}

Status recover_upgrade(const fs::path& dir, const Layout& lay) {
  const std::string& table = lay.name;
  const std::string bak = backup_name(table);
  const bool table_there = file_of(dir, table, ".dbf").has_value();
  const bool backup_there = file_of(dir, bak, ".dbf").has_value();

  if (!backup_there) {
    // A backup without its .dbf was being made or dropped: the table is whole either way
    // and the backup's memo or index are second names or leftovers.
    if (table_there) {
      if (auto st = drop_backup(dir, table); !st.ok()) return st;
    }
    return drop_helpers(dir, table);
  }

  if (!table_there) {
    if (auto st = restore_backup(dir, table); !st.ok()) return st;
    return drop_helpers(dir, table);
  }

  // Both present: the table is the new one when it holds every row of the backup.
  auto in_table = live_rows(dir, table);
  auto in_backup = live_rows(dir, bak);
  if (in_table.ok() && (!in_backup.ok() || *in_table >= *in_backup)) {
    if (auto st = drop_backup(dir, table); !st.ok()) return st;
    return drop_helpers(dir, table);
  }
  if (!in_table.ok() && !in_backup.ok())
    return platform::fail("né la tabella né la sua copia " + bak + " si possono leggere (" + in_table.message() +
                          "; " + in_backup.message() + ")");
  // The table is damaged or short of rows: the backup takes its place.
  if (auto st = Table::remove(dir, table); !st.ok()) return st;
  step("drop-partial");
  if (auto st = restore_backup(dir, table); !st.ok()) return st;
  return drop_helpers(dir, table);
}

CheckOutcome corr_ver_table(const fs::path& dir, const Layout& lay) {
  const QString label = lay.file_label();
  if (auto st = recover_upgrade(dir, lay); !st.ok()) {
    warn(QStringLiteral("Ripristino del file %1 non eseguito: %2").arg(label, q(st.message())));
    return CheckOutcome::Failed;
  }

  if (!Table::exists(dir, lay.name)) {
    auto created = Table::create(dir, lay.name, lay.fields);
    Status st = created.ok() ? Status() : Status(created.error());
    if (st.ok() && lay.name == "config") st = ensure_config_records(*created);
    if (st.ok()) st = created->close();
    if (!st.ok()) {
      warn(QStringLiteral("Creazione del file %1 non eseguita: %2").arg(label, q(st.message())));
      return CheckOutcome::Failed;
    }
    return CheckOutcome::Created;
  }

  bool current = false;
  bool reindex = false;  // no index file of its own any more: the tags are made again
  {
    auto t = open_for_tags(dir, lay.name, default_share(), reindex);
    if (!t.ok()) {
      warn(QStringLiteral("Il file %1 non si può aprire: %2").arg(label, q(t.message())));
      return CheckOutcome::Failed;
    }
    current = layout_current(t->structure(), lay);
    // A table whose header marks an index file it no longer has (set aside as damaged by
    // a start whose rebuild then failed, or deleted) gets its tags back now.
    if (t->index_lost()) reindex = true;
    if (current && lay.name == "config" && t->record_count() < 2) {
      if (auto st = ensure_config_records(*t); !st.ok()) {
        warn(QStringLiteral("Il file %1 non si può completare: %2").arg(label, q(st.message())));
        return CheckOutcome::Failed;
      }
    }
  }
  if (current) return reindex ? CheckOutcome::Reindexed : CheckOutcome::Current;

  Outcome done = rebuild(dir, lay);
  if (!done.ok) {
    warn(QStringLiteral("Aggiornamento file %1 non eseguito: %2. La tabella resta com'era.").arg(label, done.why));
    return CheckOutcome::Failed;
  }
  if (lay.name == "config") {
    auto t = Table::open(dir, lay.name, default_share());
    Status st = t.ok() ? ensure_config_records(*t) : Status(t.error());
    if (!st.ok()) {
      warn(QStringLiteral("Il file %1 non si può completare: %2").arg(label, q(st.message())));
      return CheckOutcome::Failed;
    }
  }
  ui::message(lay.upgraded_message);
  return CheckOutcome::Rebuilt;
}

CheckOutcome corr_ver_docma(const fs::path& dir) { return corr_ver_table(dir, layout("docma")); }
CheckOutcome corr_ver_config(const fs::path& dir) { return corr_ver_table(dir, layout("config")); }
CheckOutcome corr_ver_labse(const fs::path& dir) { return corr_ver_table(dir, layout("labse")); }
CheckOutcome corr_ver_lavor(const fs::path& dir) { return corr_ver_table(dir, layout("lavor")); }
CheckOutcome corr_ver_lotti(const fs::path& dir) { return corr_ver_table(dir, layout("lotti")); }
CheckOutcome corr_ver_macel(const fs::path& dir) { return corr_ver_table(dir, layout("macel")); }
CheckOutcome corr_ver_ris(const fs::path& dir) { return corr_ver_table(dir, layout("ris")); }
CheckOutcome corr_ver_interm(const fs::path& dir) { return corr_ver_table(dir, layout("interm")); }

CheckReport corr_ver_new(DataFolder& folder, const Progress& progress) {
  folder.close_all();
  const fs::path& dir = folder.dir();
  CheckReport report;
  QStringList problems;

  // Work tables an interrupted run left behind.
  for (std::string_view work : {kDocmaWeb, kLottiR, kLavorR}) {
    if (auto st = Table::remove(dir, work); !st.ok()) {
      warn(QStringLiteral("Il file %1.dbf non si può cancellare: %2").arg(q(std::string(work)), q(st.message())));
      problems << QStringLiteral("%1.dbf").arg(q(std::string(work)));
    }
  }

  // tmpdir: any entry of that name, in any letter case, will do.
  {
    bool present = false;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
      if (same_name(entry.path().filename().string(), "tmpdir")) {
        present = true;
        break;
      }
    if (!present) {
      fs::create_directory(dir / "tmpdir", ec);
      if (ec) {
        warn(QStringLiteral("La cartella tmpdir non si può creare: %1").arg(q(ec.message())));
        problems << QStringLiteral("tmpdir");
      }
    }
  }

  std::set<std::string> skip;
  for (const Layout& lay : layouts()) {
    switch (corr_ver_table(dir, lay)) {
      case CheckOutcome::Current: break;
      case CheckOutcome::Created:
      case CheckOutcome::Rebuilt:
      case CheckOutcome::Reindexed: report.flag_agg = true; break;
      case CheckOutcome::Failed:
        report.failed << lay.file_label();
        problems << lay.file_label();
        skip.insert(lay.name);
        break;
    }
  }

  if (report.flag_agg) {
    if (auto st = util_1_b(folder, 1, progress, skip); !st.ok()) problems << q(st.message());
  }
  if (!problems.isEmpty())
    report.status = platform::fail("Controllo degli archivi non riuscito per: " +
                                   problems.join(QStringLiteral(", ")).toStdString());
  return report;
}

}  // namespace store
