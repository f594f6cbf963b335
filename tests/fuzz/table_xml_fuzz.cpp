// libFuzzer target: the table XML reader on any bytes, read as the service's answers are
// (UTF-8). Every input must give tables or an Error, never a crash, a hang or a leak, and
// what it reads must write out and read back alike.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/soap/table_xml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString xml = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  auto tables = soap::read_tables(xml);
  if (!tables.ok()) return 0;
  std::vector<const xbase::Table*> all;
  for (const xbase::Table& t : tables.value()) all.push_back(&t);
  auto written = soap::write_tables(all);
  if (!written.ok()) std::abort();  // the names read are XML names
  auto again = soap::read_tables(written.value());
  if (!again.ok() || again.value().size() != all.size()) std::abort();
  for (size_t i = 0; i < all.size(); ++i)
    if (again.value()[i].record_count() != all[i]->record_count()) std::abort();
  return 0;
}
