/*
 * Defines the expected structure of the eight tables as data built in code. The field functions
 * list columns in table order, make_layouts() joins them with slots, tags and messages, and
 * layouts() builds the result once and shares it. find_layout() and layout() hand out pointers and
 * references into that shared list. Two variants, lotti_loading_layout() and docma_67_fields(),
 * are derived from the current lists, so a change to the lotti or docma fields reaches them as
 * well.
 */
#include "store/layouts.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace store {
namespace {

using xbase::Field;
using xbase::Structure;

// Only ASCII letters are changed, so the result does not depend on the locale.
std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// Names are stored in upper case whatever the caller writes, so code that compares Field names
// directly must use upper case too.
Field C(std::string_view name, int width) { return {upper(name), 'C', width, 0}; }
// The width includes the decimal point and the decimals: N(name, 6, 2) has room for 999.99.
Field N(std::string_view name, int width, int decimals = 0) { return {upper(name), 'N', width, decimals}; }
Field D(std::string_view name) { return {upper(name), 'D', 8, 0}; }
// The column holds only a reference to text kept in the memo file, so its width does not limit the
// text.
Field M(std::string_view name) { return {upper(name), 'M', 4, 0}; }

// Appended wherever the table has these columns, which is not always at the end: docma, lotti,
// macel and ris add more fields after them. lavor lists the same four itself, in another order.
void stamp_fields(Structure& s) {
  s.push_back(C("data_ins", 13));
  s.push_back(C("data_mod", 13));
  s.push_back(C("utente", 10));
  s.push_back(C("validi", 1));
}

Structure docma_fields() {
  Structure s{C("doc_nume", 10), C("doc_tipo", 1), C("doc_matr", 14), D("doc_data"),
              C("pro_prov", 2),  C("pro_codi", 5), C("tra_prov", 2),  C("tra_codi", 5),
              C("int_prov", 2),  C("int_codi", 5), C("con_prov", 2),  C("con_codi", 5),
              D("mat_data"),     C("mat_prov", 2), C("mat_codi", 5),  C("mat_nume", 10)};
  // Each prefix adds four columns, from MS_PROV, MS_CODI, MS_PESO and MS_CHIP to the PD group, 32
  // in all.
  for (const char* p : {"ms", "md", "as", "ls", "ps", "ad", "ld", "pd"}) {
    const std::string part(p);
    s.push_back(C(part + "_prov", 2));
    s.push_back(C(part + "_codi", 5));
    s.push_back(N(part + "_peso", 3));
    s.push_back(C(part + "_chip", 8));
  }
  s.push_back(C("doc_seur", 1));
  s.push_back(C("doc_ingr", 1));
  s.push_back(N("doc_peso", 4));
  s.push_back(M("doc_note"));
  stamp_fields(s);
  // The same eight prefixes in a different order and after the stamp fields. Merging this loop
  // with the one above would change the column order of newly built tables.
  for (const char* p : {"md", "ms", "ad", "ld", "pd", "as", "ls", "ps"}) s.push_back(N(std::string(p) + "_resa", 3));
  s.push_back(C("doc_fatt", 1));
  s.push_back(C("doc_tani", 1));
  s.push_back(C("doc_conf", 1));
  s.push_back(D("data_fat"));
  s.push_back(C("lab_prov", 2));
  s.push_back(C("lab_codi", 5));
  s.push_back(C("lab_intp", 2));
  s.push_back(C("lab_intc", 5));
  s.push_back(C("doc_web", 1));
  return s;
}

Structure lotti_fields() {
  Structure s{C("lab_prov", 2),  C("lab_codi", 5),  C("int_prov", 2),  C("int_codi", 5),
              C("lotto_n", 10),  C("doc_nume", 10), C("doc_tipo", 1),  C("sog_razz", 2),
              C("mad_razz", 2),  C("sog_matr", 14), D("nas_data"),     D("mac_data"),
              C("mac_nume", 10), C("nas_ragi", 27), C("pro_ragi", 27), C("pro_indi", 27),
              C("mac_ragi", 27), C("mac_indi", 27), C("mac_bcee", 10), N("sog_peso", 6, 2)};
  stamp_fields(s);
  // Here each prefix is a whole field name, one character wide, unlike docma where it only starts
  // longer names.
  for (const char* p : {"ms", "md", "as", "ls", "ps", "ad", "ld", "pd"}) s.push_back(C(p, 1));
  s.push_back(D("ing_data"));
  s.push_back(C("ing_boll", 10));
  s.push_back(C("proven", 20));
  s.push_back(D("lav_data"));
  s.push_back(D("esa_data"));
  s.push_back(C("sog_sess", 1));
  s.push_back(N("res_peso", 6, 2));
  // RIGA_1 to RIGA_6 are as wide as the config lines but are named with an underscore and no zero
  // padding, so line_field() does not produce these names.
  for (int i = 1; i <= 6; ++i) s.push_back(C("riga_" + std::to_string(i), 27));
  return s;
}

Structure lavor_fields() {
  return {C("lab_prov", 2),   C("lab_codi", 5),  C("int_prov", 2),  C("int_codi", 5),
          C("lotto_ing", 10), D("lav_data"),     C("lotto_out", 10), C("n_prog", 10),
          N("peso_cer", 7),   C("new_labp", 2),  C("new_labc", 5),  C("new_intp", 2),
          C("new_intc", 5),   C("mac_prov", 2),  C("mac_codi", 5),  C("chip", 10),
          C("ris_prov", 2),   C("ris_codi", 5),  C("lav_dest", 50), C("taglio", 30),
          N("decla", 1),      C("stampa", 1),    C("validi", 1),    C("data_ins", 13),
          C("data_mod", 13),  C("utente", 10)};
}

Structure config_fields() {
  Structure s;
  for (int i = 1; i <= 15; ++i) {
    char name[8];
    // Gives riga01 to riga15, which C() turns into the RIGA01 to RIGA15 that config.cpp asks for.
    // The two formats must change together.
    std::snprintf(name, sizeof name, "riga%02d", i);
    s.push_back(C(name, 27));
  }
  s.push_back(C("varn", 10));
  s.push_back(D("agg_data"));
  return s;
}

Structure macel_fields() {
  Structure s{C("mac_prov", 2),  C("mac_codi", 5),  C("mac_tito", 50), C("mac_sost", 50),
              C("mac_ragi", 50), C("mac_indi1", 40), C("mac_indi2", 40), C("mac_indi3", 40),
              C("mac_indi4", 40), C("mac_sigl", 2), C("mac_cap", 5),   C("mac_tel1", 20),
              C("mac_tel2", 20), C("mac_tel3", 20), C("mac_piva", 11), C("mac_cfis", 16),
              C("mac_cc_n", 20), C("mac_ccpv", 2),  C("mac_mail", 40), C("mac_web", 40),
              D("isc_data"),     C("isc_prot", 20), D("dim_data"),     C("dim_prot", 20)};
  stamp_fields(s);
  s.push_back(D("isc_d820"));
  s.push_back(C("isc_p820", 20));
  s.push_back(D("dim_d820"));
  s.push_back(C("dim_p820", 20));
  // The pairs are interleaved: MAT_PRO1, MAT_COD1, MAT_PRO2, MAT_COD2 and so on up to 4.
  for (int i = 1; i <= 4; ++i) {
    s.push_back(C("mat_pro" + std::to_string(i), 2));
    s.push_back(C("mat_cod" + std::to_string(i), 5));
  }
  s.push_back(C("mac_asln", 5));
  s.push_back(C("mac_m_l", 1));
  s.push_back(C("mac_chiu", 20));
  s.push_back(C("mac_bm", 10));
  s.push_back(D("sos_data"));
  s.push_back(C("mac_escl", 1));
  s.push_back(C("mac_sist", 2));
  s.push_back(C("mac_coop", 5));
  s.push_back(C("fat_ragi", 50));
  for (int i = 1; i <= 4; ++i) s.push_back(C("fat_indi" + std::to_string(i), 40));
  s.push_back(C("fat_sigl", 2));
  s.push_back(C("fat_cap", 5));
  s.push_back(N("quo_iscr", 7, 2));
  s.push_back(C("fat_piva", 11));
  s.push_back(M("mac_note"));
  return s;
}

Structure labse_fields() {
  // The memo comes before the stamp fields here, while in ris it comes after them.
  Structure s{C("lab_prov", 2),   C("lab_codi", 5),   C("lab_tito", 50),  C("lab_sost", 50),
              C("lab_ragi", 50),  C("lab_ragic", 15), C("lab_indi1", 40), C("lab_indi2", 40),
              C("lab_indi3", 40), C("lab_indi4", 40), C("lab_indic", 27), C("lab_sigl", 2),
              C("lab_cap", 5),    C("lab_tel1", 20),  C("lab_tel2", 20),  C("lab_tel3", 20),
              C("lab_piva", 11),  C("lab_cfis", 16),  C("lab_cc_n", 20),  C("lab_ccpv", 2),
              D("isc_data"),      C("isc_prot", 20),  D("dim_data"),      C("dim_prot", 20),
              D("isc_d820"),      C("isc_p820", 20),  D("dim_d820"),      C("dim_p820", 20),
              C("lab_asln", 5),   C("lab_chiu", 20),  C("lab_bm", 10),    D("sos_data"),
              C("lab_sist", 2),   C("lab_coop", 5),   C("lab_bcee", 10),  N("quo_iscr", 7, 2),
              M("lab_note")};
  stamp_fields(s);
  return s;
}

Structure ris_fields() {
  Structure s{C("ris_prov", 2),   C("ris_codi", 5),   C("ris_tito", 50),  C("ris_sost", 50),
              C("ris_ragi", 50),  C("ris_ragic", 15), C("ris_indi1", 40), C("ris_indi2", 40),
              C("ris_indi3", 40), C("ris_indi4", 40), C("ris_sigl", 2),   C("ris_cap", 5),
              C("ris_indic", 27), C("ris_tel1", 20),  C("ris_tel2", 20),  C("ris_tel3", 20),
              C("ris_piva", 11),  C("ris_cfis", 16),  C("ris_mail", 50),  C("ris_web", 50),
              C("ris_tipo", 1),   C("ris_chiu", 30),  D("isc_data"),      C("isc_prot", 20),
              D("dim_data"),      C("dim_prot", 20)};
  stamp_fields(s);
  s.push_back(M("ris_note"));
  return s;
}

Structure interm_fields() {
  Structure s{C("int_prov", 2),   C("int_codi", 5),   C("int_ragi", 50),  C("int_indi1", 40),
              C("int_indi2", 40), C("int_indi3", 40), C("int_indi4", 40), C("int_sigl", 2),
              C("int_cap", 5),    C("int_tel1", 20),  C("int_tel2", 20),  C("int_tel3", 20),
              C("int_piva", 11),  C("int_cfis", 16),  D("isc_data"),      D("dim_data"),
              C("pas_web", 10)};
  stamp_fields(s);
  return s;
}

// The register tags share one pattern: code, name, province + upper-case name.
std::vector<TagDef> register_tags(const std::string& table, const std::string& prefix,
                                  const QString& shown_table) {
  const QString p = QString::fromStdString(prefix);
  // Each entry holds the tag name and key expression, then the two texts shown for them. For
  // labse, labse_c is a seven-character key from LAB_PROV and LAB_CODI. labse_n sorts names as
  // stored, whereas labse_p groups by province and ignores case through upper().
  return {
      {table + "_c", prefix + "_prov+" + prefix + "_codi", shown_table + QStringLiteral("_c"),
       p + QStringLiteral("_prov+") + p + QStringLiteral("_codi")},
      {table + "_n", prefix + "_ragi", shown_table + QStringLiteral("_n"), p + QStringLiteral("_ragi")},
      {table + "_p", prefix + "_prov+upper(" + prefix + "_ragi)", shown_table + QStringLiteral("_p"),
       p + QStringLiteral("_prov+upper(") + p + QStringLiteral("_ragi)")},
  };
}

// The order matches the one in which the start-up check runs its table programs. Lookups go by
// name and do not depend on it, but each slot number must equal the table's position in
// slot_order() counted from 1.
std::vector<Layout> make_layouts() {
  std::vector<Layout> out;

  Layout docma;
  docma.name = "docma";
  docma.slot = 1;
  docma.fields = docma_fields();
  // docma_n is 1 + 10 characters, the shape that docma_n() in keys.cpp builds. Numbers are
  // right-aligned, so within a type the text order is also the numeric order. In docma_m, dtos()
  // writes the date as YYYYMMDD, which keeps equal codes in date order.
  docma.tags = {
      {"docma_n", "doc_tipo+doc_nume", QStringLiteral("Docma_n"), QStringLiteral("DOC_TIPO+DOC_NUME")},
      {"docma_c", "doc_matr", QStringLiteral("Docma_c"), QStringLiteral("DOC_MATR")},
      {"docma_p", "pro_prov+pro_codi", QStringLiteral("Docma_p"), QStringLiteral("PRO_PROV+PRO_CODI")},
      {"docma_m", "mat_prov+mat_codi+dtos(mat_data)", QStringLiteral("Docma_m"),
       QStringLiteral("MAT_PROV+MAT_CODI+DTOS(MAT_DATA)")},
  };
  docma.upgraded_message = QStringLiteral("Aggiornamento file docma.dbf completato");
  out.push_back(std::move(docma));

  Layout config;
  // No tags are set for config, which is why reindex_order() leaves it out.
  config.name = "config";
  config.slot = 6;
  config.fields = config_fields();
  config.upgraded_message = QStringLiteral("Aggiornamento file CONFIG.dbf completato");
  out.push_back(std::move(config));

  Layout labse;
  labse.name = "labse";
  labse.slot = 3;
  labse.fields = labse_fields();
  labse.tags = register_tags("labse", "lab", QStringLiteral("Labse"));
  // LAB_NOTE only has to be present; a memo of another width does not cause an upgrade. macel does
  // the same for MAC_NOTE.
  labse.memo_width_checked = false;
  labse.upgraded_message = QStringLiteral("Aggiornamento file labse.dbf completato");
  out.push_back(std::move(labse));

  Layout lavor;
  lavor.name = "lavor";
  lavor.slot = 5;
  lavor.fields = lavor_fields();
  // All parts have fixed widths, so the joined keys line up without separators: 2 + 5 + 10 + 10 +
  // 10 = 37 characters.
  lavor.tags = {
      {"lavor_c", "lab_prov+lab_codi+lotto_ing+lotto_out+n_prog", QStringLiteral("LAVOR_C"),
       QStringLiteral("lab_prov+lab_codi+lotto_ing+lotto_out+n_prog")},
      {"lavor_i", "int_prov+int_codi+lotto_ing+lotto_out+n_prog", QStringLiteral("LAVOR_I"),
       QStringLiteral("int_prov+int_codi+lotto_ing+lotto_out+n_prog")},
  };
  lavor.upgraded_message = QStringLiteral("Aggiornamento file lavor.dbf completato");
  out.push_back(std::move(lavor));

  Layout lotti;
  lotti.name = "lotti";
  lotti.slot = 4;
  lotti.fields = lotti_fields();
  // lotti_c has the same expression and widths as docma_n, so a key built for a document also
  // finds its rows in lotti.
  lotti.tags = {
      {"lotti_n", "lab_prov+lab_codi+lotto_n", QStringLiteral("LOTTI_N"), QStringLiteral("lab_prov+lab_codi+lotto_n")},
      {"lotti_i", "int_prov+int_codi+lotto_n", QStringLiteral("LOTTI_I"), QStringLiteral("int_prov+int_codi+lotto_n")},
      {"lotti_c", "doc_tipo+doc_nume", QStringLiteral("LOTTI_C"), QStringLiteral("doc_tipo+doc_nume")},
  };
  lotti.upgraded_message = QStringLiteral("Aggiornamento file lotti.dbf completato");
  out.push_back(std::move(lotti));

  Layout macel;
  macel.name = "macel";
  macel.slot = 2;
  macel.fields = macel_fields();
  macel.tags = register_tags("macel", "mac", QStringLiteral("Macel"));
  macel.memo_width_checked = false;
  macel.upgraded_message = QStringLiteral("Aggiornamento file macel.dbf completato");
  out.push_back(std::move(macel));

  Layout ris;
  ris.name = "ris";
  ris.slot = 7;
  ris.fields = ris_fields();
  ris.tags = register_tags("ris", "ris", QStringLiteral("Ris"));
  ris.upgraded_message = QStringLiteral("Aggiornamento file RIS.dbf completato");
  out.push_back(std::move(ris));

  Layout interm;
  interm.name = "interm";
  interm.slot = 8;
  interm.fields = interm_fields();
  // register_tags() adds lower-case suffixes, giving INTERM_c; the loop below makes it INTERM_C.
  // Only the shown name changes, not the tag name or the expressions.
  interm.tags = register_tags("interm", "int", QStringLiteral("INTERM"));
  // The intermediaries' tags have always been shown in upper case.
  for (auto& t : interm.tags) t.shown_name = t.shown_name.toUpper();
  interm.upgraded_message = QStringLiteral("Aggiornamento file INTERM.dbf completato");
  out.push_back(std::move(interm));

  return out;
}

// Counterpart of upper(), used to match a caller's spelling against the lower-case Layout names.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

const std::vector<Layout>& layouts() {
  // Built on first call and constant afterwards, so its elements do not move and pointers into it
  // last until the program ends.
  static const std::vector<Layout> all = make_layouts();
  return all;
}

const Layout* find_layout(std::string_view name) {
  // "DOCMA" and "docma" find the same layout; an unknown name falls through to nullptr.
  const std::string n = lower(name);
  for (const auto& l : layouts())
    if (l.name == n) return &l;
  return nullptr;
}

const Layout& lotti_loading_layout() {
  static const Layout l = [] {
    // Works on a copy, so the shared lotti layout keeps its own fields. The name, slot, tags and
    // message carry over, and the three extra columns come after RIGA_6.
    Layout out = layout("lotti");
    out.fields.push_back(C("sog_lgn", 1));
    out.fields.push_back(C("sog_cryp", kLottiCipherWidth));
    out.fields.push_back(C("res_cryp", kLottiCipherWidth));
    return out;
  }();
  return l;
}

// For names fixed in the code. A name that may be unknown belongs in find_layout(), which returns
// nullptr where this one ends the process.
const Layout& layout(std::string_view name) {
  const Layout* l = find_layout(name);
  if (!l) std::abort();  // a programming error: only the eight names are ever passed
  return *l;
}

const std::array<std::string_view, 7>& reindex_order() {
  static constexpr std::array<std::string_view, 7> order{"docma", "macel", "labse", "interm",
                                                         "ris",   "lotti", "lavor"};
  return order;
}

const std::array<std::string_view, 8>& slot_order() {
  // Position plus one is the slot: lotti is element 3 and has slot 4. sel() opens tables by this
  // order and table(name) looks them up by Layout::slot, so changing only one of them would hand
  // out the wrong table.
  static constexpr std::array<std::string_view, 8> order{"docma", "macel",  "labse", "lotti",
                                                         "lavor", "config", "ris",   "interm"};
  return order;
}

const std::array<std::string_view, 8>& reset_order() {
  // The same eight names as slot_order(), but with config first; positions here are not slot
  // numbers.
  static constexpr std::array<std::string_view, 8> order{"config", "docma", "macel", "labse",
                                                         "lotti",  "lavor", "ris",   "interm"};
  return order;
}

const std::array<std::string, 6>& config_default_lines(int record) {
  // Each text is padded to exactly 27 characters, the width of the RIGA fields, and the blanks
  // also centre it. Element 0 goes to RIGA01 and element 5 to RIGA06.
  static const std::array<std::string, 6> type1{
      "CONSORZIO  ALLEVATORI UNITI", "   ARMENTI GENUINI DELLE   ", "  VALLI ORSANESI (KX690VW) ",
      " Castel Velsina Basso - ZV ", "          7T-MRO           ", "Fraz.  Morlena - Vespi - ZV"};
  static const std::array<std::string, 6> type2{
      "          I.G.P.           ", "      GIOVENCO AMBRATO     ", "  DELL'ENTROTERRA MELVANO  ",
      std::string(27, ' '),          "          7T-MRO           ", "Fraz.  Morlena - Vespi - ZV"};
  // Any record other than 2 gets the type "1" lines, so callers must check the number themselves.
  return record == 2 ? type2 : type1;
}

xbase::Structure docma_67_fields() {
  Structure s = docma_fields();
  // Spelled in upper case because C() and N() store names that way; a lower-case entry would match
  // nothing and its field would stay.
  const std::array<std::string_view, 6> later{"INT_PROV", "INT_CODI", "DOC_PESO",
                                              "LAB_INTP", "LAB_INTC", "DOC_WEB"};
  // Removing these six from the 73 current fields leaves 67, in their existing order. A field
  // added to docma_fields() also appears here unless it is listed above.
  std::erase_if(s, [&](const Field& f) { return std::find(later.begin(), later.end(), f.name) != later.end(); });
  return s;
}

}  // namespace store
