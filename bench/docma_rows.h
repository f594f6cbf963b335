#pragma once
// Rows of docma as the program stores them: every field filled with a value of its kind,
// a note in one document of ten. Shared by the benchmarks of the engine and the store.

#include <cstdio>
#include <random>
#include <string>
#include <tuple>
#include <utility>

#include "platform/xbase/table.h"

namespace bench_rows {

inline std::string right(int n, int width) {
  std::string s = std::to_string(n);
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), ' ');
  return s;
}

inline std::string digits(std::mt19937& rng, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>('0' + rng() % 10);
  return s;
}

// Document i by field position: doc_tipo '1' or '2', doc_nume i right-aligned in 10, other
// fields by their name and type.
inline xbase::Positional docma_values(int i, std::mt19937& rng, const xbase::Structure& fields) {
  static const char* provinces[] = {"TO", "CN", "AT", "AL", "NO", "VC", "BI", "VB"};
  static const char* users[] = {"controllo", "rossi", "bianchi", "operatore"};
  static const char* notes[] = {
      "Capo giunto con documento di accompagnamento incompleto: verificata la marca auricolare con la banca dati, "
      "peso a freddo rilevato dopo la refrigerazione. Resa conforme.",
      "Mezzena sinistra declassata per ematoma; la destra è regolare. Segnalato all'allevatore (già avvisato per "
      "telefono), certificato emesso per la sola parte conforme.",
  };
  const xbase::Date day{2005 + i % 20, 1 + i % 12, 1 + i % 28};
  xbase::Positional a;
  a.reserve(fields.size());
  for (int at = 0; at < static_cast<int>(fields.size()); ++at) {
    const xbase::Field& f = fields[static_cast<size_t>(at)];
    auto add = [&a, at](auto v) {
      a.emplace_back(std::piecewise_construct, std::forward_as_tuple(at),
                     std::forward_as_tuple(std::in_place_type<decltype(v)>, std::move(v)));
    };
    std::string name = f.name;
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto ends = [&](const char* suffix) {
      std::string s(suffix);
      return name.size() >= s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0;
    };
    switch (f.type) {
      case 'C':
        if (name == "doc_nume") add(right(i, 10));
        else if (name == "doc_tipo") add(std::string(1, static_cast<char>('1' + i % 2)));
        else if (name == "doc_matr") add("IT" + digits(rng, 12));
        else if (ends("_prov")) add(std::string(provinces[rng() % 8]));
        else if (ends("_codi")) add(digits(rng, 5));
        else if (ends("_chip")) add(digits(rng, 8));
        else if (ends("_nume")) add(right(static_cast<int>(rng() % 100000), f.width));
        else if (name == "utente") add(std::string(users[i % 4]));
        else if (name.rfind("data_", 0) == 0) add(day.dtos() + " " + digits(rng, 4));
        else if (f.width == 1) add(std::string(1, "SNU123"[rng() % 6]));
        else add(digits(rng, f.width));
        break;
      case 'N': {
        double top = 1;
        for (int k = 0; k < f.width - (f.decimals ? f.decimals + 1 : 0) && k < 6; ++k) top *= 10;
        double v = static_cast<double>(rng() % static_cast<unsigned>(top));
        if (f.decimals) v += static_cast<double>(rng() % 100) / 100;
        add(v);
        break;
      }
      case 'D': add(day); break;
      case 'L': add(i % 2 == 0); break;
      case 'M':
        if (i % 10 == 0) add(std::string(notes[(i / 10) % 2]));
        break;
      default: break;
    }
  }
  return a;
}

// The same by field name, as the program's forms save a document.
inline xbase::Assignments docma_row(int i, std::mt19937& rng, const xbase::Structure& fields) {
  xbase::Assignments a;
  for (auto& [at, v] : docma_values(i, rng, fields)) a.emplace_back(fields[static_cast<size_t>(at)].name, std::move(v));
  return a;
}

// Appends documents 1..rows to `t` the way a download does: one operation per 10,000, the
// fields by position.
inline void fill_docma(xbase::Table& t, int rows, const xbase::Structure& fields, unsigned seed) {
  std::mt19937 rng(seed);
  t.begin();
  for (int i = 1; i <= rows; ++i) {
    (void)t.append_by_position(docma_values(i, rng, fields));
    if (i % 10000 == 0) {
      (void)t.commit();
      t.begin();
    }
  }
  (void)t.commit();
}

inline std::string docma_n_key(int i) { return std::string(1, static_cast<char>('1' + i % 2)) + right(i, 10); }

}  // namespace bench_rows
