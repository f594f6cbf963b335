// The layouts as data: every field of the eight tables, their tags, config's two rows,
// and the document keys.

#include <gtest/gtest.h>

#include <sstream>

#include "store/keys.h"
#include "store/layouts.h"

namespace {

// "name type width[.decimals]" for every field, in order: written out a second time
// here, from the tables users and the service rely on, so a slip in either copy shows.
const std::map<std::string, std::string> kExpected = {
    {"docma",
     "doc_nume C10 doc_tipo C1 doc_matr C14 doc_data D8 pro_prov C2 pro_codi C5 tra_prov C2 tra_codi C5 "
     "int_prov C2 int_codi C5 con_prov C2 con_codi C5 mat_data D8 mat_prov C2 mat_codi C5 mat_nume C10 "
     "ms_prov C2 ms_codi C5 ms_peso N3 ms_chip C8 md_prov C2 md_codi C5 md_peso N3 md_chip C8 "
     "as_prov C2 as_codi C5 as_peso N3 as_chip C8 ls_prov C2 ls_codi C5 ls_peso N3 ls_chip C8 "
     "ps_prov C2 ps_codi C5 ps_peso N3 ps_chip C8 ad_prov C2 ad_codi C5 ad_peso N3 ad_chip C8 "
     "ld_prov C2 ld_codi C5 ld_peso N3 ld_chip C8 pd_prov C2 pd_codi C5 pd_peso N3 pd_chip C8 "
     "doc_seur C1 doc_ingr C1 doc_peso N4 doc_note M4 data_ins C13 data_mod C13 utente C10 validi C1 "
     "md_resa N3 ms_resa N3 ad_resa N3 ld_resa N3 pd_resa N3 as_resa N3 ls_resa N3 ps_resa N3 "
     "doc_fatt C1 doc_tani C1 doc_conf C1 data_fat D8 lab_prov C2 lab_codi C5 lab_intp C2 lab_intc C5 doc_web C1"},
    {"lotti",
     "lab_prov C2 lab_codi C5 int_prov C2 int_codi C5 lotto_n C10 doc_nume C10 doc_tipo C1 sog_razz C2 "
     "mad_razz C2 sog_matr C14 nas_data D8 mac_data D8 mac_nume C10 nas_ragi C27 pro_ragi C27 pro_indi C27 "
     "mac_ragi C27 mac_indi C27 mac_bcee C10 sog_peso N6.2 data_ins C13 data_mod C13 utente C10 validi C1 "
     "ms C1 md C1 as C1 ls C1 ps C1 ad C1 ld C1 pd C1 ing_data D8 ing_boll C10 proven C20 lav_data D8 "
     "esa_data D8 sog_sess C1 res_peso N6.2 riga_1 C27 riga_2 C27 riga_3 C27 riga_4 C27 riga_5 C27 riga_6 C27"},
    {"lavor",
     "lab_prov C2 lab_codi C5 int_prov C2 int_codi C5 lotto_ing C10 lav_data D8 lotto_out C10 n_prog C10 "
     "peso_cer N7 new_labp C2 new_labc C5 new_intp C2 new_intc C5 mac_prov C2 mac_codi C5 chip C10 "
     "ris_prov C2 ris_codi C5 lav_dest C50 taglio C30 decla N1 stampa C1 validi C1 data_ins C13 data_mod C13 "
     "utente C10"},
    {"config",
     "riga01 C27 riga02 C27 riga03 C27 riga04 C27 riga05 C27 riga06 C27 riga07 C27 riga08 C27 riga09 C27 "
     "riga10 C27 riga11 C27 riga12 C27 riga13 C27 riga14 C27 riga15 C27 varn C10 agg_data D8"},
    {"macel",
     "mac_prov C2 mac_codi C5 mac_tito C50 mac_sost C50 mac_ragi C50 mac_indi1 C40 mac_indi2 C40 mac_indi3 C40 "
     "mac_indi4 C40 mac_sigl C2 mac_cap C5 mac_tel1 C20 mac_tel2 C20 mac_tel3 C20 mac_piva C11 mac_cfis C16 "
     "mac_cc_n C20 mac_ccpv C2 mac_mail C40 mac_web C40 isc_data D8 isc_prot C20 dim_data D8 dim_prot C20 "
     "data_ins C13 data_mod C13 utente C10 validi C1 isc_d820 D8 isc_p820 C20 dim_d820 D8 dim_p820 C20 "
     "mat_pro1 C2 mat_cod1 C5 mat_pro2 C2 mat_cod2 C5 mat_pro3 C2 mat_cod3 C5 mat_pro4 C2 mat_cod4 C5 "
     "mac_asln C5 mac_m_l C1 mac_chiu C20 mac_bm C10 sos_data D8 mac_escl C1 mac_sist C2 mac_coop C5 "
     "fat_ragi C50 fat_indi1 C40 fat_indi2 C40 fat_indi3 C40 fat_indi4 C40 fat_sigl C2 fat_cap C5 "
     "quo_iscr N7.2 fat_piva C11 mac_note M4"},
    {"labse",
     "lab_prov C2 lab_codi C5 lab_tito C50 lab_sost C50 lab_ragi C50 lab_ragic C15 lab_indi1 C40 lab_indi2 C40 "
     "lab_indi3 C40 lab_indi4 C40 lab_indic C27 lab_sigl C2 lab_cap C5 lab_tel1 C20 lab_tel2 C20 lab_tel3 C20 "
     "lab_piva C11 lab_cfis C16 lab_cc_n C20 lab_ccpv C2 isc_data D8 isc_prot C20 dim_data D8 dim_prot C20 "
     "isc_d820 D8 isc_p820 C20 dim_d820 D8 dim_p820 C20 lab_asln C5 lab_chiu C20 lab_bm C10 sos_data D8 "
     "lab_sist C2 lab_coop C5 lab_bcee C10 quo_iscr N7.2 lab_note M4 data_ins C13 data_mod C13 utente C10 "
     "validi C1"},
    {"ris",
     "ris_prov C2 ris_codi C5 ris_tito C50 ris_sost C50 ris_ragi C50 ris_ragic C15 ris_indi1 C40 ris_indi2 C40 "
     "ris_indi3 C40 ris_indi4 C40 ris_sigl C2 ris_cap C5 ris_indic C27 ris_tel1 C20 ris_tel2 C20 ris_tel3 C20 "
     "ris_piva C11 ris_cfis C16 ris_mail C50 ris_web C50 ris_tipo C1 ris_chiu C30 isc_data D8 isc_prot C20 "
     "dim_data D8 dim_prot C20 data_ins C13 data_mod C13 utente C10 validi C1 ris_note M4"},
    {"interm",
     "int_prov C2 int_codi C5 int_ragi C50 int_indi1 C40 int_indi2 C40 int_indi3 C40 int_indi4 C40 int_sigl C2 "
     "int_cap C5 int_tel1 C20 int_tel2 C20 int_tel3 C20 int_piva C11 int_cfis C16 isc_data D8 dim_data D8 "
     "pas_web C10 data_ins C13 data_mod C13 utente C10 validi C1"},
};

// Turns a structure into one string in the notation of kExpected, so a whole layout is compared at
// once and a missing, moved or resized field shows in the failure text. A field SOG_PESO of type
// N, width 6 and 2 decimals becomes "sog_peso N6.2". The order of the fields is part of the
// result.
std::string describe(const xbase::Structure& s) {
  std::string out;
  for (const auto& f : s) {
    std::string name = f.name;
    // The cast matters because std::tolower is undefined for a negative value other than EOF,
    // which a plain char above 127 can be.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The space goes before each field but the first, so the string has no trailing space to upset
    // the exact comparison.
    if (!out.empty()) out += ' ';
    out += name + ' ' + f.type + std::to_string(f.width);
    // Zero decimals are left out: a whole number field reads "N3", not "N3.0", and kExpected has
    // to be written the same way.
    if (f.decimals) out += '.' + std::to_string(f.decimals);
  }
  return out;
}

// Checks each layout twice, by number of fields and by its full description. The count is quicker
// to read when a field has been added or lost. A new field needs a change both in counts and in
// kExpected.
TEST(Layouts, EveryFieldOfTheEightTables) {
  const std::map<std::string, size_t> counts{{"docma", 73}, {"lotti", 45}, {"lavor", 26}, {"config", 17},
                                             {"macel", 58}, {"labse", 41}, {"ris", 31},   {"interm", 21}};
  ASSERT_EQ(store::layouts().size(), 8u);
  for (const auto& l : store::layouts()) {
    SCOPED_TRACE(l.name);
    EXPECT_EQ(l.fields.size(), counts.at(l.name));
    EXPECT_EQ(describe(l.fields), kExpected.at(l.name));
    // describe() lower-cases the names, so a field stored in lower case would still match
    // kExpected. This line is what holds the layouts to upper-case names.
    for (const auto& f : l.fields) EXPECT_EQ(f.name, QString::fromStdString(f.name).toUpper().toStdString());
  }
  // The order of layouts() is a contract of its own. It differs from the slot order and from the
  // order of reindexing: config is second here, sixth among the slots, and is not reindexed.
  std::vector<std::string> order;
  for (const auto& l : store::layouts()) order.push_back(l.name);
  EXPECT_EQ(order, (std::vector<std::string>{"docma", "config", "labse", "lavor", "lotti", "macel", "ris", "interm"}));
}

// Ties each table to its slot number, its memo width flag and the message shown after an upgrade.
// The flag cannot be worked out from the fields: it is false for macel and labse, which both have
// a memo field, and true for lotti, which has none. The messages also differ in case, with CONFIG,
// RIS and INTERM in capitals, so they are compared as whole strings.
TEST(Layouts, SlotsMemoTestsAndMessages) {
  struct Case {
    const char* table;
    int slot;
    bool memo_width;
    const char* message;
  };
  for (const Case& c : std::vector<Case>{
           {"docma", 1, true, "Aggiornamento file docma.dbf completato"},
           {"macel", 2, false, "Aggiornamento file macel.dbf completato"},
           {"labse", 3, false, "Aggiornamento file labse.dbf completato"},
           {"lotti", 4, true, "Aggiornamento file lotti.dbf completato"},
           {"lavor", 5, true, "Aggiornamento file lavor.dbf completato"},
           {"config", 6, true, "Aggiornamento file CONFIG.dbf completato"},
           {"ris", 7, true, "Aggiornamento file RIS.dbf completato"},
           {"interm", 8, true, "Aggiornamento file INTERM.dbf completato"}}) {
    const auto& l = store::layout(c.table);
    EXPECT_EQ(l.slot, c.slot) << c.table;
    EXPECT_EQ(l.memo_width_checked, c.memo_width) << c.table;
    EXPECT_EQ(l.upgraded_message, QString::fromUtf8(c.message)) << c.table;
    // Slots count from 1 and the array from 0, so config in slot 6 is found at index 5.
    EXPECT_EQ(std::string(store::slot_order()[static_cast<size_t>(c.slot - 1)]), c.table);
  }
  // The lookup ignores case and returns the address of the same layout object, not of a copy. The
  // whole name must match: "docma_web" begins with a known name but still gives null.
  EXPECT_EQ(store::find_layout("DOCMA"), &store::layout("docma"));
  EXPECT_EQ(store::find_layout("docma_web"), nullptr);
}

// Joins the tags in reindexing order, so one comparison covers the order of the tables, the order
// of the tags within each, and the four texts of each tag. The first two texts build the index and
// the last two are what the user sees. They differ in case alone, and not uniformly: docma shows
// its expressions in capitals, while macel shows them as built.
TEST(Layouts, TagsShownAndBuilt) {
  std::string all;
  for (std::string_view name : store::reindex_order())
    for (const auto& t : store::layout(name).tags)
      all += t.tag + "|" + t.expression + "|" + t.shown_name.toStdString() + "|" + t.shown_expression.toStdString() + "\n";
  EXPECT_EQ(all,
            "docma_n|doc_tipo+doc_nume|Docma_n|DOC_TIPO+DOC_NUME\n"
            "docma_c|doc_matr|Docma_c|DOC_MATR\n"
            "docma_p|pro_prov+pro_codi|Docma_p|PRO_PROV+PRO_CODI\n"
            "docma_m|mat_prov+mat_codi+dtos(mat_data)|Docma_m|MAT_PROV+MAT_CODI+DTOS(MAT_DATA)\n"
            "macel_c|mac_prov+mac_codi|Macel_c|mac_prov+mac_codi\n"
            "macel_n|mac_ragi|Macel_n|mac_ragi\n"
            "macel_p|mac_prov+upper(mac_ragi)|Macel_p|mac_prov+upper(mac_ragi)\n"
            "labse_c|lab_prov+lab_codi|Labse_c|lab_prov+lab_codi\n"
            "labse_n|lab_ragi|Labse_n|lab_ragi\n"
            "labse_p|lab_prov+upper(lab_ragi)|Labse_p|lab_prov+upper(lab_ragi)\n"
            "interm_c|int_prov+int_codi|INTERM_C|int_prov+int_codi\n"
            "interm_n|int_ragi|INTERM_N|int_ragi\n"
            "interm_p|int_prov+upper(int_ragi)|INTERM_P|int_prov+upper(int_ragi)\n"
            "ris_c|ris_prov+ris_codi|Ris_c|ris_prov+ris_codi\n"
            "ris_n|ris_ragi|Ris_n|ris_ragi\n"
            "ris_p|ris_prov+upper(ris_ragi)|Ris_p|ris_prov+upper(ris_ragi)\n"
            "lotti_n|lab_prov+lab_codi+lotto_n|LOTTI_N|lab_prov+lab_codi+lotto_n\n"
            "lotti_i|int_prov+int_codi+lotto_n|LOTTI_I|int_prov+int_codi+lotto_n\n"
            "lotti_c|doc_tipo+doc_nume|LOTTI_C|doc_tipo+doc_nume\n"
            "lavor_c|lab_prov+lab_codi+lotto_ing+lotto_out+n_prog|LAVOR_C|lab_prov+lab_codi+lotto_ing+lotto_out+n_prog\n"
            "lavor_i|int_prov+int_codi+lotto_ing+lotto_out+n_prog|LAVOR_I|int_prov+int_codi+lotto_ing+lotto_out+n_prog\n");
  // A table without tags would add nothing to the joined string, so config has to be checked by
  // itself.
  EXPECT_TRUE(store::layout("config").tags.empty());
}

// The leading and trailing spaces centre the text and belong to the value, so they are compared
// exactly. The two records differ in their first four lines and share the last two.
TEST(Layouts, ConfigDefaultLinesAreExact) {
  const std::array<std::string, 6> one{"CONSORZIO  ALLEVATORI UNITI", "   ARMENTI GENUINI DELLE   ",
                                       "  VALLI ORSANESI (KX690VW) ", " Castel Velsina Basso - ZV ",
                                       "          7T-MRO           ", "Fraz.  Morlena - Vespi - ZV"};
  const std::array<std::string, 6> two{"          I.G.P.           ", "      GIOVENCO AMBRATO     ",
                                       "  DELL'ENTROTERRA MELVANO  ", "                           ",
                                       "          7T-MRO           ", "Fraz.  Morlena - Vespi - ZV"};
  EXPECT_EQ(store::config_default_lines(1), one);
  EXPECT_EQ(store::config_default_lines(2), two);
  // Each line must fill its C27 field exactly. The texts are plain ASCII, so size() in bytes
  // equals the number of characters. The brackets in the message make stray spaces at either end
  // visible.
  for (int r : {1, 2})
    for (const auto& line : store::config_default_lines(r)) EXPECT_EQ(line.size(), 27u) << "[" << line << "]";
}

// The older list is the current one of 73 fields less six, which gives 67. The space added to each
// name in the search makes it match a whole field name, not the start of a longer one. Without
// int_prov and int_codi, con_prov moves from index 10 to index 8, so a field position taken from
// one list does not fit the other.
TEST(Layouts, OlderDocmaListLacksTheSixLaterFields) {
  auto old = store::docma_67_fields();
  ASSERT_EQ(old.size(), 67u);
  std::string s = describe(old);
  for (const char* gone : {"int_prov", "int_codi", "doc_peso", "lab_intp", "lab_intc", "doc_web"})
    EXPECT_EQ(s.find(std::string(gone) + " "), std::string::npos) << gone;
  EXPECT_EQ(old[8].name, "CON_PROV");  // int_prov/int_codi no longer sit at 9-10
}

// The key is the trimmed type followed by the number in ten places, the same shape as the index
// expression doc_tipo+doc_nume with its C1 and C10 fields. "0123" is read as 123 and becomes seven
// spaces and "123", so leading zeros do not change the key.
TEST(DocumentKey, NumberIsItsValueRightAlignedInTen) {
  struct Case {
    const char* type;
    const char* number;
    const char* key;
  };
  // The limits matter as much as the ordinary cases. 9999999999 fills the ten places and is beyond
  // a 32-bit integer, so the value needs a wider type. One digit more gives ten asterisks, and a
  // minus sign takes up one of the ten places.
  for (const Case& c : std::vector<Case>{
           {"1", "123", "1       123"},
           {"1", "0123", "1       123"},
           {" 2 ", "  77  ", "2        77"},
           {"1", "12.9", "1        12"},      // the decimal part is dropped, not rounded
           {"1", "45abc", "1        45"},     // digits up to the first other character
           {"1", "abc", "1         0"},       // no number: 0
           {"1", "", "1         0"},
           {"1", "-5", "1        -5"},
           {"1", "9999999999", "19999999999"},
           {"1", "99999999999", "1**********"},  // does not fit ten characters
       }) {
    EXPECT_EQ(store::docma_n(QString::fromUtf8(c.type), QString::fromUtf8(c.number)), QString::fromUtf8(c.key))
        << c.number;
  }
  // docma_nume gives the number part alone, without the type in front.
  EXPECT_EQ(store::docma_nume(QStringLiteral("0123")), QStringLiteral("       123"));
}

// The next number is the value read plus one, written without padding or leading zeros: "  0041 "
// is read as 41 and gives "42". Empty or unreadable text counts as 0, so numbering starts at "1".
TEST(DocumentKey, NextNumber) {
  EXPECT_EQ(store::next_varn(QStringLiteral("41")), QStringLiteral("42"));
  EXPECT_EQ(store::next_varn(QStringLiteral("  0041 ")), QStringLiteral("42"));
  EXPECT_EQ(store::next_varn(QStringLiteral("")), QStringLiteral("1"));
  EXPECT_EQ(store::next_varn(QStringLiteral("n/a")), QStringLiteral("1"));
}

}  // namespace
