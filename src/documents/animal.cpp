/*
 * Turns the animal's row into the text of the animal box and judges from that text whether work
 * may go on. The verdict travels as wording, not as a flag: animal_box picks the text and
 * animal_box_blocks searches it for fixed phrases, so the phrases in the two must be changed
 * together.
 */
#include "documents/animal.h"

#include "documents/parts.h"

namespace documents {

bool note_warns_birth_farm(const QString& note) {
  return note.contains(QLatin1String("AZIENDA DI NASCITA"));
}

QString animal_text(const xbase::Table& a) {
  auto f = [&](const char* n) { return q(a.text(n)); };
  return f("sog_razz") + "\r" + "Sesso: " + f("sog_sess") + " Data Nascita: " +
         date_text(a.date("nas_data")) + "\r" + "Allev.: " + f("nas_prov") + f("nas_codi") +
         " " + f("nas_ragi") + "\r" + "Prop.: " + f("pro_prov") + f("pro_codi") + " " +
         f("pro_ragi");
}

QString animal_box(const xbase::Table& a, int operazione, const QString& doc_tipo,
                   const QString& telefono) {
  if (operazione != 1) return animal_text(a);
  // The order of the tests decides: a note holding "OK" or the birth-farm phrase gives the animal
  // text even if it also holds a crossbreed phrase.
  const QString note = q(a.text("sog_note"));
  if (note.contains(QLatin1String("OK")) || note_warns_birth_farm(note)) return animal_text(a);
  // The replacement text still blocks, through "IMPOSSIBILE RECUPERARE INFORMAZIONI". For another
  // document type the note itself is shown and blocks through its crossbreed phrase.
  if (note.contains(QLatin1String("METICCIO DI RAZZA SCONOSCIUTA")) &&
      doc_tipo == QLatin1String("1"))
    return QStringLiteral(
               "IMPOSSIBILE RECUPERARE INFORMAZIONI SULLA PATERNITA' DELL'ANIMALE.\r"
               "CONTATTARE IL CONSORZIO ALLO ") +
           telefono + QStringLiteral(" PER COMUNICARE I DATI FECONDATIVI!");
  return note;
}

bool animal_box_blocks(const QString& box) {
  return box.contains(QLatin1String("IMPOSSIBILE CONTINUARE LA CERTIFICAZIONE")) ||
         box.contains(QLatin1String("METICCIO DI RAZZA SCONOSCIUTA")) ||
         box.contains(QLatin1String("IMPOSSIBILE RECUPERARE INFORMAZIONI"));
}

QString birth_farm_warning() {
  return QStringLiteral(
      "Attenzione azienda di nascita non iscritta\n"
      "E' possibile continuare la certificazione,\n"
      "ma comunicare il nominativo al consorzio!");
}

}  // namespace documents
