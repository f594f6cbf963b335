#pragma once
// Weights of the outputs, in whole grams.
//
// Every output writes grams (or hundredths of a kg) as integers. They are computed in
// integers from the stored values, never by truncating a binary float: a part of 123 kg
// with yield 83 weighs exactly 102090 g (102.09 kg), not 102089.
//
// Group weight: the sum over the group's parts of the part's weight times its yield
// divided by 100, the yield counting as 80 when it is 0. The cutting document and the
// retailer CSV record use the plain weights (yield_percent = 100).

#include <QString>
#include <cstdint>

#include "platform/result.h"

namespace emission {

// Grams of one part: `kg` whole kilograms (the N 3 part weight of docma) times `resa`
// percent (N 3; 0 counts as 80) / 100. Exact: kg * resa * 10.
int64_t part_grams(int kg, int resa);

// Grams of a weight in kg held as a number with decimals (a processing's certified
// weight), rounded half away from zero to whole grams. Exact for every value of up to
// three decimals that a table holds (102.09 gives 102090).
int64_t grams_from_kg(double kg);

// The six-digit gram fields (scale card 479, laboratory card 423, PDF417 label field 21)
// take at most 999999 g. A weight of 1000 kg or more would shift every later field, so
// it is refused before anything is written, with the message
// "Peso di " + kg + " kg non ammesso: il massimo è 999,999 kg" (kg with 3 decimals, comma).
platform::Status check_six_digit_grams(int64_t grams);

// `grams` zero-filled to `width` digits (callers check the range first).
QString zero_filled(int64_t value, int width);

// Hundredths of a kg, rounded half up from grams (98400 g -> 9840).
int64_t hundredths_of_kg(int64_t grams);

}  // namespace emission
