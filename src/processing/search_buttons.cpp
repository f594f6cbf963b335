/*
 * Runs a search button by way of a one-row table held in memory. search_button_named turns the
 * button's name into a SearchButton, build_lavor_web either fills the row or gives the refusals to
 * show, and run_search_button does the talking to user, service and output. The output is checked
 * first, then the mark is sent, and the output is made once the mark is accepted. The layout, the
 * print job and the output call all draw on that single row, so a field missing from the variant's
 * structure cannot reach them.
 */
#include "processing/search_buttons.h"

#include "common/helpers.h"
#include "documents/docma_web.h"
#include "documents/reports.h"
#include "platform/clock.h"
#include "platform/report/print.h"
#include "platform/ui/prompt.h"
#include "processing/sending.h"
#include "store/config.h"

namespace processing {

namespace {

using common::q;
using xbase::Field;
using xbase::Value;

Value text(const QString& s) { return Value(s.toStdString()); }
QString field(const xbase::Table& t, const char* name) { return q(t.text(name)); }
bool set(const QString& s) { return !s.trimmed().isEmpty(); }

// Shorthands for the column lists below: C is text, N a number without decimals, D a date in its
// fixed width of 8.
Field C(const char* n, int w) { return Field{n, 'C', w, 0}; }
Field N(const char* n, int w) { return Field{n, 'N', w, 0}; }
Field D(const char* n) { return Field{n, 'D', 8, 0}; }

const QString kStampa = QStringLiteral("STAMPA");
const QString kCertificazione = QStringLiteral("Certificazione");

ui::Prompt box(const char* text, ui::Icon icon, const QString& title) {
  // The texts are read as UTF-8 because several hold accented letters, such as "già".
  return {QString::fromUtf8(text), icon, title, ui::Buttons::Ok};
}


// Fields up to nas_data, shared by every variant.
xbase::Structure head() {
  return {C("cons_r1", 27), C("cons_r2", 27), C("cons_r3", 27), C("cons_r4", 27), C("ente_r1", 27),
          C("ente_r2", 27), C("lotto_n", 10), C("doc_nume", 10), C("doc_tipo", 1), C("doc_matr", 14),
          D("doc_data"),    C("sog_razz", 50), C("sog_sess", 10), D("nas_data")};
}
xbase::Structure tail() {
  // des_part and des_peso set limits that build_lavor_web has to respect: the cut is shortened to
  // 20 characters and a weight above 999 is refused, since three digits cannot hold it. Widening a
  // column here means changing the matching limit there.
  return {C("des_part", 20), C("des_prov", 2), C("des_codi", 5), C("des_ragi", 50), N("des_peso", 3),
          C("doc_tani", 1),  C("doc_seur", 1), C("doc_ingr", 1), N("doc_peso", 4)};
}
void add(xbase::Structure& s, const xbase::Structure& more) { s.insert(s.end(), more.begin(), more.end()); }

}  // namespace

// An unknown name gives an empty result instead of a default button, so the caller has to decide
// what to do with it.
std::optional<SearchButton> search_button_named(const QString& name) {
  if (name == QLatin1String("stampa")) return SearchButton::Stampa;
  if (name == QLatin1String("ean128")) return SearchButton::Ean128;
  if (name == QLatin1String("pdf417")) return SearchButton::Pdf417;
  if (name == QLatin1String("file_esselunga")) return SearchButton::FileEsselunga;
  if (name == QLatin1String("chip_macelleria")) return SearchButton::ChipMacelleria;
  if (name == QLatin1String("chip_laboratorio")) return SearchButton::ChipLaboratorio;
  return std::nullopt;
}

// Both the fields and their order depend on the button. Stampa and Ean128 share the short form and
// differ in the width of pro_ragic, 27 against 15, and in the extra columns of Stampa. The others
// share the long form, where the two chip variants put mat_indi in different places.
xbase::Structure lavor_web_structure(SearchButton b) {
  xbase::Structure s = head();
  if (b == SearchButton::Stampa || b == SearchButton::Ean128) {
    if (b == SearchButton::Stampa)
      add(s, {C("pro_ragic", 27), C("pro_ragi", 27)});
    else
      add(s, {C("pro_ragic", 15)});
    add(s, {C("pro_indic", 27), C("nas_ragi", 50), C("con_nome", 50), D("mat_data"), C("mat_ragi", 50),
            C("mat_bcee", 10), C("mat_nume", 10)});
    if (b == SearchButton::Stampa)
      add(s, {C("int_prov", 2), C("int_codi", 5), C("lab_intp", 2), C("lab_intc", 5)});
    add(s, {C("lab_ragi", 50), C("lab_bcee", 10), C("lab_resp", 27)});
    add(s, tail());
    return s;
  }
  add(s, {C("pro_ragic", 15), C("pro_indic", 27), C("nas_ragi", 50), C("con_nome", 50), C("mat_prov", 2),
          C("mat_codi", 5), C("pro_prov", 2), C("pro_codi", 5), C("pro_ragi", 50), C("pro_cap", 5),
          D("mat_data"), C("mat_ragi", 50)});
  // The laboratory's card has mat_indi before mat_bcee, the butcher's card after mat_nume and
  // followed by the laboratory's codes. Merging the two conditions would change the column order
  // of one of them.
  if (b == SearchButton::ChipLaboratorio) add(s, {C("mat_indi", 50)});
  add(s, {C("mat_bcee", 10), C("mat_nume", 10)});
  if (b == SearchButton::ChipMacelleria) add(s, {C("mat_indi", 50), C("lab_prov", 2), C("lab_codi", 5)});
  add(s, {C("lab_ragi", 50), C("lab_bcee", 10), C("lab_resp", 27)});
  add(s, tail());
  return s;
}

// Returns either a table with one row or the refusals, and shows nothing itself, so the caller
// decides how to present them. It moves lot and lavor_r to the given rows and leaves them there;
// no field of theirs is changed. The service is not involved yet, so each refusal here leaves the
// processing unmarked.
LavorWeb build_lavor_web(Work& w, SearchButton b, xbase::Table& lot, uint32_t lot_row,
                         xbase::Table& lavor_r, uint32_t recno) {
  LavorWeb out;
  // Moves out away, so its result has to be returned at once; using out after a call would read an
  // emptied object.
  auto refuse = [&out](ui::Prompt p) {
    out.refusals.push_back(std::move(p));
    return std::move(out);
  };
  if (!lot.go_to(lot_row) || !lavor_r.go_to(recno))
    return refuse(box("Selezionare una lavorazione", ui::Icon::Exclamation, kStampa));
  const bool emission = b != SearchButton::Stampa;
  const QString stampa = field(lavor_r, "stampa").trimmed();
  // The print looks at stampa alone and the emissions at chip and decla, so one kind of output
  // does not block the other. A declassed row has to get through here for Stampa, since it may be
  // due the traceability document.
  if (!emission && (stampa == QLatin1String("1") || stampa == QLatin1String("3")))
    return refuse(box("Lavorazione già stampata!", ui::Icon::None, kStampa));
  if (emission && set(field(lavor_r, "chip")))
    return refuse(box("Documento già emesso!", ui::Icon::None, kCertificazione));
  if (emission && lavor_r.number("decla") == 1)
    return refuse(box("Documento non necessario, merce declassata!", ui::Icon::None, kCertificazione));

  // The destination, first that applies.
  const common::Registers r = w.registers();
  const RowDestination d = read_destination(lavor_r);
  const bool coded = d.target == Target::Intermediary || d.target == Target::Laboratory ||
                     d.target == Target::Butcher || d.target == Target::Restaurant;
  QString name;
  // Settled before the coded branch, because the other coded targets must not receive a butcher's
  // card. A butcher's name and code are taken here as they are for the other buttons.
  if (b == SearchButton::ChipMacelleria) {
    if (d.target != Target::Butcher)
      return refuse(box("Chip non necessaria!", ui::Icon::None, QStringLiteral("Creazione Chip")));
    name = destination_name(r, d);
    out.code = d.code();
  } else if (coded) {
    name = destination_name(r, d);
    out.code = d.code();
    // Kind 1 is the certificate and kind 2 the accompanying document. Emissions leave the number
    // unset on this path, and run_search_button reads it for Stampa alone.
    if (b == SearchButton::Stampa)
      out.tipo_stampa = d.target == Target::Butcher || d.target == Target::Restaurant ? 1 : 2;
  } else if (is_certificate_text(d.text)) {
    name = d.text;
    out.tipo_stampa = 1;
  } else if (b == SearchButton::Stampa && lavor_r.number("decla") != 0) {
    name = d.text;
    out.tipo_stampa = 3;
  } else if (b == SearchButton::ChipLaboratorio) {
    name = d.text;  // any text, or none
  } else if (b == SearchButton::Stampa) {
    return refuse(box("Stampa non necessaria!", ui::Icon::Stop, QStringLiteral("Stampa lavorazioni!")));
  } else {
    return refuse(box("Documento non necessario!", ui::Icon::Stop,
                      QStringLiteral("Emissioni Documenti di certificazione")));
  }

  // The processing's laboratory in the register.
  const QString labp = field(lavor_r, "lab_prov"), labc = field(lavor_r, "lab_codi");
  QString lab_ragi, lab_bcee;
  // The seek leaves the register on the record found, and the two reads rely on that. Only the
  // laboratory's card requires a match; for the other buttons a missing laboratory leaves its name
  // and stamp blank in the row.
  if (common::seek_code(r.labse, common::Register::Labse, labp, labc)) {
    lab_ragi = common::trim_right(field(*r.labse, "lab_ragi"));
    lab_bcee = field(*r.labse, "lab_bcee");
  } else if (b == SearchButton::ChipLaboratorio) {
    return refuse(box("Laboratorio non trovato!", ui::Icon::None, QStringLiteral("Emissione chip card!")));
  }

  // The breed text of this row alone: the retailer platform's crossbreeds of type "1".
  QString sog_razz = field(lot, "sog_razz");
  // The change is made in the local copy, so the lot keeps its text. For example "Incrocio:
  // Limousine" becomes "Tipo Genetico: incrocio Limousine". Asking for coded keeps out
  // destinations known by text alone.
  if ((b == SearchButton::Stampa || b == SearchButton::FileEsselunga) && coded &&
      d.code() == QLatin1String("8956786") && field(lot, "doc_tipo").trimmed() == QLatin1String("1") &&
      sog_razz.contains(QLatin1String("Incrocio")))
    sog_razz.replace(QStringLiteral("Incrocio:"), QStringLiteral("Tipo Genetico: incrocio"));

  QStringList lines;
  QString riga09;
  // With no open configuration table the heading lines and riga09 stay empty, and the row is still
  // built with those fields blank.
  if (xbase::Table* config = w.tables.config; config && config->is_open()) {
    lines = store::config_header_lines(*config, 1);
    riga09 = store::config_line(*config, 1, 9);
  }
  const double peso = lavor_r.number("peso_cer");
  // Tested before the table exists, because des_peso has room for three digits: 999 passes and
  // 1200 is refused with the weight in the message. This limit holds for the emissions as well as
  // for the print.
  if (peso > 999) {
    return refuse({QStringLiteral("La lavorazione pesa %1 kg: il documento ne riporta al massimo 999")
                       .arg(peso, 0, 'f', 0),
                   ui::Icon::Stop, kStampa, ui::Buttons::Ok});
  }
  xbase::Table web = xbase::Table::in_memory("lavor_web", lavor_web_structure(b));
  // Collects the fields of every variant in one list; the erase_if below cuts it down to the
  // columns this button's table has. A new field therefore needs an entry here and a column in
  // lavor_web_structure, and without the column it is dropped in silence.
  xbase::Assignments a;
  const char* heads[] = {"cons_r1", "cons_r2", "cons_r3", "cons_r4", "ente_r1", "ente_r2"};
  // Stops at whichever ends first, the six names or the lines read. With four lines the cons_r
  // fields are filled and both ente_r fields stay blank.
  for (int i = 0; i < 6 && i < lines.size(); ++i) a.push_back({heads[i], text(lines[i])});
  auto from_lot = [&](const char* f) { a.push_back({f, text(field(lot, f))}); };
  // Taken from the processing and not from the lot row, which is why lotto_n is missing from the
  // list of fields copied from the lot.
  a.push_back({"lotto_n", text(field(lavor_r, "lotto_ing"))});
  for (const char* f : {"doc_nume", "doc_tipo", "doc_matr", "sog_sess", "pro_ragic", "pro_indic", "pro_prov",
                        "pro_codi", "pro_cap", "nas_ragi", "con_nome", "mat_prov", "mat_codi", "mat_ragi",
                        "mat_bcee", "mat_nume", "mat_indi", "doc_tani", "doc_seur", "doc_ingr"})
    from_lot(f);
  // The day the row is built, not a date stored with the lot or the processing.
  a.push_back({"doc_data", today_date()});
  a.push_back({"sog_razz", text(sog_razz)});
  a.push_back({"nas_data", lot.date("nas_data")});
  a.push_back({"mat_data", lot.date("mat_data")});
  a.push_back({"doc_peso", lot.number("doc_peso")});
  // For Stampa the 27-character pro_ragi column repeats pro_ragic; the long form has a
  // 50-character column and takes the lot's own pro_ragi.
  a.push_back({"pro_ragi", text(field(lot, b == SearchButton::Stampa ? "pro_ragic" : "pro_ragi"))});
  a.push_back({"int_prov", text(field(lavor_r, "int_prov"))});
  a.push_back({"int_codi", text(field(lavor_r, "int_codi"))});
  // The laboratory's codes are offered under two pairs of names, because Stampa calls them
  // lab_intp and lab_intc and the butcher's card lab_prov and lab_codi. The filter below leaves
  // each variant the names it has.
  a.push_back({"lab_intp", text(labp)});
  a.push_back({"lab_intc", text(labc)});
  a.push_back({"lab_prov", text(labp)});
  a.push_back({"lab_codi", text(labc)});
  a.push_back({"lab_ragi", text(lab_ragi)});
  a.push_back({"lab_bcee", text(lab_bcee)});
  a.push_back({"lab_resp", text(b == SearchButton::Stampa ? w.chi_nome : riga09)});
  a.push_back({"des_part", text(field(lavor_r, "taglio").left(20))});
  // des_prov and des_codi exist in every variant, so the filter would not remove them; this test
  // is what keeps them blank outside Pdf417. There too they are blank for a destination known by
  // its text.
  if (b == SearchButton::Pdf417) {
    a.push_back({"des_prov", text(coded ? d.prov : QString())});
    a.push_back({"des_codi", text(coded ? d.codi : QString())});
  }
  a.push_back({"des_ragi", text(name)});
  a.push_back({"des_peso", peso});
  // Has to run before append. For instance mat_indi stays for the two cards alone, and int_prov
  // for Stampa alone.
  std::erase_if(a, [&web](const auto& kv) { return !web.has_field(kv.first); });
  if (auto st = web.append(a); !st)
    return refuse({QStringLiteral("Lavorazione non preparata: ") + q(st.message()), ui::Icon::Stop, kStampa,
                   ui::Buttons::Ok});
  // Puts the table on its single row before it is handed over, so the caller can read fields
  // without moving first.
  web.go_top();
  out.table.emplace(std::move(web));
  return out;
}

// Draws the whole document in one detail band, so one row of data gives one full page. Positions
// are in millimetres from the band's corner, and each field name has to exist in the Stampa
// variant of the work table.
report::Layout tracciabilita_layout() {
  using report::Band;
  using report::DrawContext;
  report::Layout l;
  l.name = QStringLiteral("documento_di_tracciabilita");
  const double w = 190;
  Band& b = l.detail;
  b.height_mm = 270;
  report::Font title;
  title.point_size = 14;
  title.bold = true;
  report::Font plain;
  report::Font small;
  small.point_size = 9;
  // The four heading lines start at 4, 10, 16 and 22 and end at 28, just above the frame that
  // begins at 30.
  for (int i = 0; i < 4; ++i)
    b.field(QRectF(0, 4 + i * 6, w, 6), QStringLiteral("cons_r%1").arg(i + 1), plain, Qt::AlignHCenter);
  b.text(QRectF(0, 32, w, 10), QStringLiteral("DOCUMENTO DI TRACCIABILITA'"), title, Qt::AlignHCenter);
  b.text(QRectF(0, 42, w, 7), QStringLiteral("MERCE DECLASSATA"), plain, Qt::AlignHCenter);
  struct Line {
    const char* caption;
    const char* field;
  };
  const Line lines[] = {{"Certificato VARN n.", "doc_nume"}, {"Tipo", "doc_tipo"},
                        {"Lotto", "lotto_n"},                {"Bovino (matricola)", "doc_matr"},
                        {"Razza / tipo genetico", "sog_razz"}, {"Sesso", "sog_sess"},
                        {"Data di nascita", "nas_data"},     {"Allevamento", "pro_ragi"},
                        {"Macello", "mat_ragi"},             {"Bollo CE macello", "mat_bcee"},
                        {"Data di macellazione", "mat_data"}, {"Numero di mattazione", "mat_nume"},
                        {"Laboratorio", "lab_ragi"},          {"Bollo CE laboratorio", "lab_bcee"},
                        {"Taglio", "des_part"},              {"Peso (kg)", "des_peso"},
                        {"Declassamento", "des_ragi"},        {"Responsabile", "lab_resp"}};
  // From here everything is placed by y. The 18 lines take 8 mm each, so y ends at 200; the ente_r
  // lines follow at 206 and 212, the signature line at 240 and the foot of the frame at 244. The
  // band is 270 high, which leaves room for three more lines before the frame would pass its end.
  double y = 56;
  for (const Line& line : lines) {
    b.text(QRectF(0, y, 60, 7), QString::fromUtf8(line.caption), small);
    b.field(QRectF(62, y, w - 62, 7), QLatin1String(line.field), plain);
    y += 8;
  }
  for (int i = 0; i < 2; ++i)
    b.field(QRectF(0, y + 6 + i * 6, w, 6), QStringLiteral("ente_r%1").arg(i + 1), small, Qt::AlignHCenter);
  b.text(QRectF(w - 70, y + 24, 70, 6), QStringLiteral("Firma"), small, Qt::AlignHCenter);
  // The frame below is given as a height and not as a bottom edge: y + 44 less its top of 30, that
  // is 214 when y is 200.
  b.line(QPointF(w - 70, y + 40), QPointF(w, y + 40), 0.3);
  b.frame(QRectF(0, 30, w, y + 44 - 30), 0.5);
  return l;
}

// Returns nothing: the user learns the outcome from the messages. Up to the mark each exit leaves
// the service untold, and after it each failure message has to say that the service already holds
// the processing.
void run_search_button(SearchLogic& s, OutputRunner* outputs, SearchButton b, uint32_t recno) {
  Work& w = s.work();
  uint32_t lot_row = s.lavor_r_row();
  if (recno == 0 || !s.lavor_r() || lot_row == 0) {
    // The list no longer stands for lavor_r (a new search rebuilt the lots): nothing is
    // marked until the user picks the processing again.
    if (recno != 0 && s.lotto()) (void)s.lot_click(*s.lotto());
    ui::message(QStringLiteral("Selezionare una lavorazione"), ui::Icon::Exclamation, kStampa);
    return;
  }
  xbase::Table& lavor_r = *s.lavor_r();
  // web owns the row that is used until the end of the function, so it has to outlive the
  // reference taken from it below.
  LavorWeb web = build_lavor_web(w, b, *s.lotti_r(), lot_row, lavor_r, recno);
  for (const ui::Prompt& p : web.refusals) ui::ask(p);
  if (!web.table) return;
  xbase::Table& row = *web.table;
  const QString doc_tipo = field(row, "doc_tipo").trimmed();

  // What the output needs is checked before the service is told anything.
  std::optional<report::Layout> layout;
  // The kind given here is a placeholder that the switch replaces for each emission. Weight and
  // part come from the work row, where the part has already been cut to 20 characters.
  OutputCall call{OutputKind::Pdf417, report::row_of(row), field(row, "des_part"),
                  static_cast<int>(row.number("des_peso")), web.code};
  if (b == SearchButton::Stampa) {
    // The type is compared before a layout is chosen, so a certificate for another type is neither
    // probed nor marked. Kinds 2 and 3 do not depend on the type.
    if (web.tipo_stampa == 1 && doc_tipo != QLatin1String("1")) {
      ui::message(QStringLiteral("Il certificato si stampa solo per i documenti di tipo 1: "
                                 "nessuna stampa necessaria"),
                  ui::Icon::Stop, QStringLiteral("Stampa lavorazioni!"));
      return;
    }
    if (web.tipo_stampa == 1) layout = documents::varn_layout({});
    if (web.tipo_stampa == 2) layout = documents::accompagnamento_layout({});
    if (web.tipo_stampa == 3) layout = tracciabilita_layout();
    // Tries the same layout and row that will be printed later, with an empty caption. It has to
    // come before the mark: a print found impossible at this point costs nothing, while after the
    // mark the service would hold a print that never came out.
    report::PrintJob probe{&*layout, {report::row_of(row)}, report::PrintWay::PreviewToDefault, {}};
    if (const report::PrintResult can = w.printer->can_print(probe); !can.printed()) {
      ui::message(QStringLiteral("Stampa non possibile: ") + can.message, ui::Icon::Stop, kStampa);
      return;
    }
  } else {
    switch (b) {
      case SearchButton::Ean128: call.kind = OutputKind::Ean128; break;
      case SearchButton::Pdf417: call.kind = OutputKind::Pdf417; break;
      case SearchButton::FileEsselunga: call.kind = OutputKind::Csv; break;
      case SearchButton::ChipMacelleria:
        call.kind = OutputKind::Chip;
        call.peso = static_cast<int>(lavor_r.number("peso_cer"));
        break;
      case SearchButton::ChipLaboratorio:
        call.kind = OutputKind::ChipLab;
        // The laboratory's card goes out without a part and is addressed to the laboratory of the
        // processing, so the destination's code set above is replaced.
        call.parte.clear();
        call.peso = static_cast<int>(lavor_r.number("peso_cer"));
        call.code = field(lavor_r, "lab_prov") + field(lavor_r, "lab_codi");
        break;
      case SearchButton::Stampa: break;
    }
    // Tested for the emissions alone, since Stampa prints through the work's printer and runs
    // without an output runner.
    if (!outputs) {
      ui::message(QStringLiteral("Emissione non disponibile"), ui::Icon::Stop, kCertificazione);
      return;
    }
    // The same call object is checked here and produced after the mark, so nothing may change it
    // in between.
    if (auto st = outputs->check(call); !st) {
      ui::message(q(st.message()), ui::Icon::Stop, kCertificazione);
      return;
    }
  }

  // The point of no return: before it a failure leaves the processing as it was, and after an
  // acceptance the output is owed. The kind is empty for Stampa, and for the emissions it is
  // derived from call.kind, which the switch must therefore have set.
  const Mark mark = registra_lavorazioni_ricerca(w, lavor_r, recno, b == SearchButton::Stampa,
                                                 b == SearchButton::Stampa ? QString() : mark_of(call.kind));
  if (mark == Mark::Refused) {
    if (b == SearchButton::ChipMacelleria)
      ui::message(QStringLiteral("Impossibile creare ora si sono verificati dei problemi"), ui::Icon::None,
                  QStringLiteral("CHIP"));
    else
      ui::message(QStringLiteral("Impossibile stampare ora si sono verificati dei problemi"), ui::Icon::None,
                  kStampa);
    return;
  }
  // The remaining outcomes give no acceptance, so the output is not made and no message is added
  // here.
  if (mark != Mark::Accepted) return;

  if (b == SearchButton::Stampa) {
    // The job points into layout, which is declared at function level so that it is still alive
    // when print runs.
    report::PrintJob job{&*layout, {report::row_of(row)}, report::PrintWay::PreviewToDefault,
                         web.tipo_stampa == 1   ? QStringLiteral("Certificato")
                         : web.tipo_stampa == 2 ? QStringLiteral("Documento di accompagnamento")
                                                : QStringLiteral("Documento di tracciabilità")};
    // can_print passed earlier, but the print can still fail. The mark is not taken back here, so
    // the message tells the user that the service counts the processing as printed, and adds the
    // printer's reason when there is one.
    const report::PrintResult r = w.printer->print(job);
    if (!r.printed())
      ui::message(QStringLiteral("Il servizio registra la lavorazione come stampata, ma la stampa non è "
                                 "avvenuta") +
                      (r.message.isEmpty() ? QString() : QStringLiteral(": ") + r.message),
                  ui::Icon::Exclamation, kStampa);
    return;
  }
  const platform::Status done = outputs->produce(call);
  // This button reports success as well as failure, and returns so that the general message below
  // is not shown on top. The number is trimmed and padded to ten places, so "12345" appears after
  // five blanks.
  if (b == SearchButton::FileEsselunga) {
    // The caller's own words, in the message dialog.
    if (done)
      ui::message(QStringLiteral("Scrittura file Completata"));
    else
      ui::message(QStringLiteral("Problemi nel documento ") + field(row, "doc_nume").trimmed().rightJustified(10) +
                  QStringLiteral("\n") + q(done.message()));
    return;
  }
  // The other emissions are silent on success; a message appears here only when the output failed
  // after the mark.
  if (!done)
    ui::message(QStringLiteral("Il servizio registra la lavorazione come emessa, ma l'emissione non è "
                               "riuscita: ") +
                    q(done.message()),
                ui::Icon::Exclamation, kCertificazione);
}

}  // namespace processing
