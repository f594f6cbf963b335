#pragma once
// Document keys and document numbers as the tables store them.

#include <QString>

namespace store {

// A document number as docma and lotti store it: the integer value of `number`, right-
// aligned in 10 characters without decimals ("0123", " 123 " and "123" all give seven
// blanks and "123"). The value is read the way the xBase VAL() reads a text: leading
// blanks skipped, an optional sign, then digits up to the first other character (a
// decimal part is dropped, not rounded). A text that holds no number gives 0. A value
// that needs more than 10 characters gives ten asterisks, as a numeric field that
// overflows does; no stored document number comes near it.
QString docma_nume(const QString& number);

// The key of tag docma_n for a document: the type without blanks followed by
// docma_nume(number); docma_n("1", "0123") == "1       123".
QString docma_n(const QString& type, const QString& number);

// The next document number as config.varn holds it: the value of `last_number` (read as
// docma_nume() reads it; no number counts as 0) plus one, as an integer text without
// blanks ("41" -> "42", "" -> "1").
QString next_varn(const QString& last_number);

// The integer value of a text as docma_nume() reads it.
long long text_value(const QString& text);

}  // namespace store
