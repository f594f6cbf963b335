/*
 * Turns the processings of a lot into document rows, tells the service about them, and prints the
 * certificates and accompanying documents that follow. A batch runs through stampa_lavoraz: it
 * sends the new processings, has fill_processing_row write a docma_web row for those it will
 * document, and passes these rows to print_processing_row. A certificate is marked through
 * mark_and_send before it is printed, while an accompanying document goes straight to
 * accompagna_row. The functions share the Work and also the current record of the tables they are
 * given, which many of them read or move, so a caller must position a table before the call and
 * not count on its position afterwards.
 */
#include "processing/sending.h"

#include "common/helpers.h"
#include "documents/docma_web.h"
#include "documents/recorded_print.h"
#include "documents/reports.h"
#include "platform/report/row.h"
#include "platform/ui/prompt.h"
#include "processing/core.h"
#include "service/operations.h"
#include "store/config.h"

namespace processing {

namespace {

using common::q;
using xbase::Value;

Value text(const QString& s) { return Value(s.toStdString()); }
QString field(const xbase::Table& t, const char* name) { return q(t.text(name)); }
// Spaces count as empty. Callers pass two codes joined together, so a pair counts as set as soon
// as either half has a visible character.
bool set(const QString& s) { return !s.trimmed().isEmpty(); }

const QString kTitleStampa = QStringLiteral("STAMPA LAVORAZIONI");

// Keeps only the assignments whose field `web` has (layout B has no mat_indi).
xbase::Assignments fitting(const xbase::Table& web, xbase::Assignments a) {
  std::erase_if(a, [&web](const auto& kv) { return !web.has_field(kv.first); });
  return a;
}

// The first answer row's ok, "" when the answer has no row.
QString first_ok(xbase::Table& answer) {
  answer.go_top();
  return answer.eof() ? QString() : field(answer, "ok").trimmed();
}

// The breed text of a processing row: for the retailer platform "8956786" on a document
// of type "1", every "Incrocio:" of a crossbreed becomes `wording`.
QString breed_of(const QString& sog_razz, const QString& dest, const QString& doc_tipo,
                 const QString& wording) {
  // The test looks for the word without its colon but the replacement needs the colon, so a text
  // with only the bare word keeps its wording and is still cut to 50. Each replacement by "Tipo
  // genetico: incrocio" puts 23 characters in place of 9: a 40-character text with one match grows
  // to 54 and loses its last 4.
  if (dest != QLatin1String("8956786") || doc_tipo.trimmed() != QLatin1String("1") ||
      !sog_razz.contains(QLatin1String("Incrocio")))
    return sog_razz;
  QString s = sog_razz;
  return s.replace(QStringLiteral("Incrocio:"), wording).left(50);
}

}  // namespace

Work work_of(documents::Context& ctx, report::PrintRunner* printer, const QString& dove_indic) {
  Work w;
  w.dir = ctx.dir;
  w.tables = ctx.tables;
  w.service = ctx.service;
  w.printer = printer;
  // registra_lavorazioni_ricerca sends this value to the service; registra_lavorazioni sends the
  // cod_uten its caller read from the row instead.
  w.tipo_utente = 1;
  w.chi_pro = ctx.login.chi_pro;
  w.chi_codi = ctx.login.chi_codi;
  w.chi_nome = ctx.login.chi_nome;
  w.dove_ragi = ctx.login.dove_ragi;
  w.dove_bcee = ctx.login.dove_bcee;
  // Comes from the caller, unlike its neighbours, which are taken from the login. It ends up in
  // mat_indi, which fitting drops for a table without that field.
  w.dove_indic = dove_indic;
  return w;
}

LotDocument lot_document_of(const documents::FormState& f, const xbase::Table* anima_dati) {
  LotDocument d;
  d.doc_nume = service::right10(f.doc_nume);
  d.doc_tipo = f.tipo_documento;
  d.doc_matr = f.doc_matr;
  d.doc_data = f.doc_data;
  d.mat_data = f.mat_data;
  d.mat_nume = f.mat_nume;
  d.con_prov = f.con_prov;
  d.con_codi = f.con_codi;
  d.mat_prov = f.mat_prov;
  d.mat_codi = f.mat_codi;
  d.doc_seur = f.doc_seur;
  d.doc_ingr = f.doc_ingr;
  d.doc_tani = f.doc_tani;
  d.doc_peso = f.doc_peso;
  // The form has one pair of holder codes for both kinds. It goes into the pair that matches the
  // kind and the other pair stays empty, which is how fill_processing_row later knows which
  // register to search for lab_resp. For a holder of another kind both pairs stay empty.
  if (f.holder == documents::HolderKind::Laboratorio) {
    d.lab_intp = f.int_prov;
    d.lab_intc = f.int_codi;
  } else if (f.holder == documents::HolderKind::Intermediario) {
    d.int_prov = f.int_prov;
    d.int_codi = f.int_codi;
  }
  d.holder_name = f.int_ragi;
  if (anima_dati) {
    d.pro_prov = field(*anima_dati, "pro_prov");
    d.pro_codi = field(*anima_dati, "pro_codi");
  }
  return d;
}

QStringList header_of(Work& w, const QString& doc_tipo) {
  xbase::Table* config = w.tables.config;
  // Without an open config the list is empty. The loops that copy the header stop at its size, so
  // the header fields are then simply not assigned.
  if (!config || !config->is_open()) return {};
  return store::config_header_lines(*config, doc_tipo.trimmed() == QLatin1String("1") ? 1 : 2);
}

platform::Status fill_processing_row(Work& w, xbase::Table& web, xbase::Table& lavor,
                                     const RowSource& src, const QString& breed_wording) {
  // The values are gathered in one list and written by a single replace at the end, so a refusal
  // on the way leaves the row as it was. src.doc is dereferenced unchecked and must be set.
  const LotDocument& d = *src.doc;
  const common::Registers r = w.registers();
  auto lv = [&lavor](const char* n) { return field(lavor, n); };
  xbase::Assignments a;
  if (!src.own_fields_only) {
    a = {{"doc_nume", text(d.doc_nume)}, {"doc_tipo", text(d.doc_tipo)},
         {"doc_data", d.doc_data},       {"doc_matr", text(d.doc_matr)},
         {"mat_nume", text(d.mat_nume)}, {"mat_data", d.mat_data},
         {"con_prov", text(d.con_prov)}, {"con_codi", text(d.con_codi)},
         {"mat_prov", text(d.mat_prov)}, {"mat_codi", text(d.mat_codi)},
         {"doc_seur", text(d.doc_seur)}, {"doc_ingr", text(d.doc_ingr)},
         {"doc_tani", text(d.doc_tani)}, {"doc_peso", double(d.doc_peso)},
         {"lab_intp", text(d.lab_intp)}, {"lab_intc", text(d.lab_intc)},
         {"int_prov", text(d.int_prov)}, {"int_codi", text(d.int_codi)},
         {"pro_prov", text(d.pro_prov)}, {"pro_codi", text(d.pro_codi)},
         {"con_nome", text(w.chi_nome)}, {"mat_ragi", text(w.dove_ragi)},
         {"mat_bcee", text(w.dove_bcee)}, {"mat_indi", text(w.dove_indic)}};
  }
  // Starts from the breed already in the row, which matters for a copy of the lot row: there
  // anima_dati is not consulted and this is the only source.
  QString sog_razz = q(web.text("sog_razz"));
  if (src.anima_dati && !src.own_fields_only) {
    for (const char* f : {"pro_ragi", "pro_ragic", "pro_sigl", "pro_indic", "sog_sess", "nas_prov",
                          "nas_codi", "nas_ragi", "nas_sigl"})
      a.push_back({f, text(field(*src.anima_dati, f))});
    a.push_back({"nas_data", src.anima_dati->date("nas_data")});
    sog_razz = field(*src.anima_dati, "sog_razz");
  }
  const char* lines[] = {"cons_r1", "cons_r2", "cons_r3", "cons_r4", "ente_r1", "ente_r2"};
  for (int i = 0; i < 6 && i < src.header.size(); ++i) a.push_back({lines[i], text(src.header[i])});

  // The processing's laboratory, with the stamp of the register row the look-up found.
  const QString labp = lv("lab_prov"), labc = lv("lab_codi");
  QString lab_ragi, lab_bcee;
  // One filled half is enough for a look-up, and both halves are then written as they stand. With
  // no code at all, the four laboratory fields are still assigned, as blanks, so that a copied lot
  // row does not keep the laboratory it came with.
  if (set(labp + labc)) {
    lab_ragi = common::retlab(r, labp, labc);
    if (common::seek_code(r.labse, common::Register::Labse, labp, labc))
      lab_bcee = field(*r.labse, "lab_bcee");
  }
  a.push_back({"lab_prov", text(set(labp + labc) ? labp : QString())});
  a.push_back({"lab_codi", text(set(labp + labc) ? labc : QString())});
  a.push_back({"lab_ragi", text(lab_ragi)});
  a.push_back({"lab_bcee", text(lab_bcee)});
  a.push_back({"lotto_n", text(lv("lotto_ing"))});
  a.push_back({"des_part", text(lv("taglio").left(20))});
  const double peso = lavor.number("peso_cer");
  // Exactly 999 passes. A weight of 1200.5 is refused and shown as 1200, since the message drops
  // the decimals.
  if (peso > 999)
    return platform::fail("la lavorazione " + lv("lotto_out").trimmed().toStdString() + " pesa " +
                          std::to_string(static_cast<long>(peso)) +
                          " kg: il documento ne riporta al massimo 999");
  a.push_back({"des_peso", peso});
  a.push_back({"stampa", text(lv("stampa"))});
  a.push_back({"chip", text(lv("chip").left(1))});
  a.push_back({"decla", lavor.number("decla")});
  // Any intermediary code on the processing gives 3, otherwise 2. print_processing_row reads the
  // number back from the row and passes it on with the mark.
  const bool by_int = set(lv("int_prov") + lv("int_codi"));
  a.push_back({"cod_uten", by_int ? 3.0 : 2.0});
  if (!src.own_fields_only) {
    // Taken from the holder of the lot, not from the processing's laboratory. The intermediary
    // pair is tried first; with neither pair set the field is blank.
    QString resp;
    if (set(d.int_prov + d.int_codi))
      resp = common::retint(r, d.int_prov, d.int_codi);
    else if (set(d.lab_intp + d.lab_intc))
      resp = common::retlab(r, d.lab_intp, d.lab_intc);
    a.push_back({"lab_resp", text(resp.left(20))});
  }

  const RowDestination dest = read_destination(lavor);
  // These four targets are named through the registers by their code. For any other target the
  // name is the free text of the processing and both codes are blanked, so no earlier destination
  // survives in a copied row.
  const bool coded = dest.target == Target::Intermediary || dest.target == Target::Laboratory ||
                     dest.target == Target::Butcher || dest.target == Target::Restaurant;
  a.push_back({"des_ragi", text(coded ? destination_name(r, dest) : dest.text)});
  a.push_back({"des_prov", text(coded ? dest.prov : QString())});
  a.push_back({"des_codi", text(coded ? dest.codi : QString())});
  // This letter decides what print_processing_row does with the row.
  a.push_back({"des_tipo", text(des_tipo(dest))});
  // A destination without a code passes an empty one, which can never match the retailer platform,
  // so its breed text stays untouched.
  a.push_back({"sog_razz", text(breed_of(sog_razz, coded ? dest.code() : QString(), d.doc_tipo,
                                         breed_wording))});
  if (!src.own_fields_only)
    for (const char* f : {"tra_prov", "tra_codi", "des_resa", "des_chip", "data_ins", "data_mod",
                          "utente", "validi"})
      a.push_back({f, std::string(f) == "des_resa" ? Value(0.0) : text(QString())});
  return web.replace(fitting(web, std::move(a)));
}

platform::Result<xbase::Table> carica_lavorazioni(Work& w, xbase::Table& lavor,
                                                  const LotDocument& doc,
                                                  const xbase::Table* anima_dati) {
  xbase::Table web = xbase::Table::in_memory(
      "docma_web", documents::docma_web_structure(documents::Layout::C));
  // The header is read once for the whole table. src only points to doc and anima_dati, which must
  // outlive the loop.
  const RowSource src{&doc, anima_dati, header_of(w, doc.doc_tipo)};
  (void)lavor.set_order("");
  // The order was cleared just before, so the rows are made in record order and row n belongs to
  // record n. stampa_lavoraz relies on this when it uses one number for both.
  for (lavor.go_top(); !lavor.eof(); lavor.skip()) {
    // The blank row must exist first, because fill_processing_row writes into the current row. The
    // first failure gives up the whole table: a single processing over the weight limit means that
    // no row is returned.
    if (auto st = web.append_blank(); !st) return st.error();
    if (auto st = fill_processing_row(w, web, lavor, src, QStringLiteral("Tipo genetico: incrocio"));
        !st)
      return st.error();
  }
  (void)web.create_tag("dest", "des_prov+des_codi");
  (void)web.set_order("");
  // The new tag is deselected before this, so the table is left on the last row appended and not
  // on the one with the highest destination code.
  web.go_bottom();
  return web;
}

namespace {

// Writes the mark, sends the table with `send`, takes the mark back when refused.
template <class Send>
Mark mark_and_send(Work& w, xbase::Table& table, uint32_t recno, bool stampa, const QString& chip,
                   Send send) {
  if (!w.service || w.service->abandoned()) return Mark::Ended;
  // Record numbers start at 1, and 0 stands for no selection. Both this and a number past the end
  // stop before anything is written or sent.
  if (recno == 0 || recno > table.record_count() || !table.go_to(recno)) return Mark::Ended;
  // Both fields are remembered even when only one is about to change, so that restore can put the
  // record back exactly.
  const std::string old_stampa = table.text("stampa"), old_chip = table.text("chip");
  xbase::Assignments mark;
  if (stampa) mark.push_back({"stampa", std::string("1")});
  if (set(chip)) mark.push_back({"chip", text(chip)});
  // The mark has to be in the table before send runs, since the table itself is what is sent.
  if (auto st = table.replace(mark); !st) {
    ui::message(QStringLiteral("Lavorazione non segnata: ") + q(st.message()), ui::Icon::Stop,
                kTitleStampa);
    return Mark::Ended;
  }
  // Goes back to the record by number, because sending the table may have moved its current
  // record.
  auto restore = [&] {
    if (table.go_to(recno)) (void)table.replace({{"stampa", old_stampa}, {"chip", old_chip}});
  };
  service::Answer answer = send();
  if (!answer) {
    // The service may already hold the mark, so it is kept. Every other failure counts as not
    // recorded: the mark is undone and the result is Ended.
    if (answer.failure().outcome_unknown) return Mark::Unknown;
    restore();
    return Mark::Ended;
  }
  // Only the first answer row counts. An answer without rows yields an empty text, which is
  // treated as a refusal, and the mark is undone.
  if (first_ok(answer.value()) == QLatin1String("1")) return Mark::Accepted;
  restore();
  return Mark::Refused;
}

}  // namespace

Mark registra_lavorazioni(Work& w, xbase::Table& lavor, uint32_t recno, bool stampa,
                          const QString& chip, int cod_uten) {
  // The lambda uses w.service unchecked; it may do so because mark_and_send tests the pointer
  // before it calls send.
  return mark_and_send(w, lavor, recno, stampa, chip, [&] {
    return service::registra_lavorazioni_riga(w.service->shared(), lavor, recno, cod_uten);
  });
}

Mark registra_lavorazioni_ricerca(Work& w, xbase::Table& lavor_r, uint32_t recno, bool stampa,
                                  const QString& chip) {
  return mark_and_send(w, lavor_r, recno, stampa, chip, [&] {
    return service::registra_lavorazioni_riga_testo(w.service->shared(), lavor_r, recno,
                                                    w.tipo_utente);
  });
}

platform::Status accompagna_row(Work& w, const xbase::Table& web, const QString& holder_name) {
  // Trimmed because the number is also the start of the lot name: "   123" gives "123VARN", with
  // no gap in front.
  const QString number = field(web, "doc_nume").trimmed();
  const QString doc_tipo = field(web, "doc_tipo");
  xbase::Table accomp = xbase::Table::in_memory("accomp", documents::accomp_structure());
  QStringList header = header_of(w, doc_tipo);
  xbase::Assignments a;
  const char* lines[] = {"cons_r1", "cons_r2", "cons_r3", "cons_r4", "ente_r1", "ente_r2"};
  for (int i = 0; i < 6 && i < header.size(); ++i) a.push_back({lines[i], text(header[i])});
  const QString des_ragi = field(web, "des_ragi");
  a.push_back({"doc_tipo", text(doc_tipo)});
  a.push_back({"doc_nume", text(number)});
  a.push_back({"lotto_n", text(number + QStringLiteral("VARN"))});
  a.push_back({"des_peso", web.number("des_peso")});
  a.push_back({"lab_bcee", text(field(web, "lab_bcee"))});
  a.push_back({"lab_ragi", text(field(web, "lab_ragi"))});
  // A destination without a name would leave the recipient empty, so the holder of the lot stands
  // in.
  a.push_back({"des_ragi", text(set(des_ragi) ? des_ragi : holder_name)});
  a.push_back({"lab_resp", text(QString())});
  for (const char* f : {"doc_matr", "mat_nume", "mat_ragi", "mat_bcee", "sog_razz", "sog_sess",
                        "pro_ragi", "pro_indic"})
    a.push_back({f, text(field(web, f))});
  a.push_back({"mat_data", web.date("mat_data")});
  a.push_back({"nas_data", web.date("nas_data")});
  if (auto st = accomp.append(a); !st) return st;
  accomp.go_top();
  const report::Layout layout = documents::accompagnamento_layout(header);
  // The job keeps a pointer to the layout, so the layout must live until print has returned.
  report::PrintJob job{&layout, {report::row_of(accomp)}, report::PrintWay::PreviewToDefault,
                       QStringLiteral("Documento di accompagnamento")};
  const report::PrintResult r = w.printer->print(job);
  // Closing the preview without printing is the user's choice and counts as success, so
  // print_processing_row shows no error for it.
  if (r.printed() || r.outcome == report::PrintOutcome::Cancelled) return {};
  return platform::fail(r.message.toStdString());
}

void print_processing_row(Work& w, xbase::Table& web, xbase::Table& lavor, uint32_t recno,
                          bool check_printed, const QString& holder_name) {
  const QString kind = field(web, "des_tipo");
  if (kind == QLatin1String("a")) {
    if (auto st = accompagna_row(w, web, holder_name); !st)
      ui::message(QStringLiteral("Documento di accompagnamento non stampato: ") + q(st.message()),
                  ui::Icon::Stop, kTitleStampa);
    return;
  }
  // Rows that need no document, and certificates of a document type other than "1", end here
  // without a message.
  if (kind != QLatin1String("c") || field(web, "doc_tipo").trimmed() != QLatin1String("1")) return;
  const QString stampa = field(web, "stampa").trimmed();
  // Stored documents are printed with this check on. For processings just registered,
  // stampa_lavoraz switches it off.
  if (check_printed && (stampa == QLatin1String("1") || stampa == QLatin1String("3"))) {
    ui::message(QStringLiteral("Documento già stampato!"), ui::Icon::Stop, kTitleStampa);
    return;
  }
  const report::Layout layout = documents::varn_layout(header_of(w, field(web, "doc_tipo")));
  const report::PrintJob job{&layout, {report::row_of(web)}, report::PrintWay::PreviewToDefault,
                             QStringLiteral("Certificato")};
  // recno is the record in lavor, which need not equal the row number in web. If the record cannot
  // be reached, the lot is empty and the PDF is called "stampa_lavorazione_.pdf".
  const QString lotto_out = lavor.go_to(recno) ? field(lavor, "lotto_out") : QString();
  const int cod_uten = static_cast<int>(web.number("cod_uten"));
  // A certificate that cannot print is not marked: the service would hold it as printed.
  (void)documents::print_recorded(
      job, w.dir, processing_print_file(lotto_out), {QStringLiteral("Il certificato"), kTitleStampa},
      [&]() -> documents::RecordAnswer {
        // Runs when print_recorded asks for the record. On acceptance the flag is also set in web,
        // so that the row agrees with lavor and a later checked print of it is refused.
        switch (registra_lavorazioni(w, lavor, recno, true, QString(), cod_uten)) {
          case Mark::Accepted:
            (void)web.replace("stampa", std::string("1"));
            return {documents::RecordAnswer::Print, job};
          case Mark::Refused:
            ui::message(QStringLiteral("Errore nella stampa"), ui::Icon::Stop, kTitleStampa);
            return {documents::RecordAnswer::NothingToPrint, {}};
          // No message here: mark_and_send has itself reported a failed write, and an unknown
          // outcome leaves the flag in lavor.
          case Mark::Unknown:
          case Mark::Ended: break;
        }
        return {documents::RecordAnswer::Abandoned, {}};
      },
      w.printer);
}

QString processing_print_file(const QString& lotto_out) {
  // Everything except ASCII letters and digits becomes an underscore, accented letters included:
  // "12/A-3" gives "stampa_lavorazione_12_A_3.pdf". Different lots can therefore share a name, for
  // example "12/3" and "12-3".
  QString safe;
  for (const QChar ch : lotto_out.trimmed())
    safe += (ch.isLetterOrNumber() && ch.unicode() < 128) ? ch : QLatin1Char('_');
  return QStringLiteral("stampa_lavorazione_") + safe + QStringLiteral(".pdf");
}

std::vector<SentLine> stampa_lavoraz(Work& w, int operaz, xbase::Table& lavor,
                                     const LotDocument& doc, const xbase::Table* anima_dati,
                                     xbase::Table* save_web, const ListedLines& listed) {
  std::vector<SentLine> lines;
  // Called with no lines yet, which empties the list before sending starts.
  if (listed) listed(lines);
  (void)lavor.set_order("");
  const qint64 holder_kind = service::lavor_holder_kind(lavor);
  uint32_t sent = 0;
  // Counted with the same walk that later pairs the records with the answers, so that both see the
  // same rows.
  for (lavor.go_top(); !lavor.eof(); lavor.skip()) ++sent;
  if (sent == 0) {
    ui::message(QStringLiteral("Non è stata effettuata nessuna lavorazione!"), ui::Icon::Stop,
                QStringLiteral("Attenzione"));
    return lines;
  }
  if (!w.service || w.service->abandoned()) return lines;
  auto answer = service::registra_lavorazioni_nuove(w.service->shared(), lavor, holder_kind);
  if (!answer) return lines;  // the launcher's message has been shown
  xbase::Table& esito = answer.value();
  std::vector<bool> accepted;
  for (esito.go_top(); !esito.eof(); esito.skip())
    accepted.push_back(field(esito, "ok").trimmed() == QLatin1String("1"));
  // The length is compared too, because three processings sent and two answers of "1" would
  // otherwise pass as complete success.
  const bool all_ok = accepted.size() == sent &&
                      std::all_of(accepted.begin(), accepted.end(), [](bool b) { return b; });
  auto problems = [] { ui::message(QString::fromUtf8(kProblems)); };

  if (operaz == 2) {
    // For a stored document it is all or nothing: one refusal, or an answer of another length, and
    // no document is printed.
    if (!all_ok) {
      problems();
      return lines;
    }
    auto web = carica_lavorazioni(w, lavor, doc, anima_dati);
    if (!web) {
      ui::message(QStringLiteral("Documenti delle lavorazioni non preparati: ") + q(web.message()),
                  ui::Icon::Stop, kTitleStampa);
      return lines;
    }
    // n is both the row in web and the record in lavor, which holds because carica_lavorazioni
    // makes one row per record in record order.
    for (uint32_t n = 1; n <= web->record_count(); ++n) {
      if (!web->go_to(n)) break;
      print_processing_row(w, *web, lavor, n, true, doc.holder_name);
    }
    return lines;
  }

  // A new document: each accepted processing becomes a copy of the save's lot row with the
  // processing's own fields. The answer is paired with lavor by position, so one of
  // another length cannot be paired at all.
  if (accepted.size() != sent || !save_web) {
    problems();
    return lines;
  }
  xbase::Table rows = xbase::Table::in_memory("docma_web", save_web->structure());
  // The processing rows made, each with its processing in lavor: what is listed and what
  // "STAMPARE ORA I DOCUMENTI?" prints over, the one as the other.
  struct Made {
    uint32_t row, recno;
  };
  std::vector<Made> made;
  // The lot row is the last one of the save. Its values are copied once here and then appended for
  // each accepted processing.
  save_web->go_bottom();
  xbase::Assignments lot_row;
  for (const xbase::Field& f : save_web->structure()) lot_row.push_back({f.name, save_web->value(f.name)});
  // Neither header nor anima_dati is given, since the copied lot row already holds those fields.
  const RowSource src{&doc, nullptr, {}, true};
  uint32_t n = 0;
  for (lavor.go_top(); !lavor.eof(); lavor.skip()) {
    // The index advances before a refused processing is skipped, which keeps answers and records
    // in step. With answers 1, 0, 1 the first and third records become rows 1 and 2, so made holds
    // {1, 1} and {2, 3}.
    const bool ok = accepted[n++];
    if (!ok) continue;
    platform::Status st = rows.append(lot_row);
    if (st) st = fill_processing_row(w, rows, lavor, src, QStringLiteral("Tipo Genetico: incrocio"));
    if (!st) {
      ui::message(QStringLiteral("Documento della lavorazione non preparato: ") + q(st.message()),
                  ui::Icon::Stop, kTitleStampa);
      // A row that was appended but could not be filled stays in rows without an entry in made.
      // This is why the later loops follow made and do not walk the table.
      continue;
    }
    made.push_back({rows.recno(), lavor.recno()});
  }
  if (made.empty()) {
    problems();
    return lines;
  }
  ui::message(all_ok ? QStringLiteral("Lavorazioni registrate con successo!") : QString::fromUtf8(kProblems));
  for (const Made& m : made)
    if (rows.go_to(m.row))
      lines.push_back({q(rows.text("des_peso")).trimmed(), q(rows.text("des_part")).trimmed(),
                       q(rows.text("des_ragi")).trimmed()});
  // The accepted lines are shown before the question, so they remain listed even when the user
  // declines to print.
  if (listed) listed(lines);
  if (!ui::yes_no(QStringLiteral("STAMPARE ORA I DOCUMENTI?"),
                  QStringLiteral("Documenti di Macellazione")))
    return lines;
  for (const Made& m : made) {
    // Tested for each document, as the launcher's work may end while earlier ones are being
    // printed.
    if (w.service && w.service->abandoned()) break;
    if (!rows.go_to(m.row)) break;
    if (field(rows, "des_tipo") == QLatin1String("n")) {
      ui::message(QStringLiteral("Stampa non necessaria!"), ui::Icon::Information,
                  QStringLiteral("Stampa documenti"));
      continue;
    }
    // Passes m.recno and not m.row: after a refused processing the two differ, and the row number
    // would mark the wrong record.
    print_processing_row(w, rows, lavor, m.recno, false, doc.holder_name);
  }
  return lines;
}

}  // namespace processing
