/*
 * Turns the data of one recipient group into a fixed-width scale record and adds it to the shop's
 * exchange file. The fields are checked and joined without the lot counter, so a caller can learn
 * that the input is unusable before a number is used up. Taking the counter stores it at once, so
 * a failure after that leaves the number spent. Nothing is shared in memory; only the counter
 * table and the exchange file carry anything between calls.
 */
#include "emission/back_office.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <algorithm>
#include <optional>

#include "common/helpers.h"
#include "emission/exchange_text.h"
#include "emission/weights.h"
#include "platform/xbase/table.h"

namespace emission {

namespace {

// Fields 3, 4 and 12 of the record, in that order.
struct TypeTexts {
  QString first, second, control;
};

// Types "3" and "4" share their texts, and only they look at mac_escl. A type without texts gives
// nullopt, which the caller turns into its error.
std::optional<TypeTexts> texts_of(const QString& doc_tipo, const QString& mac_escl) {
  const QString t = doc_tipo.trimmed();
  const QString vespi = QStringLiteral("Org.Controllo 7T-MRO - Vespi ZV");
  if (t == QLatin1String("1"))
    return TypeTexts{QStringLiteral("CONSORZIO ALLEVATORI UNITI ARMENTI"),
                     QStringLiteral("GENUINI DELLE VALLI ORSANESI"), vespi};
  if (t == QLatin1String("2"))
    return TypeTexts{QStringLiteral("I.G.P."), QStringLiteral("GIOVENCO AMBRATO ENTROTERRA MELVANO"), vespi};
  if (t == QLatin1String("3") || t == QLatin1String("4"))
    return TypeTexts{mac_escl.trimmed() == QLatin1String("S") ? QStringLiteral("PEDRUN - CONSORZIO DI TUTELA")
                                                              : QStringLiteral("CONSORZIO DI TUTELA"),
                     QStringLiteral("DELLA RAZZA TORMELLESE"),
                     QStringLiteral("Org.Controllo FEMU - Tolvena LUVERA")};
  if (t == QLatin1String("6"))
    return TypeTexts{QStringLiteral("ASSOCIAZIONE ALLEVATORI VALLIGIANI"),
                     QStringLiteral("GUNTERA - VIA DEI MULINI 7 SARVENA"), vespi};
  return std::nullopt;
}

const char* const kCounterTable = "AVERY_BERKEL";

}  // namespace

platform::Result<QString> back_office_fields(const BackOfficeInput& in) {
  const QString breed = in.sog_razz.trimmed();
  if (breed.isEmpty()) return platform::fail("Razza soggetto non valida");
  const QString sex = sex_word(in.sog_sess);
  if (sex.isEmpty()) return platform::fail("Sesso soggetto non valido");
  const std::optional<TypeTexts> texts = texts_of(in.doc_tipo, in.mac_escl);
  if (!texts) return platform::fail("Tipo certificato errato");
  // 99999999 g is the largest weight that fits the eight digits of field 13.
  if (in.grams < 0 || in.grams > 99999999) return platform::fail("Peso del gruppo non ammesso");

  QStringList f;
  auto centred = [&f](const QString& value) {
    f << common::str_lun(35, back_office_field(value), QStringLiteral("CENTER"));
  };
  const QString number = in.doc_nume.trimmed();
  // "12345" becomes " 12345", and "1234567" is cut to "123456".
  f << (number.size() > 6 ? number.left(6) : number.rightJustified(6, QLatin1Char(' ')));
  centred(texts->first);
  centred(texts->second);
  // The trim works on the joined text, so blanks between number and part stay. The fixed words and
  // the 14 of the tag take 26 characters, which leaves 9 for number and part within the 35.
  centred(QStringLiteral("Doc.") + (in.doc_nume + in.parte).trimmed() + QStringLiteral(" Bovino:") +
          common::str_lun(14, in.doc_matr, QStringLiteral("LEFT")));
  centred(breed + QStringLiteral(" - ") + sex);
  centred(QStringLiteral("Nato In: ITALIA il ") + date_text(in.nas_data, "dd-mm-yy"));
  centred(QStringLiteral("Allevato da :") + common::str_lun(15, in.pro_ragic, QStringLiteral("LEFT")));
  centred(in.pro_indic);
  const QString slaughtered = QStringLiteral("Macellato:") + date_text(in.mat_data, "dd-mm-yy");
  // The cutting wording takes 10 + 8 + 11 = 29 characters, so six of the stamp fill the 35
  // exactly.
  centred(in.sezionamento ? slaughtered + QStringLiteral(" In Italia ") + in.slaughter_bcee.left(6)
                          : slaughtered + QLatin1Char(' ') + in.slaughter_ragic);
  centred(in.sezionamento ? QStringLiteral("Sezionato in Italia ") + in.lab_bcee : in.slaughter_indic);
  centred(texts->control);
  f << zero_filled(in.grams, 8);
  // A slaughter on 20 January 2024 gives "090224".
  f << date_text(in.mat_data.isValid() ? in.mat_data.addDays(20) : QDate(), "ddmmyy");
  f << QStringLiteral("0");
  // With field 1 the record has 373 characters of values, 30 bars and 14 commas: 417.
  return QLatin1Char('|') + f.join(QStringLiteral("|,|")) + QLatin1Char('|');
}

QByteArray back_office_line(int counter, const QString& fields) {
  return exchange_bytes(QLatin1Char('|') + zero_filled(counter, 2) + QStringLiteral("|,") + fields) + "\r\n";
}

platform::Result<std::filesystem::path> back_office_path(const std::filesystem::path& tmpdir,
                                                         const QString& shop_code) {
  const QString code = letters_and_digits(shop_code);
  if (code.isEmpty()) return platform::fail("Codice del punto vendita non valido");
  return tmpdir / (QStringLiteral("BERKEL_") + code + QStringLiteral(".txt")).toStdString();
}

platform::Result<int> next_lot_counter(const std::filesystem::path& dir, const QString& mac_prov,
                                       const QString& mac_codi) {
  using xbase::Table;
  // Exclusive, so that no other user can read the same number between the read and the store
  // below.
  auto table = Table::exists(dir, kCounterTable)
                   ? Table::open(dir, kCounterTable, xbase::Share::Exclusive)
                   : Table::create(dir, kCounterTable,
                                   {{"mac_prov", 'C', 2, 0}, {"mac_codi", 'C', 5, 0}, {"num_lotto", 'N', 2, 0}});
  if (!table) return table.error();
  // Brought to the column widths 2 and 5, because the match below is exact and a new row stores
  // these same strings.
  const std::string prov = common::str_lun(2, mac_prov, QStringLiteral("LEFT")).toStdString();
  const std::string codi = common::str_lun(5, mac_codi, QStringLiteral("LEFT")).toStdString();
  for (table->go_top(); !table->eof(); table->skip()) {
    if (table->text("mac_prov") == prov && table->text("mac_codi") == codi) {
      const int stored = static_cast<int>(table->number("num_lotto"));
      // 98 gives 99, 99 gives 1, and a stored zero or negative number also gives 1.
      const int next = stored >= 99 ? 1 : std::max(stored, 0) + 1;
      if (platform::Status st = table->replace("num_lotto", static_cast<double>(next)); !st) return st.error();
      // Closed by hand so that a failed close is returned as an error and the number is not handed
      // out.
      if (platform::Status st = table->close(); !st) return st.error();
      return next;
    }
  }
  // num_lotto holds the last number handed out, so a new shop stores 1 and its next call gives 2.
  if (platform::Status st = table->append({{"mac_prov", prov}, {"mac_codi", codi}, {"num_lotto", 1.0}}); !st)
    return st.error();
  if (platform::Status st = table->close(); !st) return st.error();
  return 1;
}

platform::Status append_back_office(const std::filesystem::path& path, const QByteArray& line,
                                    bool empty_first) {
  const QString name = QString::fromStdString(path.string());
  const auto failure = [&name] {
    return platform::fail(("Errore in fase di creazione/apertura file " + name).toStdString());
  };
  QByteArray content;
  QFile old(name);
  if (!empty_first && old.exists()) {
    if (!old.open(QIODevice::ReadOnly)) return failure();
    content = old.readAll();
    // readAll cannot report a failure itself; without this check a partial read would replace the
    // file and lose earlier records.
    if (old.error() != QFileDevice::NoError) return failure();
    old.close();
  }
  content += line;
  QSaveFile file(name);
  if (!file.open(QIODevice::WriteOnly)) return failure();
  // A short write must not reach commit, the step that puts the new content in place of the old
  // file.
  if (file.write(content) != content.size()) {
    file.cancelWriting();
    return failure();
  }
  if (!file.commit()) return failure();
  return platform::Status::success();
}

}  // namespace emission
