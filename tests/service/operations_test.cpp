// Every operation against the simulated service, in both binding styles: what the service
// receives (its call record) for each caller's form of the arguments, and the answer
// table's name.

#include "service/operations.h"

#include "platform/soap/table_xml.h"
#include "service/launcher.h"

#include <functional>

#include "test_support.h"

namespace {

::testing::Environment* const qt_env =
    ::testing::AddGlobalTestEnvironment(new service_test::QtApp);

using service::Channel;
using service::Answer;

// The laboratory fields are the same in both forms; just int_prov and int_codi are filled or
// blank, and from them lavor_holder_kind tells an intermediary's processings from a laboratory's.
// Weights run 10, 11, 12, so the rows can be told apart in the XML.
xbase::Table lavor_table(int rows, bool intermediary) {
  xbase::Table t = xbase::Table::in_memory(
      "lavor", {{"lab_prov", 'C', 2, 0}, {"lab_codi", 'C', 5, 0}, {"int_prov", 'C', 2, 0},
                {"int_codi", 'C', 5, 0}, {"lotto_ing", 'C', 20, 0}, {"peso_cer", 'N', 10, 0},
                {"stampa", 'C', 1, 0}});
  for (int i = 0; i < rows; ++i)
    EXPECT_TRUE(t.append({{"lab_prov", std::string("PR")},
                          {"lab_codi", std::string("00001")},
                          {"int_prov", std::string(intermediary ? "MI" : "")},
                          {"int_codi", std::string(intermediary ? "00002" : "")},
                          {"lotto_ing", std::string("42VARN")},
                          {"peso_cer", 10.0 + i}})
                    .ok());
  return t;
}

// One caller's form of an operation: the call to make, the operation name expected at the service,
// and the arguments expected there, as text and in order.
struct Case {
  const char* name;
  std::function<Answer(Channel&)> call;
  const char* operation;
  QStringList received;
};

class OperationsTest : public service_test::SimTest {};

// Walks a table of calls and compares each with the simulator's own record of it. Blanks, padding
// and argument order are part of what the service receives, so they are compared exactly and not
// trimmed first.
TEST_P(OperationsTest, EachCallerFormReachesTheService) {
  // Three rows, so that the row 2 named in the marking calls exists.
  const xbase::Table lavor = lavor_table(3, false);
  const xbase::Table docma_web = xbase::Table::in_memory("docma_web", {{"doc_nume", 'C', 10, 0}});
  // The expected XML comes from the same writer the operations use, so these cases check which
  // table and name are sent, not the XML format itself. The name is given explicitly here, while
  // docma_web is written with the writer's default.
  const QString lavor_xml = soap::write_table(lavor, QStringLiteral("lavor")).value();
  // Period prints send dates with the day first: 31 March 2026 goes out as "31-03-2026".
  const QDate dal(2026, 1, 1), al(2026, 3, 31);
  // Similar calls treat blanks differently on purpose. Login sends the password " pass "
  // untouched, while the password change sends " vecchia " as "vecchia". The lot search trims " 42
  // " to "42", while the document search right-aligns it in ten characters. A lot's 180.4 kg goes
  // out as "180" and its name is built from the number, "42VARN". In the document searches a blank
  // intermediary gives the laboratory's code and kind 2, a filled one its own code and kind 3.
  const std::vector<Case> cases = {
      {"login role 1",
       [](Channel& c) { return service::autenticazione(c, "PR", "00001", "PR", "10001", " pass ", 1); },
       "Autenticazione", {"PR00001", "PR10001", " pass ", "1"}},
      {"login role 2 sends the empty slaughterhouse code",
       [](Channel& c) { return service::autenticazione(c, "", "", "PR", "20001", "x", 2); },
       "Autenticazione", {"", "PR20001", "x", "2"}},
      {"login role 3 sends the empty slaughterhouse code",
       [](Channel& c) { return service::autenticazione(c, "", "", "MI", "30001", "x", 3); },
       "Autenticazione", {"", "MI30001", "x", "3"}},
      {"password change",
       [](Channel& c) { return service::passwd_b(c, "PR10001", " vecchia ", " nuova ", 1); },
       "Passwd_b", {"PR10001", "vecchia", "nuova", "1"}},
      {"animal, new document keeps the proposed number's blanks",
       [](Channel& c) { return service::ritorna_dati_animale(c, "IT001234567890", "1", "43        "); },
       "Ritorna_Dati_Animale", {"IT001234567890", "1", "43        ", ""}},
      {"animal look-up",
       [](Channel& c) { return service::ritorna_dati_animale_lookup(c, " IT0012345678 "); },
       "Ritorna_Dati_Animale", {"IT0012345678", "1", "", ""}},
      {"farm search",
       [](Channel& c) { return service::ritorna_dati_allevatore_b(c, " 123AB ", " ROSSI "); },
       "Ritorna_Dati_Allevatore_b", {"123AB", "ROSSI"}},
      {"butchers", [](Channel& c) { return service::ritorna_macellerie_b(c); }, "Ritorna_Macellerie_b", {"3"}},
      {"laboratories", [](Channel& c) { return service::ritorna_sezionamenti_b(c); },
       "Ritorna_Sezionamenti_b", {"3"}},
      {"restaurants", [](Channel& c) { return service::ritorna_ristoranti(c); }, "Ritorna_Ristoranti", {"3"}},
      {"intermediaries", [](Channel& c) { return service::ritorna_intermediari(c); },
       "Ritorna_Intermediari", {"3"}},
      {"documents, all",
       [](Channel& c) { return service::ritorna_domumenti_incompleti_b_tutti(c, "PR", "10001", "PR", "00001"); },
       "Ritorna_Domumenti_Incompleti_b", {"PR10001", "3", "", "PR00001"}},
      {"documents, one",
       [](Channel& c) {
         // The selector "1" goes with one number, trimmed to "42"; the form for all documents
         // above sends "3" and an empty number. The first province and code pair travels first and
         // the second pair last.
         return service::ritorna_domumenti_incompleti_b_uno(c, "PR", "10001", " 42 ", "PR", "00001");
       },
       "Ritorna_Domumenti_Incompleti_b", {"PR10001", "1", "42", "PR00001"}},
      {"lots, search of all",
       [](Channel& c) { return service::ritorna_lotti_ricerca(c, "PR", "20001", true, "42", "IT1", 2); },
       "Ritorna_lotti", {"PR20001", "3", "", "", "", "2"}},
      {"lots, search by number trimmed",
       [](Channel& c) { return service::ritorna_lotti_ricerca(c, "PR", "20001", false, " 42 ", " ", 2); },
       "Ritorna_lotti", {"PR20001", "1", "42", "", "", "2"}},
      {"lots from the document search: number right-aligned in 10, laboratory",
       [](Channel& c) { return service::ritorna_lotti_documento(c, "  ", "     ", "PR", "20001", "42"); },
       "Ritorna_lotti", {"PR20001", "1", "        42", "", "", "2"}},
      {"lots from the document search: intermediary",
       [](Channel& c) { return service::ritorna_lotti_documento(c, "MI", "30001", "PR", "20001", "  42"); },
       "Ritorna_lotti", {"MI30001", "1", "        42", "", "", "3"}},
      {"processings, search",
       [](Channel& c) { return service::ritorna_lavorazioni_ricerca(c, "PR", "20001", " 42VARN ", 2); },
       "Ritorna_lavorazioni", {"PR20001", "42VARN", "2"}},
      {"processings from the document search",
       [](Channel& c) { return service::ritorna_lavorazioni_documento(c, "", "", "PR", "20001", "42VARN  "); },
       "Ritorna_lavorazioni", {"PR20001", "42VARN", "2"}},
      {"save a document",
       [&](Channel& c) { return service::memorizza_b(c, docma_web, "1"); }, "Memorizza_b",
       {soap::write_table(docma_web).value(), "1"}},
      {"lot of a carcass rest",
       [](Channel& c) { return service::registra_lotti(c, "PR", "20001", "1", " 42 ", 180.4, "2"); },
       "Registra_lotti", {"PR", "20001", "42VARN", "1", "42", "180", "2", "", ""}},
      {"new processings",
       [&](Channel& c) { return service::registra_lavorazioni_nuove(c, lavor, service::lavor_holder_kind(lavor)); },
       "Registra_lavorazioni", {lavor_xml, "1", "", "2"}},
      {"processing marked, row as a number",
       [&](Channel& c) { return service::registra_lavorazioni_riga(c, lavor, 2, 3); },
       "Registra_lavorazioni", {lavor_xml, "2", "2", "3"}},
      {"processing marked, row as a 10-character text",
       [&](Channel& c) { return service::registra_lavorazioni_riga_testo(c, lavor, 2, 2); },
       "Registra_lavorazioni", {lavor_xml, "2", "         2", "2"}},
      {"load title",
       [](Channel& c) { return service::registra_titolo(c, "1", "42", "MS", "PDF"); }, "Registra",
       {"1", "42", "MS", "PDF"}},
      {"printable parts: key and the number 1",
       [](Channel& c) { return service::stampe(c, service::stampe_key(" 1", " 42"), 1); }, "Stampe",
       {"1        42", "1"}},
      {"period print of lots",
       [&](Channel& c) { return service::stampe_lotti(c, "PR", "20001", 2, dal, al); }, "Stampe_lotti",
       {"PR20001", "2", "01-01-2026", "31-03-2026"}},
      {"period print of processings",
       [&](Channel& c) { return service::stampe_lavorazioni(c, "PR", "20001", 2, dal, al); },
       "Stampe_lavorazioni", {"PR20001", "2", "01-01-2026", "31-03-2026"}},
      {"period print of slaughters",
       [&](Channel& c) { return service::stampe_macellazioni(c, "PR", "10001", 1, dal, al); },
       "Stampe_macellazioni", {"PR10001", "1", "01-01-2026", "31-03-2026"}},
      {"lot loading",
       [](Channel& c) { return service::agg_files(c, "PR", "20001", " 42 ", 6); }, "Agg_Files",
       {"PR20001", "1", "42", "6"}},
  };
  // One channel serves the whole table, so the cases also show that a call does not disturb the
  // ones after it.
  service::OneCall channel(settings);
  for (const Case& c : cases) {
    // Emptying the record before each call makes the count below mean that this call caused
    // exactly one request.
    sim->clear_calls();
    Answer a = c.call(channel);
    // Not fatal, so that the arguments are still compared when an answer fails. The size check
    // after it is fatal, because calls[0] needs an entry.
    EXPECT_TRUE(a.ok()) << c.name << ": " << a.failure().user_text().toStdString();
    const auto calls = sim->calls();
    ASSERT_EQ(calls.size(), 1u) << c.name;
    EXPECT_EQ(calls[0].operation, QString::fromLatin1(c.operation)) << c.name;
    // Comparing whole lists also catches an argument too many, one missing, or two swapped.
    EXPECT_EQ(calls[0].arguments, c.received) << c.name;
  }
}

TEST_P(OperationsTest, AnswersAreReadUnderTheirOwnNames) {
  service::OneCall channel(settings);
  struct Named {
    std::function<Answer(Channel&)> call;
    std::string table;
  };
  // The table name comes from the operation that was called. For the lot registration the test
  // looks at the name alone and not at whether the service accepted the lot.
  const std::vector<Named> named = {
      {[](Channel& c) { return service::ritorna_macellerie_b(c); }, "macel_lista"},
      {[](Channel& c) { return service::ritorna_sezionamenti_b(c); }, "labse_lista"},
      {[](Channel& c) { return service::ritorna_ristoranti(c); }, "ris_lista"},
      {[](Channel& c) { return service::ritorna_intermediari(c); }, "interm_lista"},
      {[](Channel& c) { return service::registra_lotti(c, "PR", "20001", "1", "999999", 100, "2"); },
       "in_lotti"},
  };
  for (const auto& n : named) {
    Answer a = n.call(channel);
    // Fatal because the name can be read just from an answer that holds a table.
    ASSERT_TRUE(a.ok()) << n.table << ": " << a.failure().user_text().toStdString();
    EXPECT_EQ(a->name(), n.table);
  }
}

// Which operations store something is the service layer's to say: a time-out or a cut
// answer of each storing operation leaves its outcome unknown, on a one-call client and on
// a launcher's shared one; a reading operation's failure is only a failure.
TEST_P(OperationsTest, StoringCallsCutOffLeaveTheirOutcomeUnknown) {
  const xbase::Table lavor = lavor_table(2, false);
  const xbase::Table docma_web = xbase::Table::in_memory("docma_web", {{"doc_nume", 'C', 10, 0}});
  // Pairs a call with whether it stores something at the service, which decides how a lost answer
  // must be reported.
  struct Outcome {
    const char* operation;
    std::function<Answer(Channel&)> call;
    bool storing;
  };
  // Both uses of Registra_lavorazioni are listed, storing new rows and marking one, since a lost
  // answer is in doubt for either. The last two entries are reading operations and serve as the
  // counter-check.
  const std::vector<Outcome> cases = {
      {"Memorizza_b", [&](Channel& c) { return service::memorizza_b(c, docma_web, "1"); }, true},
      {"Registra_lotti",
       [](Channel& c) { return service::registra_lotti(c, "PR", "20001", "1", "999998", 100, "2"); },
       true},
      {"Registra_lavorazioni",
       [&](Channel& c) { return service::registra_lavorazioni_nuove(c, lavor, 2); }, true},
      {"Registra_lavorazioni",
       [&](Channel& c) { return service::registra_lavorazioni_riga(c, lavor, 1, 2); }, true},
      {"Registra", [](Channel& c) { return service::registra_titolo(c, "1", "42", "MS", "PDF"); },
       true},
      {"Ritorna_Ristoranti", [](Channel& c) { return service::ritorna_ristoranti(c); }, false},
      {"Stampe", [](Channel& c) { return service::stampe(c, service::stampe_key("1", "42"), 1); },
       false},
  };
  // Checks both directions with the same lines: for a storing call the flag is set and the message
  // says the outcome is not known, for a reading call neither may happen. The text how tells which
  // of the three exchanges failed.
  auto expect_outcome = [](const Outcome& c, const Answer& a, const char* how) {
    ASSERT_FALSE(a.ok()) << c.operation << " " << how;
    EXPECT_EQ(a.failure().outcome_unknown, c.storing) << c.operation << " " << how;
    EXPECT_EQ(a.failure().message.contains(
                  QStringLiteral("non si sa se %1 sia stata eseguita").arg(c.operation)),
              c.storing)
        << a.failure().user_text().toStdString();
  };
  for (const Outcome& c : cases) {
    // Set again for each case, because the time-out part below leaves it at 2000. It must be in
    // place before the clients are built from these settings.
    settings.timeout_ms = 0;  // the cut, not a clock, ends the exchange
    sim->fail_next(docvarn::Failure::CutShort);
    service::OneCall once(settings);
    expect_outcome(c, c.call(once), "cut, one call");
    service::Launcher launcher(settings);
    // The launcher must be running before the call. The failure is armed after the start, so that
    // it falls on the operation itself.
    ASSERT_TRUE(launcher.start());
    sim->fail_next(docvarn::Failure::CutShort);
    expect_outcome(c, c.call(launcher), "cut, launcher");

    // The answer comes only when the simulator stops.
    settings.timeout_ms = 2000;
    // The simulator would wait ten minutes and the client gives up after two seconds, so it is the
    // client's limit that ends the exchange. The delay needs the Slow failure armed below to take
    // effect on this call.
    sim->set_slow_ms(600'000);
    sim->fail_next(docvarn::Failure::Slow);
    service::OneCall slow(settings);
    const Answer late = c.call(slow);
    expect_outcome(c, late, "time-out");
    // The time-out has its own error number, which is checked besides the unknown outcome.
    EXPECT_EQ(late.failure().number, soap::kTimeout);
  }
}

// Checks the small forms by themselves, with their edge cases: no rows at all, a number that fills
// its ten characters, and blanks around a number.
TEST(OperationForms, HolderKindAndKeys) {
  EXPECT_EQ(service::lavor_holder_kind(lavor_table(2, true)), 3);
  EXPECT_EQ(service::lavor_holder_kind(lavor_table(2, false)), 2);
  // Without rows there is no intermediary to find, and the laboratory's kind 2 is the result.
  EXPECT_EQ(service::lavor_holder_kind(lavor_table(0, false)), 2);
  // The key is the type followed by the number right-aligned in ten, eleven characters in all:
  // "1", eight blanks, "42". A number of ten digits leaves no blank, as the next line shows.
  EXPECT_EQ(service::stampe_key("1", "42"), QStringLiteral("1        42"));
  EXPECT_EQ(service::stampe_key("2", "1234567890"), QStringLiteral("21234567890"));
  // Blanks around the number are trimmed before padding, so " 7 " gives nine blanks and "7".
  EXPECT_EQ(service::right10(" 7 "), QStringLiteral("         7"));
  EXPECT_EQ(service::wire_date(QDate(2026, 2, 3)), QStringLiteral("03-02-2026"));
}

// Runs the OperationsTest cases in both binding styles. The forms checked just above need no
// service and run once.
INSTANTIATE_TEST_SUITE_P(Styles, OperationsTest,
                         ::testing::Values(docvarn::Style::Rpc, docvarn::Style::Document),
                         [](const auto& info) { return service_test::style_name(info.param); });

}  // namespace
