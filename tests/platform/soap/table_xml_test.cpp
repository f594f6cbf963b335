// Tables in XML: round trips through the writer and the reader, documents as another
// writer lays them out, and documents the reader must refuse.

#include "platform/soap/table_xml.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "../../support/temp_folder.h"

using xbase::Date;
using xbase::Field;
using xbase::Table;

namespace {

// Columns for the round trip, covering each type letter the tests use, with N once with decimals
// and once without. The round-trip test compares structures by index, so the reader has to give
// the fields back in this order.
const xbase::Structure kAllTypes = {
    {"messaggio", 'C', 60, 0}, {"doc_peso", 'N', 6, 2}, {"doc_nume", 'N', 10, 0},
    {"doc_data", 'D', 8, 0},   {"validi", 'L', 1, 0},   {"doc_note", 'M', 4, 0},
};

// Takes off the padding that a C or N field carries up to its width. Only blanks go: a stray tab
// or line end stays and fails the comparison, and an all-blank value becomes the empty string.
std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Three rows that later tests rely on by position: row 1 has every field filled, row 2 is blank,
// row 3 has two fields set and the others left empty. The checks are EXPECT and not ASSERT because
// a fatal assertion can only stand in a function returning void.
Table sample() {
  Table t = Table::in_memory("docma_web", kAllTypes);
  // The memo text holds a CR LF and the characters < & > and ", so it survives only if the writer
  // escapes them. The accented letters and the euro sign take more than one byte each in UTF-8.
  EXPECT_TRUE(t.append({{"messaggio", std::string("Perché già più così: àèéìòù €")},
                        {"doc_peso", 312.5},
                        {"doc_nume", 42.0},
                        {"doc_data", Date{2026, 12, 21}},
                        {"validi", true},
                        {"doc_note", std::string("riga 1\r\nriga 2 <&> \"ok\"")}})
                  .ok());
  // A row of empty values: blank text, zero, empty date, false, empty memo.
  EXPECT_TRUE(t.append_blank().ok());
  // The date is absent here although the row is not blank, which the writer test needs to tell an
  // omitted date from an omitted row. The value -1.25 also puts a sign into the six places of
  // doc_peso.
  EXPECT_TRUE(t.append({{"messaggio", std::string("terza")}, {"doc_peso", -1.25}}).ok());
  return t;
}

// Writes the sample, reads it back and walks the rows with the cursor, so a row lost, doubled or
// moved shows up as a wrong value at that step.
TEST(TableXml, RoundTripKeepsEveryTypeAndTheRowOrder) {
  Table t = sample();
  const QString xml = soap::write_table(t).value();
  auto back = soap::read_first_table(xml);
  ASSERT_TRUE(back.ok()) << back.message();
  Table& r = back.value();
  EXPECT_EQ(r.name(), "docma_web");
  ASSERT_EQ(r.structure().size(), kAllTypes.size());
  for (size_t i = 0; i < kAllTypes.size(); ++i) {
    EXPECT_EQ(r.structure()[i].type, kAllTypes[i].type) << i;
    EXPECT_EQ(r.structure()[i].width, kAllTypes[i].width) << i;
    EXPECT_EQ(r.structure()[i].decimals, kAllTypes[i].decimals) << i;
  }
  ASSERT_EQ(r.record_count(), 3u);
  r.go_top();
  EXPECT_EQ(rtrim(r.text("messaggio")), "Perché già più così: àèéìòù €");
  // The length is taken on a QString because text() gives UTF-8, where é is two bytes and € three.
  // The byte count of the padded field would be above 60 although it holds 60 characters.
  EXPECT_EQ(QString::fromStdString(r.text("messaggio")).size(), 60)
      << "C 60 reads back padded to 60 characters";
  EXPECT_DOUBLE_EQ(r.number("doc_peso"), 312.5);
  EXPECT_DOUBLE_EQ(r.number("doc_nume"), 42);
  EXPECT_EQ(r.date("doc_data"), (Date{2026, 12, 21}));
  EXPECT_TRUE(r.logical("validi"));
  // A memo carries no padding, so it is compared exactly. An XML reader turns a raw CR LF into a
  // single LF, hence the CR comes back only because it is written as a character reference.
  EXPECT_EQ(r.text("doc_note"), "riga 1\r\nriga 2 <&> \"ok\"");
  r.skip();
  EXPECT_EQ(rtrim(r.text("messaggio")), "");
  // Read as text and not with number(), since a stored zero would show its digits here while a
  // blank field leaves nothing after trimming.
  EXPECT_EQ(rtrim(r.text("doc_peso")), "") << "a blank number stays blank, never 0";
  EXPECT_EQ(rtrim(r.text("doc_nume")), "");
  EXPECT_TRUE(r.date("doc_data").empty());
  EXPECT_FALSE(r.logical("validi"));
  EXPECT_EQ(r.text("doc_note"), "");
  r.skip();
  EXPECT_EQ(rtrim(r.text("messaggio")), "terza");
  EXPECT_DOUBLE_EQ(r.number("doc_peso"), -1.25);
}

// Looks at the written markup itself, which a round trip can't judge: a writer and a reader
// sharing the same mistake would still agree with each other.
TEST(TableXml, WriterDeclaresUtf8LeavesOutDeletedRowsAndEmptyDates) {
  Table t = sample();
  t.go_top();
  // One skip from the top puts the cursor on row 2, the blank row. It is the one marked deleted,
  // and it is also the position the cursor must still hold at the end.
  t.skip();
  ASSERT_TRUE(t.mark_deleted().ok());
  // The second argument replaces the table's own name in the document. That is why the table read
  // back is called lavor and not docma_web.
  const QString xml = soap::write_table(t, QStringLiteral("lavor")).value();
  EXPECT_TRUE(xml.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")));
  const QByteArray wire = xml.toUtf8();
  EXPECT_TRUE(wire.contains("Perch\xC3\xA9")) << "UTF-8 on the wire";
  EXPECT_TRUE(wire.contains("<doc_data>2026-12-21</doc_data>"));
  // Row 2 is gone as deleted, but row 3 is written and has no date. A count of 1 therefore shows
  // that the element itself was left out, not just the blank row.
  EXPECT_EQ(wire.count("<doc_data>"), 1) << "an empty date is left out";
  // The number is written with the decimals of its field, so 312.5 in an N 6,2 column becomes
  // 312.50.
  EXPECT_TRUE(wire.contains("<doc_peso>312.50</doc_peso>"));
  EXPECT_TRUE(wire.contains("<messaggio>terza</messaggio>")) << "text trimmed of trailing blanks";
  auto back = soap::read_first_table(xml);
  ASSERT_TRUE(back.ok()) << back.message();
  EXPECT_EQ(back->name(), "lavor");
  EXPECT_EQ(back->record_count(), 2u);
  // The caller's cursor did not move.
  EXPECT_EQ(t.recno(), 2u);
}

TEST(TableXml, TextWithoutWindows1252FormIsStoredAsQuestionMark) {
  // The schema limits nome to 10 characters, so the column is C 10 and the six characters of the
  // value fit without being cut.
  const QString xml = QStringLiteral(
      "<NewDataSet><xs:schema id=\"NewDataSet\" xmlns=\"\" "
      "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
      "xmlns:msdata=\"urn:schemas-microsoft-com:xml-msdata\">"
      "<xs:element name=\"NewDataSet\" msdata:IsDataSet=\"true\"><xs:complexType>"
      "<xs:choice minOccurs=\"0\" maxOccurs=\"unbounded\"><xs:element name=\"T\"><xs:complexType>"
      "<xs:sequence><xs:element name=\"nome\" minOccurs=\"0\"><xs:simpleType><xs:restriction "
      "base=\"xs:string\"><xs:maxLength value=\"10\"/></xs:restriction></xs:simpleType>"
      "</xs:element></xs:sequence></xs:complexType></xs:element></xs:choice></xs:complexType>"
      "</xs:element></xs:schema><T><nome>Łódź €</nome></T></NewDataSet>");
  auto t = soap::read_first_table(xml);
  ASSERT_TRUE(t.ok()) << t.message();
  EXPECT_EQ(t->name(), "t") << "the table's name in lower case";
  t->go_top();
  // Ł and ź have no place in Windows-1252 and become one question mark each, while ó and € do have
  // one and are kept. Each lost letter is replaced by a single character, so the length of the
  // text doesn't change.
  EXPECT_EQ(rtrim(t->text("nome")), "?ód? €");
}

// A document as another writer lays it out: rows before nothing but the schema, elements
// in another order, some missing, one unknown, a dateTime, types without facets.
TEST(TableXml, ReaderToleratesOrderMissingAndUnknownElements) {
  // The raw string starts with the XML declaration right after its opening parenthesis, because a
  // declaration is valid only at the very start of a document. The first row uses the diffgr
  // prefix before declaring it, which is legal: a namespace declaration covers the whole tag it
  // stands in.
  const QString xml = QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<!-- answer -->
<Risposta>
  <xs:schema id="Risposta" xmlns="" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:msdata="urn:schemas-microsoft-com:xml-msdata">
    <xs:element name="Risposta" msdata:IsDataSet="true" msdata:UseCurrentLocale="true">
      <xs:complexType>
        <xs:choice minOccurs="0" maxOccurs="unbounded">
          <xs:element name="Macel_Lista">
            <xs:complexType>
              <xs:sequence>
                <xs:element name="mac_prov" type="xs:string" minOccurs="0" />
                <xs:element name="mac_codi" minOccurs="0"><xs:simpleType><xs:restriction base="xs:string"><xs:maxLength value="5" /></xs:restriction></xs:simpleType></xs:element>
                <xs:element name="n_int" type="xs:int" minOccurs="0" />
                <xs:element name="n_dbl" type="xs:double" minOccurs="0" />
                <xs:element name="n_dec" type="xs:decimal" minOccurs="0" />
                <xs:element name="isc_d820" type="xs:dateTime" minOccurs="0" />
                <xs:element name="dim_d820" type="xs:date" minOccurs="0" />
              </xs:sequence>
            </xs:complexType>
          </xs:element>
        </xs:choice>
      </xs:complexType>
    </xs:element>
  </xs:schema>
  <Macel_Lista diffgr:id="x" xmlns:diffgr="urn:schemas-microsoft-com:xml-diffgram-v1">
    <isc_d820>2019-03-04T00:00:00+01:00</isc_d820>
    <mac_codi>00012</mac_codi>
    <sconosciuto>ignorato</sconosciuto>
    <mac_prov>MI</mac_prov>
    <n_int> 7 </n_int>
  </Macel_Lista>
  <Macel_Lista><mac_prov>TO</mac_prov><dim_d820></dim_d820><n_int/><n_dbl>1.5</n_dbl><n_dec>2.25</n_dec></Macel_Lista>
</Risposta>)");
  auto t = soap::read_first_table(xml);
  ASSERT_TRUE(t.ok()) << t.message();
  EXPECT_EQ(t->name(), "macel_lista");
  const auto& s = t->structure();
  // The columns come from the schema alone and in its order. The rows list their elements
  // differently, and sconosciuto, which the schema doesn't declare, adds no eighth column.
  ASSERT_EQ(s.size(), 7u);
  EXPECT_EQ(s[0].type, 'M');  // xs:string without a length
  // The maxLength facet decides the type: with a length of 5 the string becomes C 5, whereas
  // mac_prov, without one, became a memo.
  EXPECT_EQ((std::pair{s[1].type, s[1].width}), (std::pair{'C', 5}));
  // Types without facets get fixed sizes: xs:int becomes N 10,0, while xs:double and xs:decimal
  // both become N 18,4.
  EXPECT_EQ((std::tuple{s[2].type, s[2].width, s[2].decimals}), (std::tuple{'N', 10, 0}));
  EXPECT_EQ((std::tuple{s[3].type, s[3].width, s[3].decimals}), (std::tuple{'N', 18, 4}));
  EXPECT_EQ((std::tuple{s[4].type, s[4].width, s[4].decimals}), (std::tuple{'N', 18, 4}));
  EXPECT_EQ(s[5].type, 'D');
  EXPECT_EQ(s[6].type, 'D');
  ASSERT_EQ(t->record_count(), 2u);
  t->go_top();
  // Compared without trimming because this column is a memo. The next one needs no trimming
  // either, since 00012 fills its five places exactly.
  EXPECT_EQ(t->text("mac_prov"), "MI");
  EXPECT_EQ(t->text("mac_codi"), "00012");
  // The element holds blanks on both sides of the 7, which the reader drops before it converts the
  // number.
  EXPECT_DOUBLE_EQ(t->number("n_int"), 7);
  EXPECT_EQ(t->date("isc_d820"), (Date{2019, 3, 4})) << "the time of a dateTime is dropped";
  EXPECT_TRUE(t->date("dim_d820").empty());
  t->skip();
  EXPECT_EQ(t->text("mac_prov"), "TO");
  // The second row has no mac_codi element, so the field stays blank at its full width of five. It
  // takes nothing over from the row before, which held 00012.
  EXPECT_EQ(t->text("mac_codi"), "     ");
  EXPECT_EQ(rtrim(t->text("n_int")), "") << "an empty number element is the blank number";
  EXPECT_DOUBLE_EQ(t->number("n_dbl"), 1.5);
  EXPECT_DOUBLE_EQ(t->number("n_dec"), 2.25);
}

// A document declaring table `table` with the one text field `field`, without rows.
QString one_field_document(const QString& table, const QString& field) {
  // Both names are escaped so that one holding < or & still gives well-formed XML; otherwise the
  // reader would stop at the markup and never reach its check of names. The two-argument arg()
  // fills %1 and %2 in one pass, so text put in for the first is not searched for the second.
  return QStringLiteral(
             "<NewDataSet><xs:schema id=\"NewDataSet\" xmlns=\"\" "
             "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
             "xmlns:msdata=\"urn:schemas-microsoft-com:xml-msdata\">"
             "<xs:element name=\"NewDataSet\" msdata:IsDataSet=\"true\"><xs:complexType>"
             "<xs:choice minOccurs=\"0\" maxOccurs=\"unbounded\"><xs:element name=\"%1\">"
             "<xs:complexType><xs:sequence><xs:element name=\"%2\" type=\"xs:string\" "
             "minOccurs=\"0\"/></xs:sequence></xs:complexType></xs:element></xs:choice>"
             "</xs:complexType></xs:element></xs:schema></NewDataSet>")
      .arg(table.toHtmlEscaped(), field.toHtmlEscaped());
}

// Table and field names become element names: a name that is not an XML name is refused,
// naming it, by the writer (never written as broken markup) and by the reader.
TEST(TableXml, NamesThatAreNotXmlNamesAreRefusedNamingThem) {
  // The last: a character XML 1.0 names took only from its fifth edition, which the reader
  // of the other side does not take.
  for (const char* bad : {"a b", "a<b", "a:b", "a&b", "1ab", "-ab", ".ab", "a/b", "n\xEF\xBF\xBDome"}) {
    const std::string name = bad;
    // Here only the field's name is bad and the table's is good, so the message can come from the
    // check of fields alone. The table named plain below turns this round, with good names inside
    // and the bad one given as the name to write under.
    Table field_named = Table::in_memory("risp", {{name, 'C', 5, 0}});
    auto w = soap::write_table(field_named);
    ASSERT_FALSE(w.ok()) << bad;
    EXPECT_EQ(w.message(), "la tabella risp non può essere scritta in XML: il nome del campo \"" +
                               name + "\" non è valido");
    Table plain = Table::in_memory("risp", {{"messaggio", 'C', 5, 0}});
    auto renamed = soap::write_table(plain, QString::fromStdString(name));
    ASSERT_FALSE(renamed.ok()) << bad;
    EXPECT_EQ(renamed.message(),
              "la tabella \"" + name + "\" non può essere scritta in XML: il nome non è valido");
    Table other = Table::in_memory("altro", {{"campo", 'C', 5, 0}});
    const Table* both[] = {&other, &field_named};
    // The good table stands first, so the writer meets the bad name after a table it could have
    // written. The whole call must fail all the same, with no document holding just the first
    // table.
    EXPECT_FALSE(soap::write_tables({both[0], both[1]}).ok()) << bad;

    // The reader is given the same bad name twice, once as the field and once as the table. The
    // valid name appears in the message without quotes and the refused one inside them, so a blank
    // or an odd character in it can be seen.
    auto f = soap::read_first_table(one_field_document("risp", QString::fromStdString(name)));
    ASSERT_FALSE(f.ok()) << bad;
    EXPECT_EQ(f.message(),
              "la tabella risp del documento dichiara un campo dal nome non valido: \"" + name + "\"");
    auto t = soap::read_first_table(one_field_document(QString::fromStdString(name), "campo"));
    ASSERT_FALSE(t.ok()) << bad;
    EXPECT_EQ(t.message(),
              "lo schema del documento dichiara una tabella dal nome non valido: \"" + name + "\"");
  }
  // Letters of any alphabet, and digits, '_', '-' and '.' after the first, are XML names.
  Table t = Table::in_memory("città_2", {{"p.netto-1", 'N', 6, 2}, {"_nota", 'C', 5, 0}});
  // The row is added and read back by field name, which shows that the dot and the hyphen pass
  // unchanged through the schema and through the elements of the row.
  ASSERT_TRUE(t.append({{"p.netto-1", 1.5}, {"_nota", std::string("x")}}).ok());
  auto w = soap::write_table(t);
  ASSERT_TRUE(w.ok()) << w.message();
  auto back = soap::read_first_table(w.value());
  ASSERT_TRUE(back.ok()) << back.message();
  back->go_top();
  EXPECT_DOUBLE_EQ(back->number("p.netto-1"), 1.5);
}

// The writer puts the schema in even when there is nothing to list, so an empty answer keeps its
// columns. That sets it apart from a document without a schema, which the reader refuses.
TEST(TableXml, SchemaOnlyDocumentIsATableWithoutRows) {
  Table empty = Table::in_memory("risp", {{"messaggio", 'C', 60, 0}, {"doc_nume", 'N', 10, 0}});
  const QString xml = soap::write_table(empty).value();
  auto t = soap::read_first_table(xml);
  ASSERT_TRUE(t.ok()) << t.message();
  EXPECT_EQ(t->name(), "risp");
  EXPECT_EQ(t->record_count(), 0u);
  EXPECT_TRUE(t->eof());
  EXPECT_EQ(t->structure().size(), 2u);
}

// Both tables share one root and one schema but differ in columns and row counts (1 and 2), so a
// row credited to the wrong table changes a count.
TEST(TableXml, TwoTablesFirstReadOnlyBothReadByReadTables) {
  Table a = Table::in_memory("risp", {{"messaggio", 'C', 20, 0}});
  ASSERT_TRUE(a.append({{"messaggio", std::string("OK primo")}}).ok());
  Table b = Table::in_memory("altro", {{"campo", 'N', 5, 1}});
  ASSERT_TRUE(b.append({{"campo", 1.5}}).ok());
  ASSERT_TRUE(b.append({{"campo", 2.5}}).ok());
  const QString xml = soap::write_tables({&a, &b}).value();

  // The schema also declares altro, and its rows follow in the same document. The reader has to
  // take the first declared table and leave out the rows that belong to the other.
  auto first = soap::read_first_table(xml);
  ASSERT_TRUE(first.ok()) << first.message();
  EXPECT_EQ(first->name(), "risp");
  EXPECT_EQ(first->record_count(), 1u);
  first->go_top();
  EXPECT_EQ(rtrim(first->text("messaggio")), "OK primo");

  auto all = soap::read_tables(xml);
  ASSERT_TRUE(all.ok()) << all.message();
  ASSERT_EQ(all->size(), 2u);
  EXPECT_EQ((*all)[1].name(), "altro");
  EXPECT_EQ((*all)[1].record_count(), 2u);
}

// Ends just after the schema with the root element still open, so that rows can be added behind
// it. It has no XML declaration, which lets a test put a declaration and a DTD in front.
const char* kSchemaOpen =
    "<NewDataSet><xs:schema id=\"NewDataSet\" xmlns=\"\" "
    "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:msdata=\"urn:schemas-microsoft-com:xml-msdata\">"
    "<xs:element name=\"NewDataSet\" msdata:IsDataSet=\"true\"><xs:complexType>"
    "<xs:choice minOccurs=\"0\" maxOccurs=\"unbounded\"><xs:element name=\"risp\"><xs:complexType>"
    "<xs:sequence>"
    "<xs:element name=\"peso\" type=\"xs:double\" minOccurs=\"0\"/>"
    "<xs:element name=\"data\" type=\"xs:date\" minOccurs=\"0\"/>"
    "<xs:element name=\"flag\" type=\"xs:boolean\" minOccurs=\"0\"/>"
    "<xs:element name=\"testo\" type=\"xs:string\" minOccurs=\"0\"/>"
    "</xs:sequence></xs:complexType></xs:element></xs:choice></xs:complexType>"
    "</xs:element></xs:schema>";

// Closes the root that the schema text leaves open. Latin-1 is enough for that text because it is
// plain ASCII; the rows are already a QString and keep their characters.
QString doc(const QString& rows) {
  return QString::fromLatin1(kSchemaOpen) + rows + QStringLiteral("</NewDataSet>");
}

// A value that doesn't fit its column makes the whole read fail instead of leaving a blank. The
// message must let a person find the value: table, field, row counted from 1, and the text as it
// was sent.
TEST(TableXml, InvalidValuesNameTableFieldAndRow) {
  struct Case {
    QString second_row;
    std::string message;
  };
  // The two dates fail for different reasons: 2026-02-30 has the right form but no such day
  // exists, while 21/12/2026 has the wrong form.
  const std::vector<Case> cases = {
      {"<risp><peso>12,5</peso></risp>",
       "tabella risp, campo peso, riga 2: \"12,5\" non è un numero valido"},
      {"<risp><data>2026-02-30</data></risp>",
       "tabella risp, campo data, riga 2: \"2026-02-30\" non è una data valida"},
      {"<risp><data>21/12/2026</data></risp>",
       "tabella risp, campo data, riga 2: \"21/12/2026\" non è una data valida"},
      {"<risp><flag>forse</flag></risp>",
       "tabella risp, campo flag, riga 2: \"forse\" non è un valore logico valido"},
  };
  for (const auto& c : cases) {
    // A valid row comes first so that the fault lies in row 2. With a single row, a reader that
    // reported 1 whatever the row would pass.
    auto t = soap::read_first_table(doc("<risp><peso>1</peso></risp>" + c.second_row));
    ASSERT_FALSE(t.ok()) << c.message;
    EXPECT_EQ(t.message(), c.message);
  }
}

TEST(TableXml, RefusesDtdsEntitiesAndDocumentsThatAreNotTables) {
  struct Case {
    QString xml;
    std::string starts;
  };
  // These prologs stop after the DTD, and doc() supplies the root, so each joined document is well
  // formed. The refusal is therefore due to the DTD and not to broken markup.
  const QString laughs = QStringLiteral(
      "<?xml version=\"1.0\"?><!DOCTYPE NewDataSet [<!ENTITY a \"aaaaaaaaaa\">"
      "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>");
  const QString external = QStringLiteral(
      "<?xml version=\"1.0\"?><!DOCTYPE NewDataSet [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>");
  // The order of the reader's checks shows in these pairs. The same &x; is reported as a DTD when
  // one is declared and as invalid XML when none is. A document without a schema gets its own
  // message, but once its row is left unclosed the XML error is what gets reported.
  const std::vector<Case> cases = {
      {laughs + doc("<risp><testo>&b;</testo></risp>"),
       "il documento della tabella dichiara un DTD"},
      {external + doc("<risp><testo>&x;</testo></risp>"),
       "il documento della tabella dichiara un DTD"},
      {doc("<risp><testo>&x;</testo></risp>"), "il documento della tabella non è XML valido"},
      {QStringLiteral("<NewDataSet><risp><testo>a</testo></risp></NewDataSet>"),
       "il documento della tabella non ha lo schema"},
      {QStringLiteral("<NewDataSet><risp><testo>a</testo></NewDataSet>"),
       "il documento della tabella non è XML valido"},
      {QStringLiteral("OK"), "il documento della tabella non è XML valido"},
      {QString(), "la risposta non contiene un documento XML"},
  };
  for (const auto& c : cases) {
    auto t = soap::read_first_table(c.xml);
    ASSERT_FALSE(t.ok()) << c.starts;
    // Searching backwards from position 0 can match only at the start, so this tests a prefix.
    // What follows it, such as the parser's own detail, is left free.
    EXPECT_EQ(t.message().rfind(c.starts, 0), 0u) << t.message();
  }
}


// Large answers are read by a fast reader that hands anything unusual to QXmlStreamReader;
// both must read a document alike. The same rows spelled with comments, CDATA, references,
// line ends, prefixes and quotes of either kind, and cut short at every kind of place.
TEST(TableXml, EverySpellingOfADocumentReadsAlike) {
  Table t = sample();
  const QString plain = soap::write_table(t).value();
  // Reads a document and writes it again, so two spellings of the same data end as the same text.
  // A failure becomes a string too, starting with "error: ", which lets good and bad documents go
  // through the same comparison.
  auto canonical = [](const QString& xml) -> std::string {
    auto r = soap::read_tables(xml);
    if (!r.ok()) return "error: " + r.message();
    std::vector<const Table*> v;
    for (const Table& x : r.value()) v.push_back(&x);
    return soap::write_tables(v).value().toStdString();
  };
  const std::string expected = canonical(plain);
  // Makes sure the reference is a real document. If the plain text failed to read, every spelling
  // failing in the same way would compare equal and the test would pass without checking anything.
  ASSERT_EQ(expected.rfind("error", 0), std::string::npos) << expected;
  // Replaces only the first occurrence, so a row element changes in row 1 alone. If the writer's
  // layout changes and the pattern is no longer found, the check fails here; without it the
  // unchanged document would be compared with itself.
  auto with = [&](const char* from, const QString& to) {
    QString x = plain;
    const QString what = QString::fromUtf8(from);
    const qsizetype at = x.indexOf(what);
    EXPECT_GE(at, 0) << from;
    return at < 0 ? x : x.replace(at, what.size(), to);
  };
  // Each entry changes the spelling but not the data: 233 and hexadecimal E9 are both é, for
  // instance, and the extra element is ignored because the schema doesn't declare it. All of them
  // can therefore be compared with the one expected text.
  const std::vector<QString> spellings = {
      with("<docma_web>", QStringLiteral("<!-- first row --><docma_web>")),
      with("<messaggio>Perché", QStringLiteral("<messaggio><![CDATA[Perché]]>")),
      with("<messaggio>Perché", QStringLiteral("<messaggio>Perch&#233;")),
      with("<messaggio>Perché", QStringLiteral("<messaggio>Perch&#xE9;")),
      with("riga 1&#13;\n", QStringLiteral("riga 1&#xD;&#10;")),
      with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", QString()),
      with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", QStringLiteral("<?xml version='1.0'?>\n")),
      with("<NewDataSet>", QStringLiteral("<NewDataSet xmlns:d=\"urn:d\">")) + QStringLiteral("\n"),
      with("<doc_peso>312.50</doc_peso>", QStringLiteral("<doc_peso >312.50</doc_peso\t>")),
      with("<validi>true</validi>", QStringLiteral("<validi>true</validi><extra><x>1</x></extra>")),
      with("name=\"docma_web\"", QStringLiteral("name='docma_web'")),
      with("</NewDataSet>", QStringLiteral("</NewDataSet><?end?>")),
  };
  for (const QString& x : spellings) EXPECT_EQ(canonical(x), expected) << x.toStdString();
  // Line ends in text and in attribute values; a comment makes the full reader read it.
  for (const QString& x : {with("riga 1&#13;\n", QStringLiteral("riga 1\r\r\n\n\r")),
                           with("name=\"docma_web\"", QStringLiteral("name=\"docma_web\" extra=\"a\r\nb\tc\"")),
                           with("<doc_nume>42</doc_nume>", QStringLiteral("<doc_nume>\r\n 7\t</doc_nume>"))}) {
    QString full = x;
    // The offset 12 is the length of <NewDataSet>, so the empty comment lands just inside the root
    // and adds no data.
    full.insert(full.indexOf(QLatin1String("<NewDataSet>")) + 12, QLatin1String("<!---->"));
    // Compared with each other and not with the expected text, because these changes alter the
    // values. The raw line ends \r \r\n \n \r, for example, are read as four line feeds, and
    // doc_nume becomes 7.
    EXPECT_EQ(canonical(x), canonical(full)) << x.toStdString();
  }
  // Every way of being wrong gives the full reader's own message.
  for (const QString& broken :
       {plain.left(plain.size() / 2), plain.left(plain.indexOf(u'&') + 2),
        with("</docma_web>", QStringLiteral("</docma_wb>")), with("<docma_web>", QStringLiteral("<docma_web a='1' a='2'>")),
        with("<docma_web>", QStringLiteral("<q:docma_web>")), with("terza", QStringLiteral("ter\x01za"))}) {
    // The broken forms are a cut in the middle, a cut inside a reference, a wrong end tag, a
    // repeated attribute, an undeclared prefix and a control character. Only the start of the
    // message is compared, as the rest depends on the parser and on the place.
    const std::string got = canonical(broken);
    EXPECT_EQ(got.rfind("error: il documento della tabella non è XML valido: ", 0), 0u) << got;
  }
}

}  // namespace

namespace {

TEST(TableXml, ARowThatCannotBeReadFailsTheWholeDocument) {
  // A table sent to the service with a row left out would pass for the whole of it.
  testsupport::TempDir dir("table_xml");
  {
    // The table is made on disk, since the damage has to be done to its bytes. The inner block
    // ends the table's life before its file is read and rewritten below.
    auto made = Table::create(dir.path(), "lavor", {{"c", 'C', 8, 0}, {"m", 'M', 4, 0}});
    ASSERT_TRUE(made.ok()) << made.message();
    for (int i = 0; i < 3; ++i)
      ASSERT_TRUE(made->append({{"c", "r" + std::to_string(i)}, {"m", "memo " + std::to_string(i)}})
                      .ok());
  }
  // Row 2's memo pointer points past the end of the memo file.
  const std::filesystem::path dbf = dir / "lavor.dbf";
  std::string bytes;
  {
    std::ifstream in(dbf, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // The header takes 32 + 64 + 1 + 263 = 360 bytes and a record 13: the deletion flag, eight for c
  // and four for the memo pointer. Adding a field to the table changes both sums.
  const size_t header = 32 + 32 * 2 + 1 + 263, record = 1 + 8 + 4;
  // Skips the header, the first record, and the flag and c of the second: 360 + 13 + 1 + 8 = 382,
  // where the memo pointer of row 2 begins.
  const size_t at = header + record + 1 + 8;
  ASSERT_GT(bytes.size(), at + 4);
  const uint32_t past = 5000;
  // The pointer is stored with its lowest byte first, so 5000, hexadecimal 1388, is written as 88
  // 13 00 00.
  for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char((past >> (8 * i)) & 0xFF);
  {
    // The block closes the stream, so the changed bytes are in the file before the table is
    // opened. Binary mode keeps line-end translation from shifting them.
    std::ofstream out(dbf, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  // Opening must still succeed with the bad pointer in place, so that the failure below comes from
  // writing the rows.
  auto table = Table::open(dir.path(), "lavor", xbase::Share::Exclusive);
  ASSERT_TRUE(table.ok()) << table.message();
  auto xml = soap::write_table(*table);
  ASSERT_FALSE(xml.ok());
  // The row number is that of the record in the file, counted from 1. Rows 1 and 3 are intact, yet
  // the result is an error naming the row and the file, not a document with two rows.
  EXPECT_NE(xml.message().find("riga 2 del file lavor.dbf"), std::string::npos) << xml.message();
}

}  // namespace
