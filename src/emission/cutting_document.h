#pragma once
// documento_di_sezionamento: the printed cutting document of a group whose load title
// was just emitted, shown in the print preview and printed after the printer dialog.
//
// Where its facts come from: the animal (breed text, sex) from anima_dati, the farm from
// the document's pro_prov + pro_codi with the animal's farm name and locality, the
// slaughterhouse from the document's mat_prov + mat_codi with the login's name, address
// and EC stamp (the login's slaughterhouse is the only one a controller's documents
// name), the recipient from macel and the document's laboratory from labse.

#include <QString>

#include "emission/emission_context.h"

namespace emission {

// 1 when printed; 0 after a failure (shown in the message dialog) or a cancelled print.
// Stores nothing.
int documento_di_sezionamento(Emission& e, const QString& parte);

}  // namespace emission
