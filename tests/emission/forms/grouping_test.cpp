// The grouping of ticked parts by recipient, and what the certification form enables.

#include <gtest/gtest.h>

#include "emission/docmca1_logic.h"
#include "emission_fixture.h"

namespace emission {
namespace {

// Parts given as "code:recipient" with a ticked mark; the groups as "parte@recipient".
struct Case {
  // Printed when the case fails, since one loop runs the whole table.
  const char* name;
  // The order written here does not matter: the loop puts each part at its place in the block
  // order.
  std::vector<std::pair<const char*, const char*>> ticked;  // code, recipient
  // These get the recipient BU00001 but no tick, to show that a destination alone forms no group.
  std::vector<const char*> untick_but_destined;             // codes with a recipient, not ticked
  QStringList groups;
};

// Gives the place of a code in the block order MS, MD, AS, LS, PS, AD, LD, PD, so PS gives 4. An
// unknown code gives -1, which the callers would use as an index unchecked, so a new case must
// keep to these eight codes.
int index_of(const char* code) {
  for (int i = 0; i < 8; ++i)
    if (QLatin1String(kBlockOrder[size_t(i)]) == QLatin1String(code)) return i;
  return -1;
}

// The first ticked part in block order leads a group, and later parts with the same recipient join
// it. With AS, PS and AD for BU00001 and LS for BU00002, AS leads and takes PS and AD, giving
// ASPSAD, and LS then forms its own group. A ticked half leaves out its own quarters, whoever they
// are for: MS with AS gives MS alone, while MD can still take the left quarters AS, LS and PS of
// its shop.
TEST(Grouping, GroupsTheTickedPartsByRecipientInBlockOrder) {
  const std::vector<Case> cases = {
      {"halves for one shop", {{"MS", "BU00001"}, {"MD", "BU00001"}}, {}, {"MSMD@BU00001"}},
      {"halves for two shops", {{"MS", "BU00001"}, {"MD", "BU00002"}}, {}, {"MS@BU00001", "MD@BU00002"}},
      {"right half takes left quarters of its shop",
       {{"MD", "BU00001"}, {"PS", "BU00001"}, {"AS", "BU00001"}, {"LS", "BU00001"}}, {},
       {"MDASLSPS@BU00001"}},
      {"right half and one left quarter", {{"MD", "BU00001"}, {"PS", "BU00001"}}, {}, {"MDPS@BU00001"}},
      {"quarters of two shops",
       {{"AS", "BU00001"}, {"PS", "BU00001"}, {"AD", "BU00001"}, {"LS", "BU00002"}}, {},
       {"ASPSAD@BU00001", "LS@BU00002"}},
      {"half and its own quarter", {{"MS", "BU00001"}, {"AS", "BU00002"}}, {}, {"MS@BU00001"}},
      {"half and its own quarter, same shop", {{"MS", "BU00001"}, {"AS", "BU00001"}}, {}, {"MS@BU00001"}},
      {"nothing ticked", {}, {"MS", "MD"}, {}},
      {"a quarter lead takes its half out", {{"AD", "BU00001"}, {"MD", "BU00001"}}, {}, {"MD@BU00001"}},
      {"right quarters after a left one",
       {{"LS", "BU00001"}, {"PD", "BU00001"}, {"LD", "BU00002"}}, {}, {"LSPD@BU00001", "LD@BU00002"}},
  };
  for (const Case& c : cases) {
    // A new array for each case, so no tick or recipient carries over to the next.
    std::array<PartChoice, 8> parts;
    for (const auto& [code, recipient] : c.ticked) {
      parts[size_t(index_of(code))].ticked = true;
      parts[size_t(index_of(code))].recipient = QString::fromLatin1(recipient);
    }
    for (const char* code : c.untick_but_destined) parts[size_t(index_of(code))].recipient = "BU00001";
    QStringList got;
    for (const Group& g : group_parts(parts)) got << g.parte + u'@' + g.prov + g.codi;
    // An EXPECT, so one wrong case does not hide the results of those after it.
    EXPECT_EQ(got, c.groups) << c.name;
  }
}

using testing::EmissionFixture;
using testing::PartGiven;

class Docmca1LogicTest : public EmissionFixture {};

// A box is enabled here when its part has a recipient and no title. MD and LS qualify, AS already
// has PDF, and MS, PS, AD, LD and PD have no recipient; MS is also the half that the titled AS
// belongs to.
TEST_F(Docmca1LogicTest, TitlesDisableTheirPartAndItsHalfOrQuarters) {
  add_butcher("BU00001", "MACELLERIA UNO");
  add_document(120, {{"MD", {"BU00001", 100, 0, ""}},
                     {"AS", {"BU00001", 50, 0, "PDF"}},
                     {"LS", {"BU00001", 50, 0, ""}}});
  Docmca1Logic logic(e_);
  logic.refresh();
  // MS, MD, AS, LS, PS, AD, LD, PD
  const std::array<bool, 8> enabled = {false, true, false, true, false, false, false, false};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(logic.enabled(i), enabled[size_t(i)]) << kBlockOrder[size_t(i)];
  EXPECT_EQ(logic.label(1).trimmed(), "MACELLERIA UNO");
  // A box disabled stays so: a later refresh over a row without that title changes nothing.
  ASSERT_TRUE(ctx_.tables.docma->replace("as_chip", std::string()).ok());
  logic.refresh();
  EXPECT_FALSE(logic.enabled(0));
  // AS now has a recipient and an empty title, the state in which LS was enabled above, so only
  // the earlier disabling can keep it off.
  EXPECT_FALSE(logic.enabled(2));
}

// The animal's number and the slaughter date are emptied and both parts weigh 0. The same text is
// expected three times, so equal warnings must not be merged. The last warning is for the left
// half, given out whole as MS and again through its quarter AS.
TEST_F(Docmca1LogicTest, OpeningWarningsCountEachMissingItemAndEachOverusedHalf) {
  add_document(121, {{"MS", {"BU00001", 0, 0, ""}}, {"AS", {"BU00002", 0, 0, ""}}});
  ASSERT_TRUE(ctx_.tables.docma->replace({{"doc_matr", std::string()}, {"mat_data", xbase::Date{}}}).ok());
  Docmca1Logic logic(e_);
  const QString incomplete = "Completare i dati del documento di macellazione";
  EXPECT_EQ(logic.opening_warnings(),
            QStringList({incomplete, incomplete, incomplete,
                         "Errore nella compilazione dei dati nella MEZZENA SINISTRA"}));
}

TEST_F(Docmca1LogicTest, CertificaOpensOneEmissionPerGroupAndTicksNothingAfter) {
  add_document(122, {{"MS", {"BU00001", 100, 0, ""}}, {"MD", {"BU00002", 100, 0, ""}}});
  Docmca1Logic logic(e_);
  logic.refresh();
  logic.set_ticked(0, true);
  logic.set_ticked(1, true);
  logic.set_ticked(2, true);  // AS has no recipient: disabled, the tick does not take
  QStringList opened;
  // This callback records the group and stores no title, so the ticks found cleared below were
  // cleared by certifica itself and not by a part becoming disabled.
  logic.certifica([&](const Group& g) { opened << g.parte + u'@' + g.prov + g.codi; });
  EXPECT_EQ(opened, QStringList({"MS@BU00001", "MD@BU00002"}));
  for (int i = 0; i < 8; ++i) EXPECT_FALSE(logic.ticked(i));
}

}  // namespace
}  // namespace emission
