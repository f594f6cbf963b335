/*
 * Defines the field lists of the document work tables and fills docma_web rows from the form. A
 * row is made in two steps: one of the append functions adds it, then aggiungi_dati writes the
 * shared data into the row the cursor stands on. That order matters, because replace() changes
 * whichever row is current. Errors come back as a Status and end the work at the step that failed.
 */
#include "documents/docma_web.h"

#include "documents/parts.h"
#include "store/keys.h"
#include "store/layouts.h"

namespace documents {

namespace {

using xbase::Field;
using xbase::Structure;

// C and N take a width; dates and memos have a fixed one, 8 and 4. No field here has decimals.
Field C(const char* n, int w) { return Field{n, 'C', w, 0}; }
Field N(const char* n, int w) { return Field{n, 'N', w, 0}; }
Field D(const char* n) { return Field{n, 'D', 8, 0}; }
Field M(const char* n) { return Field{n, 'M', 4, 0}; }

// The widest layout, and the source of layout_b, so a field added, moved or resized here changes B
// as well.
Structure layout_c() {
  return {C("cons_r1", 27), C("cons_r2", 27), C("cons_r3", 27), C("cons_r4", 27),
          C("ente_r1", 27), C("ente_r2", 27), C("lotto_n", 10), C("doc_nume", 10),
          C("doc_tipo", 1), C("doc_matr", 14), D("doc_data"),     C("sog_razz", 50),
          C("sog_sess", 10), D("nas_data"),    C("pro_prov", 2),  C("pro_codi", 5),
          C("pro_ragi", 50), C("pro_ragic", 15), C("pro_indic", 27), C("pro_sigl", 2),
          C("nas_prov", 2),  C("nas_codi", 5),  C("nas_ragi", 50), C("nas_sigl", 2),
          C("int_prov", 2),  C("int_codi", 5),  C("lab_intp", 2),  C("lab_intc", 5),
          C("tra_prov", 2),  C("tra_codi", 5),  C("con_prov", 2),  C("con_codi", 5),
          C("con_nome", 50), D("mat_data"),     C("mat_prov", 2),  C("mat_codi", 5),
          C("mat_ragi", 50), C("mat_bcee", 10), C("mat_nume", 10), C("mat_indi", 27),
          C("lab_prov", 2),  C("lab_codi", 5),  C("lab_ragi", 50), C("lab_bcee", 10),
          C("lab_resp", 20), C("des_part", 20), C("des_prov", 2),  C("des_codi", 5),
          C("des_ragi", 50), N("des_peso", 3),  N("des_resa", 3),  C("des_chip", 8),
          C("des_tipo", 1),  N("decla", 1),     C("doc_tani", 1),  C("doc_seur", 1),
          C("doc_ingr", 1),  N("doc_peso", 4),  M("doc_note"),     C("stampa", 1),
          C("chip", 1),      N("cod_uten", 1),  C("data_ins", 13), C("data_mod", 13),
          C("utente", 10),   C("validi", 1)};
}

// B is C without mat_indi; the other fields keep C's order, types and widths, which gives 65
// fields out of 66.
Structure layout_b() {
  Structure s = layout_c();
  std::erase_if(s, [](const Field& f) { return f.name == "mat_indi"; });
  return s;
}

// Written out in full because it is not a plain subset of C: lab_ragi stands before lab_codi, the
// int_ fields come after the tra_ ones, and some widths differ (pro_ragic 27 against 15, lab_resp
// 27 against 20, des_part 2 against 20).
Structure layout_a() {
  return {C("doc_nume", 10), C("doc_tipo", 1),  C("doc_matr", 14), D("doc_data"),
          C("sog_razz", 50), C("sog_sess", 10), D("nas_data"),     C("pro_prov", 2),
          C("pro_codi", 5),  C("pro_ragi", 50), C("pro_ragic", 27), C("pro_indic", 27),
          C("pro_sigl", 2),  C("nas_prov", 2),  C("nas_codi", 5),  C("nas_ragi", 50),
          C("nas_sigl", 2),  C("tra_prov", 2),  C("tra_codi", 5),  C("int_prov", 2),
          C("int_codi", 5),  C("lab_intp", 2),  C("lab_intc", 5),  C("con_prov", 2),
          C("con_codi", 5),  C("con_nome", 50), D("mat_data"),     C("mat_prov", 2),
          C("mat_codi", 5),  C("mat_ragi", 50), C("mat_bcee", 10), C("mat_nume", 10),
          C("lab_prov", 2),  C("lab_ragi", 50), C("lab_codi", 5),  C("lab_bcee", 10),
          C("lab_resp", 27), C("des_part", 2),  C("des_prov", 2),  C("des_codi", 5),
          C("des_ragi", 50), N("des_peso", 3),  N("des_resa", 3),  C("des_chip", 8),
          C("doc_tani", 1),  C("doc_seur", 1),  C("doc_ingr", 1),  N("doc_peso", 4),
          M("doc_note"),     C("data_ins", 13), C("data_mod", 13), C("utente", 10),
          C("validi", 1)};
}

xbase::Value text(const QString& s) { return xbase::Value(s8(s)); }

}  // namespace

xbase::Structure docma_web_structure(Layout layout) {
  switch (layout) {
    case Layout::A: return layout_a();
    case Layout::B: return layout_b();
    case Layout::C: return layout_c();
  }
  // Reached only by a value outside the three enumerators; the structure is then empty.
  return {};
}

// Some widths differ from docma_web's: sog_razz has 30 characters here against 50, sog_sess 7
// against 10, while des_peso has 4 digits against 3. A breed text that fits docma_web can
// therefore be too long for this table.
xbase::Structure accomp_structure() {
  return {C("cons_r1", 27), C("cons_r2", 27), C("cons_r3", 27), C("cons_r4", 27),
          C("ente_r1", 27), C("ente_r2", 27), C("doc_tipo", 1),  C("doc_nume", 10),
          C("doc_matr", 14), C("sog_sess", 7), C("sog_razz", 30), D("nas_data"),
          C("pro_ragi", 50), C("pro_indic", 30), C("mat_ragi", 50), C("mat_bcee", 10),
          D("mat_data"),     C("mat_nume", 10), C("des_ragi", 50), N("des_peso", 4),
          C("lab_resp", 27), C("lab_bcee", 10), C("lab_ragi", 50), C("lotto_n", 10)};
}

platform::Result<xbase::Table> build_docma_web(const std::filesystem::path& dir, Layout layout) {
  // The name is the one DocumentLogic::drop_docma_web removes. The result of the removal below is
  // dropped, as there may be no old copy; a failure to create the table is what ends the build.
  const std::string name(store::kDocmaWeb);
  (void)xbase::Table::remove(dir, name);
  auto t = xbase::Table::create(dir, name, docma_web_structure(layout));
  if (!t) return t.error();
  // The tag orders rows by the recipient's 7-character code, for example "AB" and "00123" as
  // "AB00123". Rows from append_plain_row leave both fields blank and so share a blank key.
  if (auto s = t->create_tag("dest", "des_prov+des_codi"); !s) return s.error();
  return t;
}

QString breed_for_recipient(const QString& sog_razz, const QString& recipient,
                            const QString& doc_tipo) {
  QString r = sog_razz;
  // The test looks for "Incrocio" but the replacement needs the colon, so a text without it passes
  // unchanged.
  if (recipient == QLatin1String("8956786") && doc_tipo == QLatin1String("1") &&
      r.contains(QLatin1String("Incrocio")))
    r.replace(QLatin1String("Incrocio:"), QLatin1String("Tipo genetico: incrocio"));
  // 50 is the width of sog_razz in the three layouts. The new wording is 14 characters longer than
  // the old, so a 45-character text with one "Incrocio:" grows to 59 and loses its last 9.
  return r.left(50);
}

platform::Status aggiungi_dati(xbase::Table& web, const FormState& form, const Login& login,
                               const Tables& registers, const xbase::Table* anima_dati,
                               const QString& recipient, const QString& doc_tipo) {
  (void)login;
  // The values are gathered first and written by the one replace() at the end. The des_ fields are
  // not in the list, so what append_part_row put there stays. doc_seur, doc_ingr and doc_tani are
  // one character wide in the layouts, hence left(1).
  xbase::Assignments a = {
      {"doc_nume", text(store::docma_nume(form.doc_nume))},
      {"doc_tipo", text(doc_tipo)},
      {"doc_data", form.doc_data},
      {"mat_nume", text(form.mat_nume)},
      {"doc_matr", text(form.doc_matr)},
      {"mat_data", form.mat_data},
      {"con_prov", text(form.con_prov)},
      {"con_codi", text(form.con_codi)},
      {"con_nome", text(form.con_nome)},
      {"mat_prov", text(form.mat_prov)},
      {"mat_codi", text(form.mat_codi)},
      {"mat_ragi", text(form.mat_ragi)},
      {"mat_bcee", text(form.mat_bcee)},
      {"doc_seur", text(form.doc_seur.left(1))},
      {"doc_ingr", text(form.doc_ingr.left(1))},
      {"doc_tani", text(form.doc_tani.left(1))},
      {"doc_peso", double(form.doc_peso)},
  };
  // The holder's code goes to lab_intp and lab_intc for a laboratory but to int_prov and int_codi
  // for an intermediary; the name shown in the form goes to lab_resp for both. With no holder
  // these fields are not written.
  if (form.holder == HolderKind::Laboratorio) {
    a.push_back({"lab_intp", text(form.int_prov)});
    a.push_back({"lab_intc", text(form.int_codi)});
    a.push_back({"lab_resp", text(form.int_ragi)});
    // The look-up leaves labse on the laboratory's row: its EC stamp is read there.
    const auto lab_ragi =
        find_name(registers.labse, common::Register::Labse, form.int_prov, form.int_codi);
    // lab_ragi comes from a new look-up in the register, not from the form. An unknown laboratory
    // gets a blank name and a blank stamp, since labse then does not stand on its row.
    a.push_back({"lab_ragi", text(lab_ragi.value_or(QString()))});
    a.push_back({"lab_bcee", text(lab_ragi ? common::trim_right(q(registers.labse->text("lab_bcee")))
                                           : QString())});
  } else if (form.holder == HolderKind::Intermediario) {
    a.push_back({"int_prov", text(form.int_prov)});
    a.push_back({"int_codi", text(form.int_codi)});
    a.push_back({"lab_resp", text(form.int_ragi)});
  }
  // Taken once, so that the insertion and modification stamps of a new row are equal.
  const QString stamp = timestamp_now();
  a.push_back({"data_ins", text(stamp)});
  a.push_back({"data_mod", text(stamp)});
  // utente is 10 characters wide in the layouts, so a longer controller's name is cut.
  a.push_back({"utente", text(form.con_nome.left(10))});
  a.push_back({"validi", text(QStringLiteral("1"))});
  // The animal is optional: a null or closed table, or one standing past its last row, leaves
  // these fields as the append made them.
  if (anima_dati && anima_dati->is_open() && !anima_dati->eof()) {
    // A field missing from the animal table is skipped instead of failing the row. value() keeps
    // the field's type, so nas_data arrives as a date.
    for (const char* f : {"pro_prov", "pro_codi", "pro_ragic", "pro_indic", "pro_sigl",
                          "sog_sess", "nas_data", "nas_prov", "nas_codi", "nas_ragi",
                          "nas_sigl"})
      if (anima_dati->has_field(f)) a.push_back({f, anima_dati->value(f)});
    // The breed is kept out of the loop because its text can depend on the recipient and the
    // document type.
    const QString razz = q(anima_dati->text("sog_razz"));
    a.push_back({"sog_razz", text(breed_for_recipient(razz, recipient, doc_tipo))});
  }
  return web.replace(a);
}

platform::Status append_part_row(xbase::Table& web, const FormState& form, const Login& login,
                                 const Tables& registers, const xbase::Table* anima_dati,
                                 int part, const QString& doc_tipo) {
  // `part` indexes both form.parts and kParts, which must stay in the same order; the range is not
  // checked here, so the caller must pass a valid index.
  const PartBox& p = form.parts[size_t(part)];
  const QString recipient = code7(p.prov, p.codi);
  // The part code is in upper case here, whereas document_logic.cpp uses it as it stands in kParts
  // to build field names. If the append fails, the function returns before aggiungi_dati, which
  // would otherwise overwrite the row that was current before.
  if (auto s = web.append({{"des_part", text(QString::fromLatin1(kParts[size_t(part)].code).toUpper())},
                           {"des_prov", text(p.prov)},
                           {"des_codi", text(p.codi)},
                           {"des_ragi", text(p.ragi)},
                           {"des_peso", double(p.peso)},
                           {"des_resa", double(p.resa)},
                           {"des_chip", text(p.chip)}});
      !s)
    return s;
  return aggiungi_dati(web, form, login, registers, anima_dati, recipient, doc_tipo);
}

platform::Status append_plain_row(xbase::Table& web, const FormState& form, const Login& login,
                                  const Tables& registers, const xbase::Table* anima_dati,
                                  const QString& doc_tipo) {
  if (auto s = web.append_blank(); !s) return s;
  // The empty recipient matches no special breed rule, so the breed is only cut to 50 characters.
  return aggiungi_dati(web, form, login, registers, anima_dati, QString(), doc_tipo);
}

}  // namespace documents
