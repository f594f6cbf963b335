/*
 * Builds the data the certification tests run on: an in-memory animal table with one row,
 * slaughter documents and butcher shops. SetUp extends the base fixture and ties e_ to ctx_ and to
 * the animal table, so it has to run before a document is added. add_document writes the same
 * document to the local docma table and to the simulated service, points e_ at it and empties the
 * call log. The reading methods then show which titles and Registra calls an output left behind.
 */
#include "emission_fixture.h"

#include "common/helpers.h"
#include "store/keys.h"

namespace emission::testing {

using common::q;
using common::s8;

void EmissionFixture::SetUp() {
  DocFixture::SetUp();
  animal_.emplace(xbase::Table::in_memory(
      "anima_dati",
      {{"sog_note", 'C', 80, 0}, {"sog_razz", 'C', 50, 0}, {"sog_sess", 'C', 1, 0},
       {"nas_data", 'D', 8, 0},  {"nas_ragi", 'C', 40, 0}, {"pro_ragi", 'C', 40, 0},
       {"pro_ragic", 'C', 27, 0}, {"pro_indic", 'C', 27, 0}, {"mtt_razz", 'C', 2, 0},
       {"sog_lgn", 'C', 1, 0}}));
  // The row leaves sog_lgn out. A failed append ends SetUp here, before e_ has its pointers, and
  // gtest then skips the test body.
  ASSERT_TRUE(animal_
                  ->append({{"sog_note", std::string("OK")},
                           {"sog_razz", std::string("Razza: Chianina")},
                           {"sog_sess", std::string("M")},
                           {"nas_data", xbase::Date{2024, 3, 5}},
                           {"nas_ragi", std::string("AZ. AGR. MONTE")},
                           {"pro_ragi", std::string("ALLEVAMENTO PIANA")},
                           {"pro_ragic", std::string("ALL. PIANA")},
                           {"pro_indic", std::string("VIA DEI CAMPI 3")}})
                  .ok());
  e_.ctx = &ctx_;
  // A plain pointer into the optional: code that emplaces or resets animal_ later has to set it
  // again.
  e_.anima_dati = &*animal_;
}

void EmissionFixture::TearDown() { DocFixture::TearDown(); }

void EmissionFixture::add_document(int nume, const std::map<QString, PartGiven>& parts,
                                   const QString& tipo) {
  xbase::Table& docma = *ctx_.tables.docma;
  xbase::Assignments a = {{"doc_nume", s8(store::docma_nume(QString::number(nume)))},
                          {"doc_tipo", s8(tipo)},
                          {"doc_matr", std::string("IT0011223344")},
                          {"doc_data", xbase::Date{2026, 12, 20}},
                          {"pro_prov", std::string("ZV")},
                          {"pro_codi", std::string("00022")},
                          {"mat_data", xbase::Date{2026, 12, 19}},
                          {"mat_prov", std::string("AB")},
                          {"mat_codi", std::string("12345")},
                          {"mat_nume", std::string("77")}};
  docvarn::Document d;
  d.doc_tipo = tipo;
  d.doc_nume = nume;
  d.doc_matr = "IT0011223344";
  d.mat_prov = "AB", d.mat_codi = "12345";
  d.mat_data = QDate(2026, 12, 19);
  for (const auto& [code, p] : parts) {
    const std::string f = code.toLower().toStdString();
    // The recipient splits after two characters: BU00001 gives BU for ms_prov and 00001 for
    // ms_codi. The column names need the lower-case code, while d.part below takes the upper-case
    // one.
    a.push_back({f + "_prov", s8(p.recipient.left(2))});
    a.push_back({f + "_codi", s8(p.recipient.mid(2))});
    a.push_back({f + "_peso", double(p.peso)});
    a.push_back({f + "_resa", double(p.resa)});
    // The load title goes into the local row alone; the service's copy of the part gets recipient,
    // weight and yield but no title.
    a.push_back({f + "_chip", s8(p.chip)});
    docvarn::DocumentPart* dp = d.part(code);
    dp->prov = p.recipient.left(2);
    dp->codi = p.recipient.mid(2);
    dp->peso = p.peso;
    dp->resa = p.resa;
  }
  ASSERT_TRUE(docma.append(a).ok());
  sim().documents.push_back(d);
  // The key follows the latest document, so with several added the outputs work on the last one.
  e_.doc_key = store::docma_n(tipo, QString::number(nume));
  // Calls made while preparing are dropped, so registra_calls starts counting after the last
  // add_document.
  sim_->clear_calls();
}

void EmissionFixture::add_shop(const QString& code, const QString& name, const QString& mac_sist,
                               const QString& mac_escl) {
  ASSERT_TRUE(ctx_.tables.macel
                  ->append({{"mac_prov", s8(code.left(2))},
                            {"mac_codi", s8(code.mid(2))},
                            {"mac_ragi", s8(name)},
                            {"mac_sist", s8(mac_sist)},
                            {"mac_escl", s8(mac_escl)},
                            {"isc_d820", xbase::Date{2020, 1, 1}}})
                  .ok());
}

// Trimmed, so that a blank-padded field compares equal to the bare title and an empty one to "".
QString EmissionFixture::title(const QString& part) { return e_.part_text(part, "_chip").trimmed(); }

QStringList EmissionFixture::registra_calls() const {
  QStringList out;
  for (const auto& c : sim_->calls())
    if (c.operation == QLatin1String("Registra")) out << c.arguments.value(2) + u'=' + c.arguments.value(3);
  return out;
}

QStringList EmissionFixture::service_titles() {
  QStringList out;
  for (const auto& t : sim().load_titles) out << t.part + u'=' + t.title;
  return out;
}

}  // namespace emission::testing
