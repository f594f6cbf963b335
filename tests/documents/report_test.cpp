// The certificate `varn` and the accompanying document rendered to PDF and read back, and
// the preview they are shown in.

#include "documents/docma_web.h"
#include "documents/reports.h"
#include "fixture.h"
#include "platform/report/print.h"
#include "platform/report/render.h"
#include "../support/longest_values.h"
#include "../support/page_check.h"
#include "../support/widgets.h"

namespace documents::testing {
namespace {

std::string t(const char* s) { return s; }

// Holds what the rendering tests share. dir_ and tmp_ come from DocFixture; the PDFs are written
// under tmp_, named after the layout, so rendering one layout twice in a test writes to the same
// path.
class Reports : public DocFixture {
 public:
  // pdftotext -layout keeps each label and its value on one line; compare without the
  // run of blanks between them.
  // The face draws "fi" as one ligature glyph, which pdftotext gives back as U+FB01.
  static QString squeezed(const QString& text) {
    // simplified() also turns line ends and page breaks into single blanks, so an expected string
    // may span two printed lines. Columns and pages are lost here and have to be checked on the
    // raw text.
    QString s = text.simplified();
    return s.replace(QChar(0xFB01), QStringLiteral("fi"));
  }
  // The job keeps a pointer to the caller's table, so rows must outlive the call. A failed render
  // is reported with EXPECT because gtest's ASSERT macros cannot be used in a function that
  // returns a value; the caller then goes on with whatever text could be read.
  QString render(const QString& layout, xbase::Table& rows, const QStringList& header) {
    const QString path = tmp_.filePath(layout + QStringLiteral(".pdf"));
    ReportJob job{layout, &rows, header};
    auto st = report_to_pdf(job, path);
    EXPECT_TRUE(st.ok()) << st.message();
    return pdf_text(path);
  }
  // Order matters: the first four are the cons_r lines and the last two the ente_r lines, as the
  // widest-values test maps them.
  const QStringList header_ = {"CONSORZIO DI TUTELA", "CARNE BOVINA VARN", "RIGA TRE", "RIGA QUATTRO",
                               "ENTE DI CONTROLLO", "AUTORIZZATO MIPAF"};
};

TEST_F(Reports, CertificateCarriesEveryFieldOfItsRowOnePagePerPart) {
  auto web = build_docma_web(dir_, Layout::B);
  ASSERT_TRUE(web.ok());
  // Columns that both parts of the carcass share. The province code and the abbreviation of the
  // birth farm differ on purpose, ZV and TN, so "ZV00011 AZ. AGR. MONTE (TN)" shows which column
  // feeds which place.
  const xbase::Assignments common = {
      {"doc_nume", t("       152")}, {"doc_tipo", t("1")}, {"doc_matr", t("IT0011223344")},
      {"doc_data", xbase::Date{2026, 12, 21}}, {"sog_razz", t("Incrocio: Orsanese x Limousine")},
      {"sog_sess", t("M")}, {"nas_data", xbase::Date{2024, 3, 5}}, {"pro_prov", t("ZV")},
      {"pro_codi", t("00022")}, {"pro_ragic", t("ALL. PIANA")}, {"pro_indic", t("VIA DEI CAMPI 3")},
      {"pro_sigl", t("ZV")}, {"nas_prov", t("ZV")}, {"nas_codi", t("00011")},
      {"nas_ragi", t("AZ. AGR. MONTE")}, {"nas_sigl", t("TN")}, {"lab_intp", t("LB")},
      {"lab_intc", t("00001")}, {"con_prov", t("CD")}, {"con_codi", t("54321")},
      {"con_nome", t("ROSSI MARIO")}, {"mat_data", xbase::Date{2026, 12, 20}}, {"mat_prov", t("AB")},
      {"mat_codi", t("12345")}, {"mat_ragi", t("MATTATOIO DI VALLE")}, {"mat_bcee", t("IT 1234 CE")},
      {"mat_nume", t("44")}, {"lab_ragi", t("LABORATORIO SEZIONE")}, {"lab_bcee", t("IT 77 L")},
      {"lab_resp", t("LABORATORIO SEZIONE")}, {"doc_tani", t("A")}, {"doc_seur", t("U")},
      {"doc_ingr", t("2")}, {"doc_peso", 300.0}, {"validi", t("1")},
      {"lotto_n", t("   152VARN")}};  // a processing's row holds its lot right-aligned
  auto row = [&](const char* part, const char* codi, const char* ragi, double peso, double resa,
                 const char* chip) {
    // Each part starts from a fresh copy, so the des_ values of one never reach the other.
    xbase::Assignments a = common;
    a.push_back({"des_part", t(part)});
    a.push_back({"des_prov", t("BU")});
    a.push_back({"des_codi", t(codi)});
    a.push_back({"des_ragi", t(ragi)});
    a.push_back({"des_peso", peso});
    a.push_back({"des_resa", resa});
    a.push_back({"des_chip", t(chip)});
    // ASSERT leaves only this lambda: a failed append is recorded, yet the test carries on to
    // render.
    ASSERT_TRUE(web->append(a).ok());
  };
  row("MS", "00001", "MACELLERIA UNO", 120, 62, "CHIP0001");
  row("AD", "00002", "MACELLERIA DUE", 45, 0, "");
  web->go_top();
  const QString text = render("varn", *web, header_);
  const QString flat = squeezed(text);
  // Many strings join several columns or translate a code: mat_prov AB and mat_codi 12345 give
  // "AB12345", des_part MS gives "MS - MEZZENA SX", and the weight 300.0 must print as 300,
  // without needing a decimal part.
  for (const char* expected :
       {"CONSORZIO DI TUTELA", "CARNE BOVINA VARN", "RIGA TRE", "RIGA QUATTRO", "ENTE DI CONTROLLO",
        "AUTORIZZATO MIPAF", "Certificato VARN n. 152 tipo 1 del 21-12-2026", "IT0011223344",
        "Incrocio: Orsanese x Limousine", "Sesso M", "Data di nascita 05-03-2024",
        "ZV00011 AZ. AGR. MONTE (TN)", "ZV00022 ALL. PIANA - VIA DEI CAMPI 3 (ZV)",
        "AB12345 MATTATOIO DI VALLE", "Bollo CE IT 1234 CE", "Data di macellazione 20-12-2026",
        "Numero di mattazione 44", "A - Vitellone sotto 24 mesi", "SEUROP U",
        "ingrassamento 2", "Peso carcassa (kg) 300", "MS - MEZZENA SX", "Peso (kg) 120",
        "Resa (%) 62", "Chip N. CHIP0001", "BU00001 MACELLERIA UNO", "LB00001 LABORATORIO SEZIONE",
        "Bollo CE laboratorio IT 77 L", "CD54321 ROSSI MARIO", "AD - ANTERIORE DX",
        "BU00002 MACELLERIA DUE", "Pagina 1 di 2", "Pagina 2 di 2"})
    EXPECT_TRUE(flat.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
  // The lot stands at the start of its value column, as the laboratory's stamp above it.
  auto column_of = [&text](const QString& value) -> qsizetype {
    // Searches the raw text, where the offset in the line still reflects the printed column; the
    // first line holding the value wins.
    for (const QString& line : text.split(QChar('\n')))
      if (line.contains(value)) return line.indexOf(value);
    return -1;
  };
  // Without this, two missing values would both give -1 and the comparison below would pass.
  EXPECT_GE(column_of("IT 77 L"), 0);
  // The row holds "   152VARN", so printing its three leading blanks would push the lot to the
  // right of the stamp.
  EXPECT_EQ(column_of("152VARN"), column_of("IT 77 L")) << text.toStdString();
  // One certificate per page: the second part's recipient is not on the first page.
  const QString first_page = text.section(QChar('\f'), 0, 0);
  // pdftotext ends each page with a form feed, so the text before the first one is page one.
  // Finding the first recipient there proves that the missing second one is not just due to an
  // empty page.
  EXPECT_TRUE(first_page.contains("MACELLERIA UNO"));
  EXPECT_FALSE(first_page.contains("MACELLERIA DUE"));
}

// Every item of both layouts lies inside its band, and the bands inside an A4 page.
TEST(ReportLayouts, FitOneA4Page) {
  const QStringList header = {"A", "B", "C", "D", "E", "F"};
  for (const report::Layout& l : {varn_layout(header), accompagnamento_layout(header)}) {
    SCOPED_TRACE(l.name.toStdString());
    const QSizeF page = l.page_size_mm();
    EXPECT_NEAR(page.width(), 210, 0.5);
    EXPECT_NEAR(page.height(), 297, 0.5);
    // The sum takes the detail band once, so it has to fit together with header, footer and both
    // margins for a single row.
    EXPECT_LE(l.margins_mm.top() + l.page_header.height_mm + l.detail.height_mm +
                  l.page_footer.height_mm + l.margins_mm.bottom(),
              page.height());
    const double width = page.width() - l.margins_mm.left() - l.margins_mm.right();
    // Item rectangles are in millimetres from the corner of their own band, which starts at the
    // left margin; hence the limit is the page width less both margins. The 0.01 absorbs
    // floating-point rounding.
    auto inside = [&](const QRectF& r, const report::Band& band) {
      EXPECT_GE(r.top(), 0);
      EXPECT_GE(r.left(), 0);
      EXPECT_LE(r.bottom(), band.height_mm + 0.01) << r.top() << "+" << r.height();
      EXPECT_LE(r.right(), width + 0.01);
    };
    for (const report::Band* band : {&l.detail, &l.page_footer})
      for (const report::Item& item : band->items) {
        // An item is a variant, and get_if yields null for the kinds it does not hold, so at most
        // one of these three checks runs for it.
        if (const auto* t = std::get_if<report::TextBox>(&item)) inside(t->mm, *band);
        if (const auto* f = std::get_if<report::Frame>(&item)) inside(f->mm, *band);
        // A line may be drawn upwards or leftwards, which would give a negative size; normalizing
        // puts the smaller coordinates at top left before the limits are compared.
        if (const auto* ln = std::get_if<report::Line>(&item))
          inside(QRectF(ln->from_mm, ln->to_mm).normalized(), *band);
      }
  }
}

TEST_F(Reports, AccompanyingDocumentCarriesEveryFieldOfAccomp) {
  auto accomp = xbase::Table::in_memory("accomp", accomp_structure());
  ASSERT_TRUE(accomp
                  .append({{"cons_r1", t("CONSORZIO DI TUTELA")}, {"ente_r1", t("ENTE DI CONTROLLO")},
                           {"doc_tipo", t("1")}, {"doc_nume", t("152")}, {"doc_matr", t("IT0011223344")},
                           {"sog_sess", t("F")}, {"sog_razz", t("Razza Orsanese di montagna alta")},
                           {"nas_data", xbase::Date{2024, 3, 5}}, {"pro_ragi", t("ALLEVAMENTO PIANA")},
                           {"pro_indic", t("VIA DEI CAMPI 3")}, {"mat_ragi", t("MATTATOIO DI VALLE")},
                           {"mat_bcee", t("IT 1234 CE")}, {"mat_data", xbase::Date{2026, 12, 20}},
                           {"mat_nume", t("44")}, {"des_ragi", t("LABORATORIO SEZIONE")},
                           {"des_peso", 180.0}, {"lab_bcee", t("IT 77 L")},
                           {"lab_ragi", t("LABORATORIO DI ORIGINE")}, {"lotto_n", t("152VARN")}})
                  .ok());
  accomp.go_top();
  // The row's own header lines win over the document type's.
  const QString text = render("documento_di_accompagnamento", accomp, {"ALTRO", "", "", "", "ALTRO ENTE"});
  const QString flat = squeezed(text);
  // The breed stored above has 31 characters and the string sought is its first 30, so the check
  // holds whether or not the last letter is cut.
  for (const char* expected :
       {"CONSORZIO DI TUTELA", "ENTE DI CONTROLLO", "DOCUMENTO DI ACCOMPAGNAMENTO",
        "Lotto 152VARN - Certificato VARN n. 152 tipo 1", "IT0011223344",
        "Razza Orsanese di montagna alt", "Sesso F", "05-03-2024", "ALLEVAMENTO PIANA",
        "VIA DEI CAMPI 3", "MATTATOIO DI VALLE", "IT 1234 CE", "20-12-2026",
        "Numero di mattazione 44", "Peso (kg) 180", "Destinatario LABORATORIO SEZIONE",
        "LABORATORIO DI ORIGINE", "Bollo CE laboratorio IT 77 L"})
    EXPECT_TRUE(flat.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
  // Both header lines passed to render contain this word, so one search covers the consortium's
  // and the control body's.
  EXPECT_FALSE(flat.contains("ALTRO"));
}

// A processing's row holds its incoming lot right-aligned in the field: the lot of the
// goods accompanied still starts the value column, as the weight under it.
TEST_F(Reports, AccompanyingDocumentStartsAProcessingsLotInItsValueColumn) {
  auto accomp = xbase::Table::in_memory("accomp", accomp_structure());
  ASSERT_TRUE(accomp
                  .append({{"doc_tipo", t("1")}, {"doc_nume", t("152")}, {"des_peso", 40.0},
                           {"des_ragi", t("CARNI VITALE S.R.L.")}, {"lotto_n", t("   152VARN")}})
                  .ok());
  accomp.go_top();
  const QString text = render("documento_di_accompagnamento", accomp, header_);
  // -1 stands for a line not found.
  qsizetype lot = -1, weight = -1;
  for (const QString& line : text.split(QChar('\n'))) {
    // The squeezed copy identifies the line by its whole content, while the offset is taken from
    // the untouched line, since squeezing would shift it.
    const QString l = line.simplified();
    if (l == "Lotto 152VARN") lot = line.indexOf("152VARN");
    if (l == "Peso (kg) 40") weight = line.indexOf("40");
  }
  // Only the weight needs this guard: once it is known to be found, a missing lot stays at -1 and
  // fails the equality.
  ASSERT_GE(weight, 0) << text.toStdString();
  EXPECT_EQ(lot, weight) << text.toStdString();
}

TEST_F(Reports, PreviewPrintsToTheDefaultPrinterWithoutAskingForOne) {
  auto web = build_docma_web(dir_, Layout::A);
  ASSERT_TRUE(web.ok());
  ASSERT_TRUE(web->append({{"des_part", t("MS")}, {"doc_nume", t("       152")}}).ok());
  // The job points into web and is reused for all four previews below, so web has to stay alive
  // until the end.
  ReportJob job{"varn", &*web, header_};
  // Never passed to preview_report, yet it receives the print, so it has to exist before the first
  // preview.
  report::PdfPrintRunner printer(tmp_.path());
  EXPECT_TRUE(preview_report(nullptr, job).ok());
  // Fatal, because the next lines read element 0.
  ASSERT_EQ(printer.printed().size(), 1u);
  EXPECT_EQ(printer.printed()[0].way, report::PrintWay::PreviewToDefault);
  EXPECT_EQ(printer.printed()[0].title, QStringLiteral("Certificato"));
  EXPECT_TRUE(squeezed(testsupport::pdf_text(printer.printed()[0].path)).contains("152"));

  // A closed preview is no failure; no printer, or a failed print, is one with its reason.
  printer.cancel_next();
  EXPECT_TRUE(preview_report(nullptr, job).ok());
  printer.set_no_printer(true);
  const auto st = preview_report(nullptr, job);
  EXPECT_FALSE(st.ok());
  EXPECT_EQ(st.message(), "Nessuna stampante predefinita installata");
  // The printer is put back first, so that the next failure comes from the print itself and not
  // from its absence.
  printer.set_no_printer(false);
  printer.fail_next();
  EXPECT_FALSE(preview_report(nullptr, job).ok());
  // Still the one print from the start: the cancelled, printerless and failed previews added none.
  EXPECT_EQ(printer.printed().size(), 1u);
}

// The certificate over each layout of docma_web and the accompanying document over accomp,
// every field at its width and the header lines at 27 characters: no word on another or
// in the margins, and every value a reader needs whole.
TEST_F(Reports, CertificateAndAccompanyingDocumentAreLegibleAtTheirWidest) {
  QStringList header;
  for (int i = 0; i < 6; ++i) header << testsupport::longest_text(27, 20 + i);
  // One document to render. The name in what labels failures and also names the PDF, which keeps
  // the three varn cases in separate files.
  struct Case {
    const char* what;
    QString layout;
    xbase::Structure fields;
    std::vector<const char*> whole;  // fields a reader needs whole
  };
  // One list serves all three docma_web layouts, even if a layout lacks some of these fields.
  const std::vector<const char*> certificate = {
      "doc_nume", "doc_matr", "sog_razz", "nas_ragi", "pro_ragic", "pro_indic", "mat_ragi", "mat_bcee",
      "mat_nume", "des_ragi", "lab_ragi", "lab_bcee", "lab_resp", "lotto_n", "con_nome", "des_chip"};
  const std::vector<Case> cases = {
      {"varn A", "varn", docma_web_structure(Layout::A), certificate},
      {"varn B", "varn", docma_web_structure(Layout::B), certificate},
      {"varn C", "varn", docma_web_structure(Layout::C), certificate},
      {"accompagnamento", "documento_di_accompagnamento", accomp_structure(),
       {"doc_nume", "doc_matr", "sog_razz", "pro_ragi", "pro_indic", "mat_ragi", "mat_bcee", "mat_nume",
        "lotto_n", "des_ragi", "lab_ragi", "lab_bcee", "lab_resp"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const report::Row row = testsupport::longest_row(c.fields);
    // The job carries no table here: it only selects the layout and its header lines, and the row
    // goes directly to to_pdf.
    auto layout = layout_for({c.layout, nullptr, header});
    ASSERT_TRUE(layout.ok());
    const QString path = tmp_.filePath(QString::fromLatin1(c.what) + ".pdf");
    ASSERT_TRUE(report::to_pdf(*layout, {row}, path).ok());
    const auto pages = testsupport::pdf_words(path);
    // Even at full width, one row may not spill onto a second page.
    ASSERT_EQ(pages.size(), 1u);
    // Faults are added without stopping, so one run lists them all for every case.
    for (const auto& f : testsupport::layout_faults(pages, layout->margins_mm)) ADD_FAILURE() << f;
    for (const char* f : c.whole) {
      // A field the structure does not have is skipped silently, so a name added to the lists must
      // match its column exactly.
      if (!row.has(f)) continue;
      EXPECT_TRUE(testsupport::shows_whole(pages, row.text(f).trimmed())) << f << ": " << row.text(f).toStdString();
    }
    // Rows that carry header lines of their own print those; the others the type's.
    for (int i = 1; i <= 6; ++i) {
      const QString own = i <= 4 ? QString("cons_r%1").arg(i) : QString("ente_r%1").arg(i - 4);
      // What decides is whether the row has the column, not whether it is filled.
      const QString line = row.has(own) ? row.text(own) : header[i - 1];
      EXPECT_TRUE(testsupport::shows_whole(pages, line)) << own.toStdString();
    }
  }
}

}  // namespace
}  // namespace documents::testing
