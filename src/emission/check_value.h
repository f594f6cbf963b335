#pragma once
// The check value of the PDF417 label (field 23) and of the laboratory chip card
// (address 450): ten digits, zero-filled, computed from 37 characters made of
//   the recipient's (label) or laboratory's (card) code   7
//   the slaughter date as ddmmyyyy                        8   (8 blanks when empty)
//   the weight in grams, 6 digits                         6
//   the 16-character identifier (blanks made "0")         16
//
// Weighting and scaling (ours; one routine serves both outputs, so a reader checks both
// the same way): the 37 Windows-1252 bytes b1..b37 are read as the digits of a number in
// base 131, most significant first, and that number is reduced modulo 10^10:
//     v = 0;  for each byte b:  v = (v * 131 + b) mod 10 000 000 000
// The weight of character i is 131^(37-i) mod 10^10, so each position weighs
// differently (a swap of two characters changes the value) and the sum is scaled into
// ten digits by the modulo. Written zero-filled in 10 ("0000012345").

#include <QString>

namespace emission {

// The check value of the four items (each is cut or blank-filled to its width above
// before it is weighed, so a caller cannot shift the positions).
QString check_value(const QString& code7, const QString& date8, const QString& grams6,
                    const QString& identifier16);

}  // namespace emission
