/*
 * Opens local tables and keeps the eight of a run in numbered slots. sel() fills the slots in
 * slot_order(), while lookup by name takes the slot number from the table's Layout, so the two
 * must agree.
 */
#include "store/data_folder.h"

#include <utility>

#include "store/layouts.h"

namespace store {
namespace {
// Read at each open; changing it does not affect handles already open.
xbase::Share g_default_share = xbase::Share::Shared;
}

xbase::Share default_share() { return g_default_share; }
void set_default_share(xbase::Share share) { g_default_share = share; }

platform::Result<xbase::Table> open_table(const std::filesystem::path& dir, std::string_view name) {
  return xbase::Table::open(dir, name, g_default_share);
}

platform::Result<xbase::Table> open_table(const std::filesystem::path& dir, std::string_view name,
                                          xbase::Share share) {
  return xbase::Table::open(dir, name, share);
}

DataFolder::DataFolder(std::filesystem::path dir) : dir_(std::move(dir)) {}

DataFolder::~DataFolder() { close_all(); }

platform::Status DataFolder::sel() {
  close_all();
  const auto& order = slot_order();
  for (size_t i = 0; i < order.size(); ++i) {
    auto t = xbase::Table::open(dir_, order[i], xbase::Share::Exclusive);
    if (!t.ok()) {
      // Tables opened before the failing one are released too, so a failed sel() leaves no
      // exclusive handles behind.
      close_all();
      return platform::fail("La tabella " + std::string(order[i]) + " non può essere aperta: " + t.message());
    }
    t->go_top();
    slots_[i].emplace(std::move(*t));
  }
  return {};
}

void DataFolder::close_all() {
  for (auto& s : slots_) {
    // The close status is dropped, so a failed close does not keep the remaining slots from being
    // emptied.
    if (s) (void)s->close();
    s.reset();
  }
}

bool DataFolder::all_open() const {
  for (const auto& s : slots_)
    if (!s || !s->is_open()) return false;
  return true;
}

xbase::Table* DataFolder::table(int slot) {
  // Slots count from 1 and the array from 0: slot 6 is element 5.
  if (slot < 1 || slot > static_cast<int>(slots_.size())) return nullptr;
  auto& s = slots_[static_cast<size_t>(slot - 1)];
  return s && s->is_open() ? &*s : nullptr;
}

xbase::Table* DataFolder::table(std::string_view name) {
  const Layout* l = find_layout(name);
  return l ? table(l->slot) : nullptr;
}

}  // namespace store
