// The controller's list of documents (Ritorna_Domumenti_Incompleti_b): every docma field of
// every listed document as the service keeps it, and an answer that follows each change of
// the documents although the text of an unchanged list is reused.

#include <gtest/gtest.h>

#include <QDate>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "docvarn-sim/operations.h"
#include "docvarn-sim/simulator.h"
#include "docvarn-sim/state.h"
#include "platform/clock.h"
#include "platform/soap/table_xml.h"
#include "platform/xbase/table.h"

namespace {

using docvarn::Document;
using docvarn::Simulator;
using docvarn::State;
using docvarn::Style;

// Runs the list operation on a simulator filled with documents and compares the rows it answers
// with rows built directly from the same documents. The expected side is a table of field names
// and functions, so a wrong value is reported by row and field. One test covers the choice of
// documents and their contents, the other changes the documents step by step and checks that the
// reused answer text is not served after a change. The arguments here are the controller, the
// mode, a document number, blank in this mode, and the slaughterhouse.
const QStringList kOpenList = {QStringLiteral("VR01001"), QStringLiteral("3"), QString(), QStringLiteral("VR00123")};

// The operation is called in process, without a server or a SOAP envelope, so a test can change
// the state between two calls and get the bare table text back.
QString list(State& s, const QStringList& args = kOpenList) {
  const docvarn::OperationSpec* op = docvarn::find_operation(QStringLiteral("Ritorna_Domumenti_Incompleti_b"));
  return docvarn::run_operation(s, *op, args);
}

// A docma field as the answer must carry it, from the document it was made of.
struct Expected {
  std::string field;
  // Works the value out from the document at the time of the comparison, so the same list serves
  // after the documents have changed.
  std::function<xbase::Value(const Document&)> of;
};

xbase::Value text(const QString& s) { return xbase::Value(s.toStdString()); }
// An invalid date becomes an empty one, which is what a document without a date has to show in the
// list.
xbase::Value day(const QDate& d) {
  return d.isValid() ? xbase::Value(xbase::Date{d.year(), d.month(), d.day()}) : xbase::Value(xbase::Date{});
}

// The 33 fields named here and 5 for each of the 8 parts make the 73 of the answer. Those given a
// blank text or date have no source in the document, yet they must still be present in the answer.
std::vector<Expected> expected_fields() {
  std::vector<Expected> e = {
      {"doc_nume", [](const Document& d) { return text(QString::number(d.doc_nume).rightJustified(10, u' ')); }},
      {"doc_tipo", [](const Document& d) { return text(d.doc_tipo); }},
      {"doc_matr", [](const Document& d) { return text(d.doc_matr); }},
      {"doc_data", [](const Document& d) { return day(d.doc_data); }},
      {"pro_prov", [](const Document& d) { return text(d.pro_prov); }},
      {"pro_codi", [](const Document& d) { return text(d.pro_codi); }},
      {"tra_prov", [](const Document& d) { return text(d.tra_prov); }},
      {"tra_codi", [](const Document& d) { return text(d.tra_codi); }},
      {"int_prov", [](const Document& d) { return text(d.int_prov); }},
      {"int_codi", [](const Document& d) { return text(d.int_codi); }},
      {"con_prov", [](const Document& d) { return text(d.con_prov); }},
      {"con_codi", [](const Document& d) { return text(d.con_codi); }},
      {"mat_data", [](const Document& d) { return day(d.mat_data); }},
      {"mat_prov", [](const Document& d) { return text(d.mat_prov); }},
      {"mat_codi", [](const Document& d) { return text(d.mat_codi); }},
      {"mat_nume", [](const Document& d) { return text(d.mat_nume); }},
      {"doc_seur", [](const Document& d) { return text(d.doc_seur); }},
      {"doc_ingr", [](const Document& d) { return text(d.doc_ingr); }},
      {"doc_peso", [](const Document& d) { return xbase::Value(double(d.doc_peso)); }},
      {"doc_note", [](const Document&) { return text({}); }},
      {"data_ins", [](const Document& d) { return text(d.data_ins); }},
      {"data_mod", [](const Document& d) { return text(d.data_mod); }},
      {"utente", [](const Document& d) { return text(d.utente); }},
      {"validi", [](const Document& d) { return text(d.validi); }},
      {"doc_fatt", [](const Document&) { return text({}); }},
      {"doc_tani", [](const Document& d) { return text(d.doc_tani); }},
      {"doc_conf", [](const Document&) { return text({}); }},
      {"data_fat", [](const Document&) { return day({}); }},
      {"lab_prov", [](const Document& d) { return text(d.lab_prov); }},
      {"lab_codi", [](const Document& d) { return text(d.lab_codi); }},
      {"lab_intp", [](const Document& d) { return text(d.lab_intp); }},
      {"lab_intc", [](const Document& d) { return text(d.lab_intc); }},
      {"doc_web", [](const Document&) { return text({}); }},
  };
  // The index is captured by value, because the functions run long after this loop has ended.
  for (size_t i = 0; i < docvarn::kPartCodes.size(); ++i) {
    // Field names are in lower case: the part code PD gives pd_prov, pd_codi, pd_peso, pd_chip and
    // pd_resa.
    const std::string p = QString::fromLatin1(docvarn::kPartCodes[i]).toLower().toStdString();
    e.push_back({p + "_prov", [i](const Document& d) { return text(d.parts[i].prov); }});
    e.push_back({p + "_codi", [i](const Document& d) { return text(d.parts[i].codi); }});
    e.push_back({p + "_peso", [i](const Document& d) { return xbase::Value(double(d.parts[i].peso)); }});
    // The registered load title shows over the chip number sent with the save.
    e.push_back({p + "_chip", [i](const Document& d) {
                   const docvarn::DocumentPart& part = d.parts[i];
                   // For example, part 4 of the odd document set up below must show CONAD,
                   // whatever its chip number is.
                   return text(part.load_title.isEmpty() ? part.chip : part.load_title);
                 }});
    e.push_back({p + "_resa", [i](const Document& d) { return xbase::Value(double(d.parts[i].resa)); }});
  }
  return e;
}

// The rows `xml` holds, each compared field by field with the documents `numbers` name (in
// that order), through a table of the same layout filled from the documents directly.
void expect_rows(const State& s, const QString& xml, const std::vector<int>& numbers) {
  auto answer = soap::read_first_table(xml);
  ASSERT_TRUE(answer.ok()) << answer.message();
  xbase::Table& got = answer.value();
  EXPECT_EQ(got.name(), "documenti");
  ASSERT_EQ(got.structure().size(), 73u);
  const std::vector<Expected> fields = expected_fields();
  // Checked on both sides: together with the 73 above, it stops a field added to the answer from
  // going untested.
  ASSERT_EQ(fields.size(), 73u);
  // The answer's own structure is used so that both sides cut and pad texts to the same widths; an
  // overlong utente is cut here just as it was there.
  xbase::Table want = xbase::Table::in_memory("documenti", got.structure());
  for (int n : numbers) {
    const Document* d = nullptr;
    for (const Document& x : s.documents)
      if (x.doc_nume == n) d = &x;
    // A number that no document has is a mistake in the test's own list, so it ends the comparison
    // here.
    ASSERT_NE(d, nullptr) << n;
    xbase::Assignments row;
    for (const Expected& f : fields) row.emplace_back(f.field, f.of(*d));
    ASSERT_TRUE(want.append(row).ok()) << n;
  }
  // The loop below ends with the answer's rows and moves the expected ones along, so equal counts
  // are what keep the two in step.
  ASSERT_EQ(got.record_count(), want.record_count());
  want.go_top();
  for (got.go_top(); !got.eof(); got.skip(), want.skip()) {
    for (const Expected& f : fields) {
      // Texts travel without their trailing blanks and come back padded: compare them so.
      EXPECT_EQ(got.text(f.field), want.text(f.field)) << "row " << got.recno() << ", " << f.field;
    }
  }
}

class DocumentListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fixed before the simulator and its documents are made, so nothing taken from the clock
    // changes from one run to the next.
    platform::set_fixed_now({2026, 3, 16, 10 * 3600});
    sim_ = std::make_unique<Simulator>(Style::Document);
    docvarn::fill_documents(state(), 40);
    // Texts the answer must escape, keep unchanged or cut to their field, an empty date, a
    // load title, and a document of another controller and one no longer open.
    Document& odd = state().documents.back();
    // Less-than and ampersand would break the XML if they were written as they are; the quotes and
    // blanks must come back unchanged.
    odd.mat_nume = QStringLiteral("<&>\"x\" a");
    odd.utente = QString::fromUtf8("Gaspà Ñ€ QUESTO NOME È TROPPO LUNGO");
    odd.doc_data = QDate();
    odd.parts[4].load_title = QStringLiteral("CONAD");
    odd.parts[5].chip = QStringLiteral("00000777");
    // This document and the next one drop out of the open list, one by its controller and one by
    // its state. The tests find them again by their distance from the end.
    state().documents[state().documents.size() - 2].con_codi = QStringLiteral("09999");
    state().documents[state().documents.size() - 3].active = false;
  }
  // The fixed clock outlives the fixture, so it is released for the tests that follow.
  void TearDown() override { platform::reset_clock(); }

  State& state() { return sim_->state(); }

  // Numbers of the open documents of VR01001 at VR00123, ascending.
  std::vector<int> open_numbers() const {
    std::vector<int> n;
    for (const Document& d : sim_->state().documents)
      if (d.active && d.con_prov + d.con_codi == u"VR01001" && d.mat_prov + d.mat_codi == u"VR00123")
        n.push_back(d.doc_nume);
    // The answer lists documents by rising number, whatever their order in the state.
    std::sort(n.begin(), n.end());
    return n;
  }

  std::unique_ptr<Simulator> sim_;
};

TEST_F(DocumentListTest, CarriesEveryFieldOfEveryOpenDocument) {
  const std::vector<int> numbers = open_numbers();
  // Without this, an empty list on both sides would pass.
  ASSERT_GT(numbers.size(), 30u);
  expect_rows(state(), list(state()), numbers);
  // Mode "1": one document by number, open or not; an unknown number lists nothing.
  const int closed = state().documents[state().documents.size() - 3].doc_nume;
  expect_rows(state(), list(state(), {"VR01001", "1", QString::number(closed), "VR00123"}), {closed});
  // The answer still has to be a readable table with its 73 fields, but with no rows.
  expect_rows(state(), list(state(), {"VR01001", "1", "999999", "VR00123"}), {});
}

TEST_F(DocumentListTest, FollowsEveryChangeOfTheDocuments) {
  const QString first = list(state());
  EXPECT_EQ(list(state()), first);
  // Dropping the stored answers forces a fresh build, which must give the same text as the reused
  // one.
  state().cached_answers = {};
  EXPECT_EQ(list(state()), first) << "the reused text is the one a new build makes";

  // The changes pile up. The first five touch the 10th to the 6th document from the end, clear of
  // the three special ones, and they come before the steps that remove or add a document, which
  // would shift those positions.
  std::vector<std::function<void(State&)>> changes = {
      [](State& s) { s.documents[s.documents.size() - 10].utente = QStringLiteral("ALTRO"); },
      [](State& s) { s.documents[s.documents.size() - 9].parts[7].load_title = QStringLiteral("PDF"); },
      [](State& s) { s.documents[s.documents.size() - 8].parts[2].peso += 1; },
      [](State& s) {
        Document& d = s.documents[s.documents.size() - 7];
        d.mat_data = d.mat_data.addDays(-1);; },
      [](State& s) { s.documents[s.documents.size() - 6].active = false; },
      [](State& s) { s.documents.pop_back(); },
      [](State& s) { docvarn::fill_documents(s, 1); },
  };
  QString before = first;
  for (size_t i = 0; i < changes.size(); ++i) {
    changes[i](state());
    const QString now = list(state());
    // Compared with the previous answer and not with the first, since a later change could
    // otherwise hide behind an earlier one.
    EXPECT_NE(now, before) << "change " << i;
    // A different text is not enough: the rows must also match the documents as they now stand.
    expect_rows(state(), now, open_numbers());
    before = now;
  }
}

}  // namespace
