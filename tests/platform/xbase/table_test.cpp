// Table behaviour that file and memory tables share: values, keys and seeks, navigation,
// pack and zap, copies.

#include <algorithm>
#include <cstring>
#include <functional>

#include "platform/xbase/table.h"
#include "xbase_test_util.h"

namespace {

using namespace xbase;
using xbase_test::must;
using xbase_test::read_bytes;
using xbase_test::TempDir;

// No row builder in this file gives peso a value, so it stays blank; it is here as a numeric field
// for the refused key expression "peso". Field positions count from 0, so the valid ones are 0 to
// 4.
const Structure kDocs = {
    {"doc_nume", 'C', 10, 0}, {"doc_tipo", 'C', 1, 0}, {"doc_ragi", 'C', 20, 0},
    {"mat_data", 'D', 8, 0},  {"peso", 'N', 6, 2},
};

// Rows of the key table: number, type, name, date (yyyymmdd or blank), deleted.
struct Row {
  // Right-aligned to the full width of 10, so that comparing text also compares numbers: "
  // 12" sorts before "       123" because a blank is below every digit.
  const char* nume;
  const char* tipo;
  const char* ragi;
  // An empty string becomes the empty date, whose DTOS is eight blanks; row 2 depends on this in
  // the docs_d seeks.
  const char* data;
  bool deleted;
};
// Record numbers are positions in this array counted from 1, and the expected lists in check_seeks
// quote them. Inserting or reordering a row means working those lists out again.
const Row kRows[] = {
    {"       123", "1", "peña", "20240305", false},   // 1
    {"       124", "1", "Élan", "", false},           // 2
    {"       123", "2", "zeta", "20240305", false},   // 3
    {"        12", "1", "peña", "20231231", false},   // 4: same upper key as 1
    {"       125", "1", "ábaco", "20240101", true},   // 5: deleted
    {"      1230", "1", "Straße", "20240115", false}, // 6
    {"       126", "2", "àbc", "", false},           // 7
};

// Uses whatever handle it is given, with or without tags or an open operation, so the same rows
// can be loaded in each setting. An ASSERT that fails here leaves this function but not the
// calling test, which goes on with a partly filled table.
void fill(Table& t) {
  for (const Row& r : kRows) {
    ASSERT_TRUE(t.append({{"doc_nume", std::string(r.nume)},
                          {"doc_tipo", std::string(r.tipo)},
                          {"doc_ragi", std::string(r.ragi)},
                          {"mat_data", Date::from_dtos(r.data)}})
                    .ok());
    if (r.deleted) {
      // append leaves the new row current, so the mark falls on the row just added.
      ASSERT_TRUE(t.mark_deleted().ok());
    }
  }
}

// The keys are 11, 20 and 9 characters long. The expressions mix upper and lower case in field and
// function names on purpose, since both must be matched without regard to case.
void make_tags(Table& t) {
  ASSERT_TRUE(t.create_tag("docs_n", "doc_tipo+doc_nume").ok());
  ASSERT_TRUE(t.create_tag("docs_r", "UPPER(doc_ragi)").ok());
  ASSERT_TRUE(t.create_tag("docs_d", "Doc_Tipo + dtos(MAT_DATA)").ok());
}

// One seek and the complete walk that should follow it. An empty `rows` also decides that seek
// must return false.
struct SeekCase {
  const char* tag;
  std::string text;
  bool exact;
  std::vector<uint32_t> rows;  // rows whose key begins with `text`, in order; empty: not found
};

// Expects exactly the rows of kRows and the tags of make_tags. It changes the order and the
// position of the table and ends in record order, so a caller that needs a tag must set it again.
void check_seeks(Table& t, const std::string& what) {
  // In docs_n the live rows of type 1 sort by how many blanks lead the number: row 4 has eight,
  // rows 1 and 2 seven, row 6 six. That gives 4, 1, 2, 6, although row 6 holds the largest number
  // and row 4 was added after 1 and 2.
  const std::vector<SeekCase> cases = {
      {"docs_n", "1       123", false, {1}},
      {"docs_n", "1" + std::string("       123"), true, {1}},
      {"docs_n", "1", false, {4, 1, 2, 6}},          // deleted 5 skipped
      {"docs_n", "1       12", false, {1, 2}},       // prefix, not "1        12"
      {"docs_n", "1       12", true, {}},            // exact: padded, no such key
      {"docs_n", "1       125", false, {}},          // only a deleted row has it
      {"docs_n", "3", false, {}},
      {"docs_n", "", false, {4, 1, 2, 6, 3, 7}},     // empty text: first row, all rows
      {"docs_n", "2       123 ", false, {}},         // longer than the key
      {"docs_r", "PEÑA", false, {1, 4}},             // equal keys in record order
      {"docs_r", "ÉLAN", false, {2}},
      {"docs_r", "élan", false, {}},                 // search text is not upper-cased
      {"docs_r", "STRAßE", false, {6}},              // ß has no one-letter upper form
      {"docs_r", "ÁBACO", false, {}},
      {"docs_r", "ÀBC", false, {7}},                 // à upper-cased in the key
      {"docs_d", "1" + std::string(8, ' '), true, {2}},  // DTOS of the empty date
      {"docs_d", "120240305", false, {1}},
      {"docs_d", "12024", false, {6, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(what + " tag " + c.tag + " seek \"" + c.text + "\"" + (c.exact ? " exact" : ""));
    ASSERT_TRUE(t.set_order(c.tag).ok());
    bool found = t.seek(c.text, c.exact);
    EXPECT_EQ(found, !c.rows.empty());
    if (!found) {
      // A failed seek parks the cursor past the last row. With seven records recno must be 8, and
      // the deleted row counts towards that number.
      EXPECT_TRUE(t.eof());
      EXPECT_EQ(t.recno(), t.record_count() + 1);
      continue;
    }
    std::vector<uint32_t> got;
    // seek stops on the first match, and skip follows the tag from there. Comparing just the first
    // c.text.size() bytes ends the walk at the first key with another beginning; for the empty
    // text each key matches, so the walk runs to the end of the file.
    while (!t.eof() && t.key().compare(0, c.text.size(), c.text) == 0) {
      got.push_back(t.recno());
      t.skip();
    }
    EXPECT_EQ(got, c.rows);
  }
  // Tag names are matched without regard to case: the tag was created as "docs_n".
  ASSERT_TRUE(t.set_order("DOCS_N").ok());
  ASSERT_TRUE(t.seek("1       123"));
  EXPECT_EQ(t.key(), "1       123");
  // Padding counts characters and not UTF-8 bytes: "peña" is four characters, so 16 blanks fill
  // the field of 20 although the string holds 21 bytes.
  EXPECT_EQ(t.text("doc_ragi"), "peña" + std::string(16, ' '));
  ASSERT_TRUE(t.set_order("docs_r").ok());
  ASSERT_TRUE(t.seek("PEÑA"));
  EXPECT_EQ(t.key(), "PEÑA" + std::string(16, ' '));
  ASSERT_TRUE(t.set_order("").ok());
  EXPECT_FALSE(t.seek("1"));  // record order: no seek
}

// The same seeks run on each way a table can come to hold these rows, so file and memory tables
// are held to one set of answers. The inner blocks matter: the first table must be destroyed
// before the files are opened again with Share::Exclusive.
TEST(XbaseKeys, SeeksAndOrderedListingsOnFileMemoryAndReopenedTables) {
  TempDir dir;
  {
    Table t = must(Table::create(dir.path(), "docs", kDocs));
    fill(t);
    make_tags(t);
    check_seeks(t, "file");
  }
  {
    Table t = must(Table::open(dir.path(), "DOCS", Share::Exclusive));
    ASSERT_EQ(t.tags().size(), 3u);
    // Tags are listed in the order they were created, not by name, with the name in upper case and
    // the expression kept as it was typed.
    EXPECT_EQ(t.tags()[2].name, "DOCS_D");
    EXPECT_EQ(t.tags()[2].expression, "Doc_Tipo + dtos(MAT_DATA)");
    check_seeks(t, "reopened");
  }
  Table m = Table::in_memory("docs", kDocs);
  fill(m);
  make_tags(m);
  check_seeks(m, "memory");
  // tags made before the rows are kept up as rows come
  Table m2 = Table::in_memory("docs2", kDocs);
  // Here append itself has to insert each key, where the table before it had its tags built from
  // rows already present. The deleted mark on row 5 also arrives after its key is in the tags.
  make_tags(m2);
  fill(m2);
  check_seeks(m2, "memory, tags first");
  // inside one operation the rows just appended are found before the commit, and after
  TempDir batch_dir;
  Table b = must(Table::create(batch_dir.path(), "docs", kDocs));
  make_tags(b);
  // Everything from here to the commit is pending, yet the seeks must already see it. Checking
  // again after the commit and after reopening shows that the keys found early are also the ones
  // that reach the file.
  b.begin();
  fill(b);
  check_seeks(b, "file, inside an operation");
  ASSERT_TRUE(b.commit().ok());
  check_seeks(b, "file, after the operation");
  ASSERT_TRUE(b.close().ok());
  Table reopened = must(Table::open(batch_dir.path(), "docs", Share::Exclusive));
  check_seeks(reopened, "file, reopened after the operation");
}

// Many rows appended in one operation in no key order, some replaced, deleted or recalled
// on the way: every tag lists them as a sort of the rows does, inside the operation, after
// it and after opening the table again.
TEST(XbaseKeys, RowsOfOneOperationTakeTheirPlacesWhateverOrderTheyCameIn) {
  TempDir dir;
  Table t = must(Table::create(dir.path(), "docs", kDocs));
  make_tags(t);
  // A model of the table kept beside it: element r - 1 holds the values of record r. Each append
  // or replace below must change both, or the comparison in `expected` means nothing.
  std::vector<std::string> nume, tipo;
  uint32_t seed = 7;
  // A fixed seed and unsigned arithmetic that wraps modulo 2^32 give the same sequence on each
  // run, so a failure can be repeated.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  // Compares the tag with an independent sort of the model. It holds `t` by reference, so after
  // the table is closed and assigned anew it checks the reopened one.
  auto expected = [&](const std::string& what) {
    std::vector<uint32_t> order(nume.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i + 1;
    // Stable because equal keys must stay in record order, as in the tag. Numbers below 5000
    // across 3000 rows and three types make such ties common.
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
      return tipo[a - 1] + nume[a - 1] < tipo[b - 1] + nume[b - 1];
    });
    ASSERT_TRUE(t.set_order("docs_n").ok());
    std::vector<uint32_t> got;
    for (t.go_top(); !t.eof(); t.skip()) got.push_back(t.recno());
    EXPECT_EQ(got, order) << what;
    // Element 41 is record 42, so at least 42 rows must exist; the first call comes when there are
    // 1501. The seek checks that the tag can be searched from its root as well as walked in
    // sequence.
    ASSERT_TRUE(t.seek(tipo[41] + nume[41], true)) << what;
  };
  t.begin();
  for (int i = 0; i < 3000; ++i) {
    // Drawn from 0 to 4999 and padded on the left to 10 characters, so 37 becomes eight blanks and
    // "37".
    const std::string n = std::to_string(next() % 5000);
    nume.push_back(std::string(10 - n.size(), ' ') + n);
    tipo.push_back(std::string(1, static_cast<char>('1' + next() % 3)));
    if (i % 2 == 0) {
      ASSERT_TRUE(t.append({{"doc_nume", nume.back()}, {"doc_tipo", tipo.back()}, {"doc_ragi", std::string("r")}}).ok());
    } else {  // the same by position
      ASSERT_TRUE(t.append_by_position({{t.field_index("DOC_NUME"), nume.back()},
                                        {t.field_index("doc_tipo"), tipo.back()},
                                        {t.field_index("doc_ragi"), std::string("r")}})
                      .ok());
    }
    // Happens at i = 50, 147, 244 and so on, 31 times in all. The chosen row lies anywhere from 1
    // to the newest, and type "9" sends its key behind those of types 1 to 3, so a key added
    // within this operation has to be moved before any commit.
    if (i % 97 == 50) {  // the row of a while ago changes its key
      const uint32_t r = 1 + next() % static_cast<uint32_t>(nume.size());
      ASSERT_TRUE(t.go_to(r).ok());
      tipo[r - 1] = "9";
      ASSERT_TRUE(t.replace("doc_tipo", std::string("9")).ok());
    }
    if (i == 1500) expected("halfway through the operation");
  }
  expected("inside the operation");
  // a position the table has not is refused, and nothing is appended
  for (int bad : {-1, static_cast<int>(kDocs.size())}) {
    auto st = t.append_by_position({{0, std::string("1")}, {bad, std::string("x")}});
    EXPECT_FALSE(st.ok());
    EXPECT_NE(st.message().find("docs.dbf non ha un campo alla posizione " + std::to_string(bad)), std::string::npos) << st.message();
  }
  EXPECT_EQ(t.record_count(), nume.size());
  ASSERT_TRUE(t.commit().ok());
  expected("after the operation");
  ASSERT_TRUE(t.close().ok());
  t = must(Table::open(dir.path(), "docs", Share::Exclusive));
  expected("reopened");
}

// Row 3 starts with key "2       123". Changing its type to "1" gives it the key of row 1, so the
// old key must vanish from docs_n and the new one must stand after row 1, whose record number is
// lower.
TEST(XbaseKeys, ReplaceMovesTheKeyAndBadExpressionsAreRefused) {
  Table t = Table::in_memory("docs", kDocs);
  fill(t);
  make_tags(t);
  ASSERT_TRUE(t.set_order("docs_n").ok());
  ASSERT_TRUE(t.seek("2       123"));
  ASSERT_TRUE(t.replace("doc_tipo", std::string("1")).ok());
  EXPECT_FALSE(t.seek("2       123"));
  ASSERT_TRUE(t.seek("1       123"));
  EXPECT_EQ(t.recno(), 1u);
  t.skip();
  EXPECT_EQ(t.recno(), 3u);  // equal keys, record order
  // In turn: a numeric field as key, a plus with nothing after it, a function that is not
  // accepted, an unknown field, dtos on a character field and a missing bracket.
  for (const char* bad : {"peso", "doc_tipo+", "left(doc_ragi,3)", "nofield", "dtos(doc_nume)", "upper(doc_ragi"}) {
    auto st = t.create_tag("bad", bad);
    EXPECT_FALSE(st.ok()) << bad;
  }
  EXPECT_FALSE(t.set_order("nosuch").ok());
  EXPECT_EQ(cp1252_to_utf8(utf8_to_cp1252("àèìòùáéíóúñçäöüÿß")), "àèìòùáéíóúñçäöüÿß");
}

// Names another program padded with NUL bytes instead of blanks: the interior pages hold
// keys that end in NULs, which are read back as blanks (for the writers that pad interior
// keys so) and then bound their child from a little above. Seeks, walks both ways and
// changes of keys still meet every row in its place, on a table of many pages.
TEST(XbaseKeys, KeysThatEndInNulBytesAreFoundAndWalkedInOrder) {
  TempDir dir;
  // The second byte is (r * 7) % 31, from 0 to 30 and so always below the blank, 32. Rows 1 and 32
  // both get 7 there and NULs after it, which makes them equal keys. Each third row may differ in
  // the next byte too.
  auto name_of = [](uint32_t r) {  // "K", a byte below the blank, NULs; equal keys repeat
    std::string n(12, '\0');
    n[0] = 'K';
    n[1] = static_cast<char>((r * 7) % 31);
    if (r % 3 == 0) n[2] = static_cast<char>(r % 5);
    return n;
  };
  // Takes the expected order from the rows themselves and compares it with a walk forwards, a walk
  // backwards and one exact seek for each distinct key.
  auto expect_walks = [&](Table& t, const std::string& what) {
    SCOPED_TRACE(what);
    std::vector<std::pair<std::string, uint32_t>> want;
    // Sorting happens on Windows-1252 bytes, with the record number as second part of the pair, so
    // equal keys fall in record order. value_at reads each row without moving the cursor.
    for (uint32_t r = 1; r <= t.record_count(); ++r) want.push_back({utf8_to_cp1252(std::get<std::string>(*t.value_at(r, "nome"))), r});
    std::sort(want.begin(), want.end());
    std::vector<std::pair<std::string, uint32_t>> got, back;
    // The size limit stops a walk that would circle for ever: it ends after one row too many, and
    // the comparison then fails instead of the test hanging.
    for (t.go_top(); !t.eof() && got.size() <= want.size(); t.skip()) got.push_back({utf8_to_cp1252(t.key()), t.recno()});
    EXPECT_TRUE(got == want) << got.size() << " rows met of " << want.size();
    // Stepping back from the first row leaves the cursor on it and sets bof, so without the bof
    // test that row would be collected again. Inserting at the front turns the backward walk into
    // forward order.
    for (t.go_bottom(); !t.eof() && !t.bof() && back.size() <= want.size(); t.skip(-1))
      back.insert(back.begin(), {utf8_to_cp1252(t.key()), t.recno()});
    EXPECT_TRUE(back == want) << back.size() << " rows met backwards of " << want.size();
    for (size_t i = 0; i < want.size(); ++i) {
      // Equal keys are neighbours in `want`, the lowest record first. An exact seek must land on
      // that first one, so the others are passed over.
      if (i > 0 && want[i].first == want[i - 1].first) continue;
      ASSERT_TRUE(t.seek(cp1252_to_utf8(want[i].first), true)) << "row " << want[i].second;
      EXPECT_EQ(t.recno(), want[i].second);
    }
  };
  {
    Table t = must(Table::create(dir.path(), "nul", {{"nome", 'C', 12, 0}}));
    ASSERT_TRUE(t.create_tag("t_nome", "nome").ok());
    ASSERT_TRUE(t.set_order("t_nome").ok());
    for (uint32_t r = 1; r <= 600; ++r) ASSERT_TRUE(t.append({{"nome", name_of(r)}}).ok());
    expect_walks(t, "filled one row at a time");
    t.begin();
    // Rows 1, 8, 15 up to 596 take another key. They are reached by record number because
    // replacing a key moves the row in the active tag, and a walk with skip would be led astray by
    // its own changes.
    for (uint32_t r = 1; r <= 600; r += 7) {
      ASSERT_TRUE(t.go_to(r).ok());
      ASSERT_TRUE(t.replace("nome", name_of(r * 11)).ok());
    }
    ASSERT_TRUE(t.commit().ok());
    expect_walks(t, "keys changed");
  }
  Table t = must(Table::open(dir.path(), "nul", Share::Exclusive));
  ASSERT_TRUE(t.set_order("t_nome").ok());
  expect_walks(t, "opened again");
}

// Rows read ahead while an operation holds a change of one of them: after the commit the
// row reads as changed, and a further change keeps the first.
TEST(XbaseTable, ARowChangedInAnOperationReadsChangedAfterTheCommit) {
  TempDir dir;
  Table t = must(Table::create(dir.path(), "ahead", {{"nome", 'C', 10, 0}, {"prov", 'C', 2, 0}}));
  for (int i = 1; i <= 20; ++i) ASSERT_TRUE(t.append({{"nome", "riga " + std::to_string(i)}, {"prov", std::string("TO")}}).ok());
  t.begin();
  ASSERT_TRUE(t.go_to(5).ok());
  ASSERT_TRUE(t.replace("nome", std::string("cambiata")).ok());
  int rows = 0;
  // Must stay between the replace and the commit: it is this walk that reads row 5 from the file
  // while its change is still pending.
  for (t.go_top(); !t.eof(); t.skip()) ++rows;  // reads the rows ahead, from the file
  EXPECT_EQ(rows, 20);
  ASSERT_TRUE(t.commit().ok());
  ASSERT_TRUE(t.go_to(5).ok());
  EXPECT_EQ(t.text("nome"), "cambiata  ");
  // Touches the other field on purpose. If the row were written back from an older copy,
  // "cambiata" would be lost, and the reopened table below would show it.
  ASSERT_TRUE(t.replace("prov", std::string("CN")).ok());
  ASSERT_TRUE(t.close().ok());
  Table again = must(Table::open(dir.path(), "ahead", Share::Exclusive));
  ASSERT_TRUE(again.go_to(5).ok());
  EXPECT_EQ(again.text("nome"), "cambiata  ");
  EXPECT_EQ(again.text("prov"), "CN");
}

// Writes one full row, one blank row and one with overlong or rounded values, then checks the
// bytes on disk before reading the values back through a new handle. The inner block closes the
// table first, so the files are complete when they are read raw.
TEST(XbaseTable, EveryTypeRoundTripsThroughTheFiles) {
  TempDir dir;
  const Structure s = {{"nome", 'C', 12, 0}, {"importo", 'N', 10, 2}, {"giorno", 'D', 8, 0},
                       {"attivo", 'L', 1, 0}, {"note", 'M', 4, 0}, {"pezzi", 'N', 5, 0}};
  std::string long_memo(200, 'x');
  // A different letter every ten bytes, 'a' at 0 up to 't' at 190, so a memo with blocks swapped
  // or missing cannot pass for the right one.
  for (int i = 0; i < 200; i += 10) long_memo[i] = static_cast<char>('a' + i / 10);
  {
    Table t = must(Table::create(dir.path(), "Prova", s));
    ASSERT_TRUE(t.append({{"nome", std::string("Peña é€")}, {"importo", 1234.5}, {"giorno", Date{2024, 2, 29}},
                          {"attivo", true}, {"note", std::string("riga 1\r\nriga 2")}, {"pezzi", -42.0}})
                    .ok());
    ASSERT_TRUE(t.append_blank().ok());
    // Text too long for its field is cut to 12 characters without an error, while a number that
    // does not fit is refused. The value -0.005 rounds away from zero to -0.01.
    ASSERT_TRUE(t.append({{"NOME", std::string("troppo lungo per il campo")}, {"importo", -0.005},
                          {"note", long_memo}, {"attivo", false}})
                    .ok());
  }
  EXPECT_TRUE(std::filesystem::exists(dir / "prova.dbf"));
  EXPECT_TRUE(std::filesystem::exists(dir / "prova.fpt"));
  std::string raw = read_bytes(dir / "prova.dbf");
  ASSERT_GE(raw.size(), 32u);
  EXPECT_EQ(static_cast<unsigned char>(raw[0]), 0x30);
  EXPECT_EQ(static_cast<unsigned char>(raw[28]), 0x02);
  EXPECT_EQ(static_cast<unsigned char>(raw[29]), 0x03);
  // 32 bytes of header, 32 for each of six fields, one end mark and 263 more make 488, stored low
  // byte first at offsets 8 and 9.
  const size_t hlen = 32 + 32 * 6 + 1 + 263;
  EXPECT_EQ(static_cast<unsigned char>(raw[8]) | (static_cast<unsigned char>(raw[9]) << 8), hlen);
  EXPECT_EQ(raw[32 + 32 * 6], 0x0D);
  EXPECT_EQ(static_cast<unsigned char>(raw[32 + 32 + 12]), 13);  // IMPORTO at 1 + 12
  // One byte for the deleted mark, then the field widths: 41 in all. The file is therefore 488 + 3
  // * 41 + 1 = 612 bytes, the last being the end mark 0x1A.
  const size_t rlen = 1 + 12 + 10 + 8 + 1 + 4 + 5;
  ASSERT_EQ(raw.size(), hlen + 3 * rlen + 1);
  EXPECT_EQ(raw.back(), 0x1A);
  // The first 32 bytes of the record, leaving out the memo pointer and the last number. The
  // literal is split after \xF1 because the "a" that follows would otherwise be read as another
  // hexadecimal digit.
  EXPECT_EQ(raw.substr(hlen, rlen - 4 - 5), " Pe\xF1" "a \xE9\x80     " "   1234.50" "20240229" "T");
  std::string fpt = read_bytes(dir / "prova.fpt");
  // The length is given because the text contains NULs. Both numbers are stored high byte first:
  // next free block 13 and block size 64. With 8 bytes of block header, the memo of 14 bytes takes
  // one block and the one of 200 takes four.
  EXPECT_EQ(fpt.substr(0, 8), std::string("\0\0\0\x0D\0\0\0\x40", 8));  // 8 + 1 + 4 blocks
  EXPECT_EQ(fpt.size(), 13u * 64);

  Table t = must(Table::open(dir.path(), "PROVA.DBF", Share::Shared));
  EXPECT_EQ(t.structure(), Structure({{"NOME", 'C', 12, 0}, {"IMPORTO", 'N', 10, 2}, {"GIORNO", 'D', 8, 0},
                                      {"ATTIVO", 'L', 1, 0}, {"NOTE", 'M', 4, 0}, {"PEZZI", 'N', 5, 0}}));
  ASSERT_EQ(t.record_count(), 3u);
  EXPECT_EQ(t.recno(), 1u);
  EXPECT_EQ(t.text("nome"), "Peña é€     ");
  EXPECT_EQ(t.number("importo"), 1234.5);
  EXPECT_EQ(t.date("giorno"), (Date{2024, 2, 29}));
  EXPECT_TRUE(t.logical("attivo"));
  EXPECT_EQ(t.text("note"), "riga 1\r\nriga 2");
  EXPECT_EQ(t.number("pezzi"), -42);
  // The blank row: text and unset numbers read as blanks of the field's width, while the typed
  // readers give 0, the empty date and false.
  t.skip();
  EXPECT_EQ(t.text("nome"), std::string(12, ' '));
  EXPECT_EQ(t.text("importo"), std::string(10, ' '));
  EXPECT_EQ(t.number("importo"), 0);
  EXPECT_TRUE(t.date("giorno").empty());
  EXPECT_EQ(t.text("giorno"), std::string(8, ' '));
  EXPECT_FALSE(t.logical("attivo"));
  EXPECT_EQ(t.text("note"), "");
  t.skip();
  EXPECT_EQ(t.text("nome"), "troppo lungo");
  EXPECT_EQ(t.text("importo"), "     -0.01");
  EXPECT_EQ(*t.read_memo("note"), long_memo);
  EXPECT_FALSE(t.logical("attivo"));
  EXPECT_EQ(std::get<std::string>(t.value("nosuch")), "");
  t.skip();
  EXPECT_TRUE(t.eof());
  // Past the end the fields read as blank; the last row's -0.01 must not show through.
  EXPECT_EQ(t.number("importo"), 0);
  auto rs = Table::read_structure(dir.path(), "prova");
  ASSERT_TRUE(rs.ok());
  EXPECT_EQ(*rs, t.structure());
}

TEST(XbaseTable, NumbersDatesAndLogicals) {
  struct Case {
    int width, decimals;
    Value in;
    const char* stored;  // nullptr: does not fit
  };
  // Halves round away from zero as the decimal number is written, not as its binary form lies:
  // 2.675 gives 2.68. The fit is judged after rounding, so 999.5 becomes 1000 and is too wide for
  // N 3, and -99.5 becomes -100. A result of zero carries no minus sign.
  const Case cases[] = {
      {6, 2, 2.675, "  2.68"},   {6, 2, 1.005, "  1.01"},    {5, 1, -0.05, " -0.1"},
      {4, 0, 0.4, "   0"},       {4, 0, -0.4, "   0"},       {4, 0, 2.5, "   3"},
      {4, 0, -2.5, "  -3"},      {3, 0, -99.0, "-99"},       {3, 0, 999.5, nullptr},
      {3, 0, -99.5, nullptr},    {4, 0, 12345.0, nullptr},   {8, 3, std::string(" 12.5"), "  12.500"},
      {5, 0, true, "    1"},     {10, 2, 1e7, "10000000.00"}, {10, 0, 1e300, nullptr},
  };
  for (const auto& c : cases) {
    Table t = Table::in_memory("n", {{"v", 'N', c.width, c.decimals}});
    ASSERT_TRUE(t.append_blank().ok());
    auto st = t.replace("v", c.in);
    SCOPED_TRACE(std::to_string(c.width) + "." + std::to_string(c.decimals));
    // A case may also fail by length: "10000000.00" has 11 characters for a field of 10, so it
    // takes the refused branch although its text is given.
    if (c.stored && std::strlen(c.stored) <= static_cast<size_t>(c.width)) {
      ASSERT_TRUE(st.ok()) << st.message();
      EXPECT_EQ(t.text("v"), c.stored);
    } else {
      ASSERT_FALSE(st.ok());
      EXPECT_NE(st.message().find("non entra nel campo V (N " + std::to_string(c.width)), std::string::npos)
          << st.message();
      EXPECT_EQ(t.text("v"), std::string(c.width, ' '));  // nothing written
    }
  }
  TempDir dir;
  Table t = must(Table::create(dir.path(), "docma", {{"doc_peso", 'N', 4, 0}, {"d", 'D', 0, 0}, {"l", 'L', 0, 0}}));
  ASSERT_TRUE(t.append_blank().ok());
  auto st = t.replace("doc_peso", 12345.0);
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.message(), "Il valore 12345 non entra nel campo DOC_PESO (N 4) del file docma.dbf");
  // Text with dashes is read as day, month, year, so this is 5 March.
  ASSERT_TRUE(t.replace({{"d", std::string("05-03-2024")}, {"l", std::string("T")}}).ok());
  EXPECT_EQ(t.date("d"), (Date{2024, 3, 5}));
  EXPECT_TRUE(t.logical("l"));
  // A date that does not exist, 30 February, is stored as empty, and an unknown logical as false;
  // neither makes replace fail, unlike a number that is too wide.
  ASSERT_TRUE(t.replace({{"d", std::string("20240230")}, {"l", std::string("?")}}).ok());
  EXPECT_TRUE(t.date("d").empty());
  EXPECT_FALSE(t.logical("l"));
  EXPECT_EQ(Date{}.dtos(), "        ");
  EXPECT_EQ((Date{2024, 1, 9}).dtos(), "20240109");
}

TEST(XbaseTable, NavigationSkipsDeletedRows) {
  Table t = Table::in_memory("nav", {{"c", 'C', 3, 0}});
  t.go_top();
  EXPECT_TRUE(t.eof());
  EXPECT_TRUE(t.bof());
  for (int i = 1; i <= 6; ++i) ASSERT_TRUE(t.append({{"c", std::to_string(i)}}).ok());
  // Leaves 2, 3 and 5 as live rows. Marking a row does not move the cursor, and record_count still
  // counts all six.
  for (uint32_t r : {1u, 4u, 6u}) {
    ASSERT_TRUE(t.go_to(r).ok());
    ASSERT_TRUE(t.mark_deleted().ok());
    EXPECT_TRUE(t.deleted());
  }
  EXPECT_EQ(t.record_count(), 6u);
  std::vector<uint32_t> seen;
  for (t.go_top(); !t.eof(); t.skip()) seen.push_back(t.recno());
  EXPECT_EQ(seen, (std::vector<uint32_t>{2, 3, 5}));
  t.go_bottom();
  EXPECT_EQ(t.recno(), 5u);
  // skip counts live rows: two steps back from 5 are 3 and then 2, with 4 not counted.
  t.skip(-2);
  EXPECT_EQ(t.recno(), 2u);
  EXPECT_FALSE(t.bof());
  // No live row lies before 2, so bof is set and the cursor stays where it was, whereas going past
  // the end leaves the last row.
  t.skip(-1);
  EXPECT_TRUE(t.bof());
  EXPECT_EQ(t.recno(), 2u);
  ASSERT_TRUE(t.go_to(4).ok());  // a deleted row can be visited directly
  EXPECT_TRUE(t.deleted());
  EXPECT_EQ(t.text("c"), "4  ");
  t.skip();
  EXPECT_EQ(t.recno(), 5u);
  // Too large a step stops at the end of the file, and one step back from there returns to the
  // last live row, 5, not to the deleted 6.
  t.skip(5);
  EXPECT_TRUE(t.eof());
  t.skip(-1);
  EXPECT_EQ(t.recno(), 5u);
  EXPECT_FALSE(t.go_to(0).ok());
  EXPECT_FALSE(t.go_to(7).ok());
  ASSERT_TRUE(t.go_to(6).ok());
  ASSERT_TRUE(t.mark_deleted(false).ok());
  t.go_bottom();
  EXPECT_EQ(t.recno(), 6u);
}

// Runs the same steps on a file and a memory table. The two greatest keys belong to deleted rows,
// so going to the bottom has to step back over them: "e" and "d" are passed and "c", row 3, is the
// answer.
TEST(XbaseTable, BottomInTagOrderIsTheLastRowNotDeleted) {
  TempDir dir;
  Table file = must(Table::create(dir.path(), "nav", {{"c", 'C', 3, 0}}));
  Table mem = Table::in_memory("nav", {{"c", 'C', 3, 0}});
  for (Table* t : {&file, &mem}) {
    SCOPED_TRACE(t->in_memory() ? "memory" : "file");
    ASSERT_TRUE(t->create_tag("nav_c", "c").ok());
    // rows in record order 1..5 hold keys e d c b a: the greatest keys are the first rows
    for (const char* k : {"e", "d", "c", "b", "a"}) ASSERT_TRUE(t->append({{"c", std::string(k)}}).ok());
    for (uint32_t r : {1u, 2u}) {
      ASSERT_TRUE(t->go_to(r).ok());
      ASSERT_TRUE(t->mark_deleted().ok());
    }
    ASSERT_TRUE(t->set_order("nav_c").ok());
    t->go_bottom();
    EXPECT_EQ(t->recno(), 3u);
    EXPECT_FALSE(t->deleted());
    t->skip(-1);
    EXPECT_EQ(t->recno(), 4u);
    // From row 4 the first step returns to row 3; the second finds just the deleted rows 2 and 1
    // and ends at the end of the file.
    t->skip();
    t->skip();
    EXPECT_TRUE(t->eof());
    for (uint32_t r : {3u, 4u, 5u}) {
      ASSERT_TRUE(t->go_to(r).ok());
      ASSERT_TRUE(t->mark_deleted().ok());
    }
    t->go_bottom();
    EXPECT_TRUE(t->eof());
  }
}

TEST(XbaseTable, ReadRowLeavesTheCursorWhereItIs) {
  TempDir dir;
  Table t = must(Table::create(dir.path(), "rr", {{"c", 'C', 4, 0}, {"n", 'N', 5, 1}, {"m", 'M', 4, 0}, {"d", 'D', 8, 0}}));
  ASSERT_TRUE(t.append({{"c", std::string("uno")}, {"n", 1.5}, {"m", std::string("primo")}, {"d", Date{2024, 2, 29}}}).ok());
  ASSERT_TRUE(t.append({{"c", std::string("due")}}).ok());
  ASSERT_TRUE(t.mark_deleted().ok());
  ASSERT_TRUE(t.append({{"c", std::string("tre")}}).ok());
  // The cursor is put on the deleted row 2, so that a read which moved it, or replaced its buffer,
  // would show in the checks of recno and text further down.
  ASSERT_TRUE(t.go_to(2).ok());
  auto row = t.read_row(1);
  ASSERT_TRUE(row.ok()) << row.message();
  EXPECT_EQ(row->recno, 1u);
  EXPECT_FALSE(row->deleted);
  ASSERT_EQ(row->values.size(), 4u);
  EXPECT_EQ(std::get<std::string>(row->values[0]), "uno ");
  EXPECT_EQ(std::get<double>(row->values[1]), 1.5);
  EXPECT_EQ(std::get<std::string>(row->values[2]), "primo");
  EXPECT_EQ(std::get<Date>(row->values[3]), (Date{2024, 2, 29}));
  EXPECT_TRUE(t.read_row(2)->deleted);
  EXPECT_EQ(std::get<std::string>(*t.value_at(3, "C")), "tre ");
  EXPECT_EQ(t.recno(), 2u);  // still on row 2
  EXPECT_EQ(t.text("c"), "due ");
  EXPECT_FALSE(t.read_row(0).ok());
  EXPECT_FALSE(t.read_row(4).ok());
  // An unknown field is an error here, while value() gives an empty string for it.
  EXPECT_FALSE(t.value_at(1, "nessuno").ok());
}

TEST(XbaseTable, PackAndZapKeepTagsAndMemos) {
  TempDir dir;
  {
    Table t = must(Table::create(dir.path(), "pz", {{"k", 'C', 4, 0}, {"m", 'M', 4, 0}}));
    ASSERT_TRUE(t.create_tag("pz_k", "k").ok());
    // Keys fall from 99 to 90 as record numbers rise, so tag order is the reverse of record order
    // and a tag not rebuilt by pack would point at wrong rows.
    for (int i = 1; i <= 10; ++i)
      ASSERT_TRUE(t.append({{"k", std::to_string(100 - i)}, {"m", "memo " + std::to_string(i)}}).ok());
    for (uint32_t r : {3u, 5u, 7u}) {
      ASSERT_TRUE(t.go_to(r).ok());
      ASSERT_TRUE(t.mark_deleted().ok());
    }
    ASSERT_TRUE(t.pack().ok());
    EXPECT_EQ(t.record_count(), 7u);
    EXPECT_EQ(t.recno(), 1u);
    std::vector<std::string> memos;
    for (t.go_top(); !t.eof(); t.skip()) memos.push_back(t.text("m"));
    EXPECT_EQ(memos, (std::vector<std::string>{"memo 1", "memo 2", "memo 4", "memo 6", "memo 8", "memo 9", "memo 10"}));
    ASSERT_TRUE(t.set_order("pz_k").ok());
    ASSERT_TRUE(t.seek("92"));
    // Rows 1, 2, 4, 6 and 8 are the first five survivors, so old row 8 is now record 5, and its
    // memo must have followed it.
    EXPECT_EQ(t.recno(), 5u);  // old row 8
    EXPECT_EQ(t.text("m"), "memo 8");
  }
  {
    Table t = must(Table::open(dir.path(), "pz", Share::Exclusive));
    EXPECT_EQ(t.record_count(), 7u);
    ASSERT_TRUE(t.set_order("pz_k").ok());
    ASSERT_TRUE(t.seek("96"));
    EXPECT_EQ(t.text("m"), "memo 4");
    ASSERT_TRUE(t.zap().ok());
    EXPECT_EQ(t.record_count(), 0u);
    EXPECT_TRUE(t.eof());
    // Empty text finds the first row in a filled table, so it fails here just because no row is
    // left.
    EXPECT_FALSE(t.seek(""));
    ASSERT_TRUE(t.append({{"k", std::string("A")}, {"m", std::string("dopo")}}).ok());
  }
  Table t = must(Table::open(dir.path(), "pz", Share::Exclusive));
  ASSERT_EQ(t.tags().size(), 1u);
  EXPECT_EQ(t.record_count(), 1u);
  EXPECT_EQ(t.text("m"), "dopo");
  // Eight blocks of header and one for "dopo": zap emptied the memo file too, or the earlier memos
  // would still take up room.
  EXPECT_EQ(read_bytes(dir / "pz.fpt").size(), 9u * 64);
  ASSERT_TRUE(t.set_order("PZ_K").ok());
  EXPECT_TRUE(t.seek("A"));
  ASSERT_TRUE(t.delete_tags().ok());
  EXPECT_FALSE(std::filesystem::exists(dir / "pz.cdx"));
  // The memo bit remains in the header's flag byte and the index bit is gone, in step with the
  // deleted index file.
  EXPECT_EQ(read_bytes(dir / "pz.dbf")[28], 0x02);
}

// Pack puts a new file in place of the old one: a second handle on the old file would
// write rows nobody reads again, so a shared handle may not pack.
TEST(XbaseTable, PackNeedsTheTableToItself) {
  TempDir dir;
  {
    Table t = must(Table::create(dir.path(), "pk", {{"k", 'C', 4, 0}}));
    ASSERT_TRUE(t.create_tag("pk_k", "k").ok());
    for (const char* k : {"A", "B", "C"}) ASSERT_TRUE(t.append({{"k", std::string(k)}}).ok());
  }
  {
    Table a = must(Table::open(dir.path(), "pk", Share::Shared));
    Table b = must(Table::open(dir.path(), "pk", Share::Shared));
    ASSERT_TRUE(a.go_to(2).ok());
    ASSERT_TRUE(a.mark_deleted().ok());
    // Read after row 2 was marked, so the comparison isolates what the refused pack does to the
    // file.
    const std::string before = read_bytes(dir / "pk.dbf");
    const Status packed = a.pack();
    ASSERT_FALSE(packed.ok());
    EXPECT_NE(packed.message().find("pk.dbf"), std::string::npos) << packed.message();
    EXPECT_EQ(read_bytes(dir / "pk.dbf"), before);
    // The other handle must still work after the refusal. Its row "D" is looked for at the end
    // through the tag, which shows that its key was written as well.
    ASSERT_TRUE(b.append({{"k", std::string("D")}}).ok());
  }
  Table t = must(Table::open(dir.path(), "pk", Share::Exclusive));
  EXPECT_EQ(t.record_count(), 4u);
  ASSERT_TRUE(t.pack().ok());
  std::vector<std::string> keys;
  ASSERT_TRUE(t.set_order("pk_k").ok());
  for (t.go_top(); !t.eof(); t.skip()) keys.push_back(t.text("k"));
  EXPECT_EQ(keys, (std::vector<std::string>{"A   ", "C   ", "D   "}));
}

TEST(XbaseTable, CopyToAndAppendFromByFieldName) {
  TempDir dir;
  Table src = must(Table::create(dir.path(), "src", {{"testo", 'C', 10, 0}, {"valore", 'N', 9, 3},
                                                      {"solo_src", 'C', 3, 0}, {"nota", 'M', 4, 0},
                                                      {"giorno", 'D', 8, 0}}));
  struct In {
    const char* testo;
    double valore;
    bool del;
  };
  // The value 12345.678 fills the source's N 9.3 exactly but cannot fit the narrower field of
  // `dst`; it stands last so that earlier rows are copied before the failure.
  const In rows[] = {{"ABCDEFGHIJ", 1.2344, false}, {"x", 1.235, false}, {"gone", 7, true},
                     {"neg", -1.235, false},        {"big", 12345.678, false}};
  for (const In& r : rows) {
    ASSERT_TRUE(src.append({{"testo", std::string(r.testo)}, {"valore", r.valore}, {"solo_src", std::string("zz")},
                            {"nota", std::string("nota ") + r.testo}, {"giorno", Date{2020, 1, 2}}})
                    .ok());
    if (r.del) {
      ASSERT_TRUE(src.mark_deleted().ok());
    }
  }
  ASSERT_TRUE(src.create_tag("src_t", "testo").ok());
  ASSERT_TRUE(src.copy_to(dir.path(), "copia").ok());
  {
    Table c = must(Table::open(dir.path(), "copia", Share::Exclusive));
    EXPECT_EQ(c.structure(), src.structure());
    EXPECT_TRUE(c.tags().empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "copia.cdx"));
    // The deleted row is left out and the rest close up, so "neg", record 4 in the source, is
    // record 3 in the copy.
    ASSERT_EQ(c.record_count(), 4u);
    ASSERT_TRUE(c.go_to(3).ok());
    EXPECT_EQ(c.text("testo"), "neg       ");
    EXPECT_EQ(c.text("nota"), "nota neg");
    EXPECT_EQ(c.date("giorno"), (Date{2020, 1, 2}));
  }
  // Fields are paired by name. Here testo and valore are narrower, giorno is text and takes the
  // date as yyyymmdd, solo_dst has no source and stays blank, and solo_src has no place to go.
  Table dst = Table::in_memory("dst", {{"testo", 'C', 4, 0}, {"valore", 'N', 6, 2}, {"nota", 'M', 4, 0},
                                       {"solo_dst", 'C', 2, 0}, {"giorno", 'C', 8, 0}});
  auto st = dst.append_from(src);
  ASSERT_FALSE(st.ok());
  EXPECT_NE(st.message().find("Il valore 12345.678 non entra nel campo VALORE (N 6.2)"), std::string::npos) << st.message();
  // The row named is the record number in the source, counting the deleted one, and not the fourth
  // row copied.
  EXPECT_NE(st.message().find("riga 5"), std::string::npos) << st.message();
  EXPECT_NE(st.message().find("src.dbf"), std::string::npos) << st.message();
  EXPECT_EQ(st.message().find("*"), std::string::npos);
  ASSERT_EQ(dst.record_count(), 3u);  // the rows before the failing one stay
  std::vector<std::string> got;
  for (dst.go_top(); !dst.eof(); dst.skip())
    got.push_back(dst.text("testo") + "|" + dst.text("valore") + "|" + dst.text("nota") + "|" + dst.text("solo_dst") +
                  "|" + dst.text("giorno"));
  EXPECT_EQ(got, (std::vector<std::string>{"ABCD|  1.23|nota ABCDEFGHIJ|  |20200102",
                                           "x   |  1.24|nota x|  |20200102",
                                           "neg | -1.24|nota neg|  |20200102"}));
  Table mem = must(src.copy_to_memory("mem"));
  EXPECT_TRUE(mem.in_memory());
  EXPECT_EQ(mem.record_count(), 4u);
  mem.go_bottom();
  EXPECT_EQ(mem.text("nota"), "nota big");
  EXPECT_FALSE(src.copy_to(dir.path(), "SRC").ok());  // not onto itself
}

TEST(XbaseTable, FilesAreFoundAndRemovedWhateverTheirCase) {
  TempDir dir;
  { Table t = must(Table::create(dir.path(), "Anag", {{"a", 'C', 1, 0}, {"m", 'M', 4, 0}})); (void)t.create_tag("a", "a"); }
  // On a file system that tells case apart these names differ from the ones create gave, and each
  // file now has its own style, so every one must be looked up separately.
  std::filesystem::rename(dir / "anag.dbf", dir / "ANAG.DBF");
  std::filesystem::rename(dir / "anag.fpt", dir / "Anag.Fpt");
  EXPECT_TRUE(Table::exists(dir.path(), "anag"));
  EXPECT_EQ(Table::find_file(dir.path(), "anag.fpt")->filename(), "Anag.Fpt");
  {
    auto t = Table::open(dir.path(), "anag", Share::Exclusive);
    ASSERT_TRUE(t.ok()) << t.message();
    EXPECT_EQ(t->name(), "anag");
    EXPECT_EQ(t->tags().size(), 1u);
  }
  ASSERT_TRUE(Table::remove(dir.path(), "ANAG").ok());
  // An empty folder shows that the memo and index files went along with the table. Removing a
  // table that is not there counts as success.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  EXPECT_TRUE(Table::remove(dir.path(), "anag").ok());
  auto missing = Table::open(dir.path(), "docma", Share::Shared);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.message(), "Il file docma.dbf non esiste");
  auto bad = Table::create(dir.path(), "x", {{"bad name", 'C', 3, 0}});
  EXPECT_FALSE(bad.ok());
}

}  // namespace
