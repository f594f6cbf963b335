// B+-trees of compact index pages, kept up to date in place (see tag_index.h).

#include "platform/xbase/tag_index.h"

#include "platform/xbase/journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <system_error>
#include <thread>
#include <unordered_set>

namespace xbase::detail {

namespace fs = std::filesystem;
using cdx::Entry;
using cdx::kNoPage;
using cdx::kPageSize;
using platform::fail;
using platform::Status;

namespace {

// A new index starts with this size, so fresh() hands out its first page here, and fetch() refuses
// any pointer below it.
constexpr uint32_t kFirstPage = 1024;  // after the directory header
// Bounds each descent: child pointers that form a loop in a damaged file end in an error or a
// cleared cursor instead of an endless walk.
constexpr int kMaxDepth = 64;
constexpr size_t kCacheLimit = 16384;  // pages kept between operations
constexpr char kMagic[8] = {'z', 'l', 'v', 'c', 'd', 'x', '0', '1'};
// encode() lets disagreement win over current; decode() takes a state it does not know as neither,
// which reads the same as being changed.
constexpr uint32_t kStateCurrent = 1, kStateChanging = 2, kStateDisagrees = 3;

// Little-endian on disk whatever the machine. Two 32-bit fields can share one call: the low half
// lands at p, the high half at p + 4.
void put64(char* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
// Reads n little-endian bytes; n = 4 takes back one half of a pair that put64() wrote together.
uint64_t get64(const char* p, int n = 8) {
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return v;
}

// The order of Entry (key bytes unsigned, a shorter key first, then recno), eight bytes
// at a time: keys are compared far more often than anything else is done.
inline __attribute__((always_inline)) int compare_keys(const char* a, size_t an, const char* b, size_t bn) {
  const size_t n = std::min(an, bn);
  const auto* p = reinterpret_cast<const unsigned char*>(a);
  const auto* q = reinterpret_cast<const unsigned char*>(b);
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, p + i, 8);
    std::memcpy(&y, q + i, 8);
    // Equality does not depend on byte order, so the swap is paid only at the first differing
    // block.
    if (x != y) {
      // A little-endian load puts the first key byte in the lowest place. Swapped, it becomes the
      // most significant, and comparing the integers gives the same answer as comparing the bytes
      // as unsigned from left to right.
      x = __builtin_bswap64(x);
      y = __builtin_bswap64(y);
      return x < y ? -1 : 1;
    }
  }
  for (; i < n; ++i)
    if (p[i] != q[i]) return p[i] < q[i] ? -1 : 1;
  // With a common prefix the shorter key comes first. Searches by prefix rest on this: a probe
  // "RO" stands before "ROMA  ", so the first entry not before it is the first that can begin with
  // "RO".
  return an < bn ? -1 : an > bn ? 1 : 0;
}

// Packs the first 16 key bytes into two integers that compare like the bytes. A shorter key is
// filled with zeros, so "A" and "A" followed by a zero byte give the same heads and the sizes must
// still be compared later.
KeyOrder key_order(const char* key, size_t n, uint32_t recno, uint32_t at) {
  unsigned char b[16] = {};
  std::memcpy(b, key, std::min<size_t>(n, 16));
  uint64_t x, y;
  std::memcpy(&x, b, 8);
  std::memcpy(&y, b + 8, 8);
  return {__builtin_bswap64(x), __builtin_bswap64(y), recno, at};
}

// Sorts `items` into index order; key_of(at) gives the key of the list's entry `at` as
// {bytes, size}. The first 16 bytes decide most comparisons without reading the keys.
template <class KeyOf>
void sort_key_orders(std::vector<KeyOrder>& items, KeyOf key_of) {
  std::sort(items.begin(), items.end(), [&](const KeyOrder& a, const KeyOrder& b) {
    if (a.head != b.head) return a.head < b.head;
    if (a.head2 != b.head2) return a.head2 < b.head2;
    const auto [ka, na] = key_of(a.at);
    const auto [kb, nb] = key_of(b.at);
    // Equal heads and equal sizes of at most 16 bytes mean equal keys, and only the record number
    // is left to compare. A longer key may differ past the heads, and sizes that differ may be
    // hidden by the zero filling.
    if (na > 16 || nb > 16 || na != nb)
      if (const int c = compare_keys(ka, na, kb, nb); c != 0) return c < 0;
    return a.recno < b.recno;
  });
}

// Counts the blanks at the end: "AB  " with kl 4 gives 2, and an all-blank key gives kl.
int trailing_blanks(const char* key, int kl) {
  int t = kl;
  while (t > 0 && key[t - 1] == ' ') --t;
  return kl - t;
}

}  // namespace

// Sorts small fixed-size items in place of the entries, whose keys are strings, then moves each
// entry once to its final place. The 32-bit `at` limits a list to fewer than 2^32 - 1 entries, the
// last value being the mark for a placed one.
void sort_entries(std::vector<Entry>& entries) {
  constexpr uint32_t kPlaced = ~0u;
  const size_t n = entries.size();
  std::vector<KeyOrder> items(n);
  for (size_t i = 0; i < n; ++i)
    items[i] = key_order(entries[i].key.data(), entries[i].key.size(), entries[i].recno, static_cast<uint32_t>(i));
  sort_key_orders(items, [&](uint32_t at) { return std::pair(entries[at].key.data(), entries[at].key.size()); });
  // Entry i takes entry items[i].at, one cycle of the permutation at a time, in place.
  for (size_t i = 0; i < n; ++i) {
    if (items[i].at == i || items[i].at == kPlaced) continue;
    Entry held = std::move(entries[i]);
    size_t j = i;
    // With items' `at` values 2, 0, 1: entry 0 is held, entry 2 moves to place 0, entry 1 to place
    // 2, and the held one to place 1. Each place is filled just after its own entry has been moved
    // out, so one spare entry is enough.
    while (true) {
      const size_t from = items[j].at;
      // Marked as soon as it is read, so the outer loop does not start the same cycle again from
      // another of its places.
      items[j].at = kPlaced;
      if (from == i) {
        entries[j] = std::move(held);
        break;
      }
      entries[j] = std::move(entries[from]);
      j = from;
    }
  }
}

void sort_lists(std::vector<std::vector<Entry>>& lists) {
  // Large lists are sorted side by side, one thread each.
  constexpr size_t kAlone = 20000;
  std::vector<std::thread> helpers;
  std::vector<bool> handed(lists.size(), false);
  // Starts at 1: the first list stays with the calling thread, which would otherwise only wait.
  // The helpers share nothing but the outer vector, whose size does not change while they run, and
  // each sorts a list of its own.
  for (size_t i = 1; i < lists.size(); ++i) {
    if (lists[i].size() < kAlone) continue;
    try {
      helpers.emplace_back([&lists, i] { sort_entries(lists[i]); });
      // Set only once the thread exists; when its creation throws, the flag stays false and the
      // loop below sorts the list on this thread.
      handed[i] = true;
    } catch (const std::system_error&) {  // no thread to be had: sorted here
    }
  }
  for (size_t i = 0; i < lists.size(); ++i)
    if (!handed[i]) sort_entries(lists[i]);
  // The helpers work on the caller's lists by reference, so they must end before the return. A
  // std::thread destroyed while still joinable would also terminate the process.
  for (auto& h : helpers) h.join();
}

// ---- Packed pages ---------------------------------------------------------------------

bool TagIndex::Node::before(size_t i, const KeyRef& e) const {
  // Equal keys are told apart by record number, so entries have one strict order and an entry can
  // be searched for exactly.
  const int c = compare_keys(key(i), key_length, e.key, e.size);
  return c < 0 || (c == 0 && recnos[i] < e.recno);
}

int TagIndex::Node::order(size_t i, const Node& other, size_t j) const {
  if (const int c = compare_keys(key(i), key_length, other.key(j), other.key_length); c != 0) return c;
  return recnos[i] < other.recnos[j] ? -1 : recnos[i] > other.recnos[j] ? 1 : 0;
}

bool TagIndex::Node::after(size_t i, const KeyRef& e) const {
  const int c = compare_keys(e.key, e.size, key(i), key_length);
  return c < 0 || (c == 0 && e.recno < recnos[i]);
}

// Binary search for the first entry not before the probe; gives size() when all of them are before
// it. In an interior page, whose entries are the greatest of each child, that is the first child
// that can hold the probe.
int TagIndex::Node::lower(const KeyRef& probe) const {
  size_t lo = 0, len = size();
  // The search's reads depend on each other: asking for all of the page's keys at once
  // lets the misses overlap.
  const size_t bytes = keys.size();
  for (size_t at = 0; at < bytes; at += 64) __builtin_prefetch(keys.data() + at);
  while (len > 0) {
    const size_t half = len / 2;
    if (before(lo + half, probe)) {
      lo += half + 1;
      len -= half + 1;
    } else {
      len = half;
    }
  }
  return static_cast<int>(lo);
}

// Number of key bytes entry i takes in a packed leaf, after dropping what it shares with the entry
// before it and its trailing blanks. With key length 6, "ROSSI " after "ROMA  " shares 2 bytes and
// ends in 1 blank, so 6 - 2 - 1 = 3 bytes remain.
int TagIndex::Node::stored(size_t i) const {
  const int kl = key_length;
  const char* cur = key(i);
  const int trail = trailing_blanks(cur, kl);
  if (i == 0) return kl - trail;
  const char* prev = key(i - 1);
  const int prev_trail = trailing_blanks(prev, kl);
  int common = 0;
  while (common < kl && prev[common] == cur[common]) ++common;
  // The shared part stops where either key's trailing blanks begin, otherwise blanks would be
  // subtracted twice. "ROMA  " after an equal key has 6 bytes in common but counts 4, and 6 - 4 -
  // 2 = 0.
  const int dup = std::min(common, std::min(kl - prev_trail, kl - trail));
  return kl - dup - trail;
}

// Keys lie end to end in one string, entry i at i * key_length, with the record numbers in a
// parallel vector. `k` must supply key_length bytes. Children are not touched: for an interior
// page the caller changes them at the same position.
void TagIndex::Node::insert_at(size_t i, const char* k, uint32_t recno) {
  keys.insert(i * key_length, k, key_length);
  recnos.insert(recnos.begin() + static_cast<long>(i), recno);
}

void TagIndex::Node::erase_at(size_t i) {
  keys.erase(i * key_length, key_length);
  recnos.erase(recnos.begin() + static_cast<long>(i));
}

void TagIndex::Node::clear_entries() {
  keys.clear();
  recnos.clear();
  children.clear();
}

void TagIndex::Node::resize(size_t n) {
  keys.resize(n * key_length);
  recnos.resize(n);
}

// Overwrites an entry in place and leaves its child pointer alone. Both nodes must have the same
// key length, as nodes of one tag do.
void TagIndex::Node::assign(size_t i, const Node& from, size_t j) {
  std::memcpy(keys.data() + i * key_length, from.key(j), key_length);
  recnos[i] = from.recnos[j];
}

bool TagIndex::Node::same(size_t i, const Node& other, size_t j) const {
  return recnos[i] == other.recnos[j] && std::memcmp(key(i), other.key(j), key_length) == 0;
}

// The size is compared first because an Entry's key may have any length, and memcmp over
// key_length bytes could otherwise read past its end.
bool TagIndex::Node::same(size_t i, const Entry& e) const {
  return recnos[i] == e.recno && e.key.size() == key_length && std::memcmp(key(i), e.key.data(), key_length) == 0;
}

// ---- Stamp: bytes 16..63 of the directory header ---------------------------------
//   0 magic "zlvcdx01", 8 state (1 current, 2 being changed, 3 found to disagree with
//   the rows, to be rebuilt), 12 record count,
//   16 .dbf size, 24 .dbf modification time (ns), 32 .cdx size, 40 serial, 44 closed
//   (1: synced at close), 48 boot of the machine, 56 zero.
std::string Stamp::encode() const {
  std::string b(cdx::kStampSize, '\0');
  std::memcpy(b.data(), kMagic, 8);
  const uint32_t state = disagrees ? kStateDisagrees : current ? kStateCurrent : kStateChanging;
  // Two fields in one call: state 1 with count 3 becomes the bytes 01 00 00 00 03 00 00 00, which
  // decode() reads back separately at 8 and 12.
  put64(b.data() + 8, state | (uint64_t(count) << 32));
  put64(b.data() + 16, dbf_size);
  put64(b.data() + 24, static_cast<uint64_t>(dbf_mtime_ns));
  put64(b.data() + 32, cdx_size);
  put64(b.data() + 40, serial | (uint64_t(closed ? 1 : 0) << 32));
  put64(b.data() + 48, boot);
  return b;
}

Stamp Stamp::decode(std::string_view b) {
  Stamp s;
  // Too short or without the magic: a default Stamp goes back with `ours` not set, which is how a
  // file stamped by nobody or by another program is told apart.
  if (b.size() < cdx::kStampSize || std::memcmp(b.data(), kMagic, 8) != 0) return s;
  s.ours = true;
  s.current = get64(b.data() + 8, 4) == kStateCurrent;
  s.disagrees = get64(b.data() + 8, 4) == kStateDisagrees;
  s.count = static_cast<uint32_t>(get64(b.data() + 12, 4));
  s.dbf_size = get64(b.data() + 16);
  s.dbf_mtime_ns = static_cast<int64_t>(get64(b.data() + 24));
  s.cdx_size = get64(b.data() + 32);
  s.serial = static_cast<uint32_t>(get64(b.data() + 40, 4));
  s.closed = get64(b.data() + 44, 4) == 1;
  s.boot = get64(b.data() + 48);
  return s;
}

// ---- Set-up ------------------------------------------------------------------------

namespace {
uint64_t g_versions = 0;  // the trees of every index, so that no two share a version
}

// Takes a number that no index has had before. Called when a tree changes and also when cached
// pages are dropped, so that anything remembered under an older version no longer matches.
void TagIndex::changed_tree() { version_ = ++g_versions; }

TagIndex::TagIndex() : size_(kFirstPage) { changed_tree(); }

TagIndex::~TagIndex() {
  if (fd_ >= 0) ::close(fd_);
}

// Takes over `fd`: the object closes it in its destructor, also when read_heads() fails and the
// object is dropped here. The fields are set first because read_heads() reads through fd_ and
// names file_ in its errors.
platform::Result<std::unique_ptr<TagIndex>> TagIndex::open(const fs::path& path, int fd, bool writable) {
  std::unique_ptr<TagIndex> x(new TagIndex());
  x->path_ = path;
  x->file_ = path.filename().string();
  x->fd_ = fd;
  x->on_disk_ = true;
  x->writable_ = writable;
  if (auto st = x->read_heads(); !st.ok()) return st.error();
  return x;
}

// Touches no file yet. There is no descriptor until rebuild() writes the file and reopen() opens
// it, and until then the stamp functions return without doing anything.
std::unique_ptr<TagIndex> TagIndex::create(const fs::path& path) {
  std::unique_ptr<TagIndex> x(new TagIndex());
  x->path_ = path;
  x->file_ = path.filename().string();
  x->on_disk_ = true;
  x->writable_ = true;
  return x;
}

// Copies the tag definitions but no pages, so the copied roots point at nothing here: rebuild()
// has to give the usable tags new trees before they are walked. Path and file name are kept for
// messages.
std::unique_ptr<TagIndex> TagIndex::in_memory_like(const TagIndex& other) {
  std::unique_ptr<TagIndex> x(new TagIndex());
  x->path_ = other.path_;
  x->file_ = other.file_;
  x->tags = other.tags;
  x->forget_later();
  return x;
}

Status TagIndex::read_heads() {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return fail(io_error("leggere", file_));
  size_ = static_cast<uint64_t>(st.st_size);
  auto dir = cdx::read_directory(fd_, size_, file_);
  if (!dir.ok()) return dir.error();
  stamp_ = Stamp::decode(dir->stamp);
  reserved_ = std::move(dir->pages);
  for (const auto& h : dir->tags) {
    // Headers and expression pools are not tree pages. Together with the directory's own pages
    // they make the list against which fetch() checks every page it reads.
    reserved_.push_back(h.header);
    reserved_.push_back(h.header + kPageSize);  // the expression pool
  }
  // fetch() looks pages up here with a binary search, which needs the list sorted.
  std::sort(reserved_.begin(), reserved_.end());
  // On a first read the tag list is built from the file. On a later one the tags already in memory
  // are kept, with what their owner has set on them, and only positions, roots and key lengths are
  // refreshed.
  if (tags.empty()) {
    for (const auto& h : dir->tags) {
      TagTree t;
      t.name = h.name;
      t.expression = h.expression;
      t.key_length = h.key_length;
      t.header = h.header;
      t.root = h.root;
      // The definition as the file gives it, filter and order flags included. rebuild() writes
      // this form back for a tag that is not usable.
      t.foreign.name = h.name;
      t.foreign.expression = h.expression;
      t.foreign.filter = h.filter;
      t.foreign.key_length = h.key_length;
      t.foreign.descending = h.descending;
      t.foreign.unique = h.unique;
      tags.push_back(std::move(t));
    }
    return {};
  }
  if (dir->tags.size() != tags.size()) return fail_damaged("l'elenco dei tag non è quello scritto");
  for (size_t i = 0; i < tags.size(); ++i) {
    tags[i].header = dir->tags[i].header;
    tags[i].root = dir->tags[i].root;
    tags[i].key_length = dir->tags[i].key_length;
    tags[i].header_dirty = false;
  }
  return {};
}

Status TagIndex::fail_damaged(const std::string& why) {
  // The first fault is kept and later ones return its text, since what follows is often a
  // consequence of it. While it is set, fetch() reads no new page and inserts and erases refuse to
  // start.
  if (error_.empty()) error_ = "Il file indice " + file_ + " è danneggiato: " + why + ".";
  return fail(error_);
}

// ---- Pages ------------------------------------------------------------------------

TagIndex::Node* TagIndex::fetch(const TagTree& t, uint32_t page) {
  // Callers hold the returned pointer while they fetch or make other pages (split() keeps `n`
  // across fresh()), so the cache must not move its nodes when it grows. Clearing the cache ends
  // all such pointers.
  if (Node* hit = cache_.find(page)) {
    // A page reached from two tags would be read and rewritten with the other tag's key
    // length; one freed is no longer in any tree.
    if (hit->owner == t.header && hit->key_length == t.key_length && !hit->freed) return hit;
    (void)fail_damaged("il nodo alla posizione " + std::to_string(page) + " raggiunto dal tag " + t.name +
                       " non è di quel tag");
    return nullptr;
  }
  if (!error_.empty()) return nullptr;
  // An in-memory index has all its pages in the cache, so a miss there is already a bad pointer.
  // The sum is done in 64 bits because a page number close to 2^32 would wrap around and seem to
  // lie inside the file.
  if (!on_disk_ || fd_ < 0 || page % kPageSize != 0 || page < kFirstPage || uint64_t(page) + kPageSize > size_) {
    (void)fail_damaged("un puntatore del tag " + t.name + " (" + std::to_string(page) + ") è fuori dal file");
    return nullptr;
  }
  if (std::binary_search(reserved_.begin(), reserved_.end(), page)) {
    (void)fail_damaged("un puntatore del tag " + t.name + " (" + std::to_string(page) + ") punta a un'intestazione");
    return nullptr;
  }
  uint8_t buf[kPageSize];
  if (io_pread(fd_, buf, kPageSize, page) != static_cast<ssize_t>(kPageSize)) {
    // A failed read is not damage, so the system's reason is recorded instead of the damaged-file
    // message.
    error_ = io_error("leggere", file_);
    return nullptr;
  }
  cdx::Page decoded;
  std::string why;
  if (!cdx::decode_page(buf, t.key_length, ' ', decoded, why)) {
    (void)fail_damaged(why + " nel nodo del tag " + t.name + " alla posizione " + std::to_string(page));
    return nullptr;
  }
  Node n;
  n.leaf = decoded.leaf;
  n.root = decoded.root;
  n.left = decoded.left;
  n.right = decoded.right;
  n.key_length = t.key_length;
  n.owner = t.header;
  n.keys.reserve(decoded.entries.size() * t.key_length);
  n.recnos.reserve(decoded.entries.size());
  for (cdx::Entry& e : decoded.entries) {
    // Nodes need keys of exactly key_length bytes, since the position of entry i is computed as i
    // * key_length.
    e.key.resize(t.key_length, ' ');
    n.keys += e.key;
    n.recnos.push_back(e.recno);
  }
  n.children = std::move(decoded.children);
  // Walks rely on the order of a leaf's entries: strictly ascending. (Not so an interior
  // page's: its keys are read with trailing NULs as blanks, for the writers that pad them
  // so, which can move a key that ends in NULs past the next.)
  if (n.leaf)
    for (size_t i = 1; i < n.size(); ++i)
      if (n.order(i - 1, n, i) >= 0) {
        (void)fail_damaged("chiavi fuori ordine nel nodo del tag " + t.name + " alla posizione " + std::to_string(page));
        return nullptr;
      }
  // Byte counts matter for leaves alone, which split by size; interior pages split by number of
  // entries.
  if (n.leaf) recount(t, n);
  Node& slot = cache_[page];
  slot = std::move(n);
  return &slot;
}

std::pair<uint32_t, TagIndex::Node*> TagIndex::fresh(const TagTree& t, bool leaf) {
  uint32_t page;
  // Pages freed earlier are used again before the file is made longer.
  if (!free_.empty()) {
    page = free_.back();
    free_.pop_back();
  } else {
    page = static_cast<uint32_t>(size_);
    size_ += kPageSize;
  }
  Node& n = cache_[page];
  // A page freed in this same operation may already be listed in dirty_. Keeping its flag across
  // the reset makes touch() skip it, so the page is not listed twice.
  bool was_dirty = n.dirty;
  n = Node();
  n.leaf = leaf;
  n.key_length = t.key_length;
  n.owner = t.header;
  n.dirty = was_dirty;
  touch(page, n);
  return {page, &n};
}

void TagIndex::touch(uint32_t page, Node& n) {
  // The flag stands for membership in dirty_, so a page changed many times is listed and written
  // once.
  if (n.dirty) return;
  n.dirty = true;
  dirty_.push_back(page);
}

// The node stays in the cache marked freed: fetch() then reports a pointer that still leads to it,
// and prepare() leaves it out of the writing. The list of free pages is kept in memory, not in the
// file.
void TagIndex::free_page(uint32_t page, Node& n) {
  n.clear_entries();
  n.freed = true;
  free_.push_back(page);
}

int TagIndex::leaf_size(const TagTree& t, const Node& n) const {
  // The fixed cost per entry depends on the largest record number in the leaf, so one high number
  // can raise the size of the whole page and not just of its own entry.
  return static_cast<int>(n.size()) * cdx::leaf_entry_bytes(t.key_length, n.max_recno) + n.key_bytes;
}

void TagIndex::recount(const TagTree& t, Node& n) const {
  // Full count, for a leaf just read or split and when the largest record number goes away. Single
  // inserts and erases adjust key_bytes by the difference instead.
  n.key_bytes = 0;
  n.max_recno = 0;
  (void)t;
  for (size_t i = 0; i < n.size(); ++i) {
    n.key_bytes += n.stored(i);
    n.max_recno = std::max(n.max_recno, n.recnos[i]);
  }
}

// ---- Walks ------------------------------------------------------------------------

bool TagIndex::within(const TagTree& t, const Node& parent, size_t i, const Node& child, uint32_t page) {
  // Only the upper bound: an interior key read with its trailing NULs as blanks can only
  // have grown.
  if (child.empty() || parent.order(i, child, child.size() - 1) >= 0) return true;
  (void)fail_damaged("il nodo del tag " + t.name + " alla posizione " + std::to_string(page) +
                     " ha chiavi fuori dai limiti del nodo che lo punta");
  return false;
}

bool TagIndex::ascends(const TagTree& t, const Node& from, const Node& to, uint32_t page) {
  if (from.empty() || to.empty() || from.order(from.size() - 1, to, 0) < 0) return true;
  (void)fail_damaged("il tag " + t.name + " torna indietro al nodo alla posizione " + std::to_string(page));
  return false;
}

bool TagIndex::at_right_edge(const Cursor& c) const {
  // Checks the interior levels only, the leaf being excluded by l + 1: at each of them the path
  // must take the last child. A page no longer cached counts as not at the edge, which merely
  // costs a search.
  for (size_t l = 0; l + 1 < c.path.size(); ++l) {
    const Node* n = cache_.find(c.path[l].page);
    if (!n || static_cast<size_t>(c.path[l].index) + 1 != n->size()) return false;
  }
  return true;
}

// Follows, at each level, the first child whose greatest entry is not before the probe. The leaf
// position may be one past its last entry, so callers that need a real entry run settle() or
// catch_up() afterwards.
Cursor TagIndex::descend(const TagTree& t, const KeyRef& probe) {
  Cursor c;
  uint32_t page = t.root;
  const Node* parent = nullptr;
  size_t from = 0;
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    // A page is held to its parent's bound when it is read: from then on this engine's
    // changes keep the bound.
    const bool read_now = cache_.find(page) == nullptr;
    Node* n = fetch(t, page);
    if (!n) return {};
    if (parent && read_now && !within(t, *parent, from, *n, page)) return {};
    int i = n->lower(probe);
    if (n->leaf) {
      c.path.push_back({page, i});
      return c;
    }
    // The probe is greater than everything in the tree under this page; the last child is taken,
    // where such an entry would have to be added.
    if (i == static_cast<int>(n->size())) --i;
    c.path.push_back({page, i});
    parent = n;
    from = static_cast<size_t>(i);
    page = n->children[static_cast<size_t>(i)];
  }
  (void)fail_damaged("l'albero del tag " + t.name + " è troppo profondo");
  return {};
}

// Adds the way down from `page` to what the cursor already holds, and clears the whole path on
// failure. Callers notice that by a path no longer than before.
void TagIndex::leftmost(const TagTree& t, Cursor& c, uint32_t page) {
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    Node* n = fetch(t, page);
    if (!n) break;
    c.path.push_back({page, 0});
    if (n->leaf) return;
    page = n->children[0];
  }
  c.path.clear();
}

void TagIndex::rightmost(const TagTree& t, Cursor& c, uint32_t page) {
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    Node* n = fetch(t, page);
    if (!n) break;
    // An empty leaf gives index -1, which settle_back() treats as before its first entry and walks
    // on from.
    c.path.push_back({page, static_cast<int>(n->size()) - 1});
    if (n->leaf) return;
    page = n->children.back();
  }
  c.path.clear();
}

// Turns a position past the end of a leaf into the next real entry: climbs until a page has a
// further child, then goes down its left side. When no ancestor has one the path runs empty, which
// is the end of the tree.
void TagIndex::settle(const TagTree& t, Cursor& c) {
  const Node* left = nullptr;  // the last leaf with entries the walk went past
  // The guard ends the walk even if damaged pages would keep sending it through empty leaves.
  for (int guard = 0; c.valid() && guard < 1 << 20; ++guard) {
    const uint32_t page = c.path.back().page;
    Node* leaf = fetch(t, page);
    if (!leaf) return c.path.clear();
    if (c.path.back().index < static_cast<int>(leaf->size())) {
      // Checked only after crossing to another leaf; order inside one was checked when it was
      // read. Without this a damaged tree could lead the walk back to rows already visited.
      if (left && !ascends(t, *left, *leaf, page)) c.path.clear();
      return;
    }
    if (!leaf->empty()) left = leaf;
    c.path.pop_back();
    while (c.valid()) {
      Node* p = fetch(t, c.path.back().page);
      if (!p) return c.path.clear();
      if (++c.path.back().index < static_cast<int>(p->size())) {
        size_t depth = c.path.size();
        leftmost(t, c, p->children[static_cast<size_t>(c.path.back().index)]);
        if (c.path.size() <= depth) return c.path.clear();
        break;
      }
      c.path.pop_back();
    }
  }
}

// Mirror of settle(): from an index below 0 it climbs to a page with an earlier child and goes
// down its right side. The path runs empty before the first entry.
void TagIndex::settle_back(const TagTree& t, Cursor& c) {
  const Node* right = nullptr;  // the last leaf with entries the walk went back past
  for (int guard = 0; c.valid() && guard < 1 << 20; ++guard) {
    const uint32_t page = c.path.back().page;
    Node* leaf = fetch(t, page);
    if (!leaf) return c.path.clear();
    if (c.path.back().index >= 0) {
      if (right && !ascends(t, *leaf, *right, page)) c.path.clear();
      return;
    }
    if (!leaf->empty()) right = leaf;
    c.path.pop_back();
    while (c.valid()) {
      Node* p = fetch(t, c.path.back().page);
      if (!p) return c.path.clear();
      if (--c.path.back().index >= 0) {
        size_t depth = c.path.size();
        rightmost(t, c, p->children[static_cast<size_t>(c.path.back().index)]);
        if (c.path.size() <= depth) return c.path.clear();
        break;
      }
      c.path.pop_back();
    }
  }
}

// An interior key read with trailing NULs as blanks can be greater than the child's real last key,
// so a descent may stop in a leaf that ends before `e`. This walks forward to the first entry not
// before it.
void TagIndex::catch_up(const TagTree& t, Cursor& c, const KeyRef& e) {
  settle(t, c);
  for (int guard = 0; c.valid() && guard < 1 << 20; ++guard) {
    const Node* n = cache_.find(c.path.back().page);
    if (!n || !n->before(static_cast<size_t>(c.path.back().index), e)) return;
    next(t, c);
  }
}

Cursor TagIndex::lower_bound(TagTree& t, const Entry& probe) {
  // Inserts are only noted until they are needed, so each search first puts them into the tree;
  // otherwise it would miss rows just written.
  if (!take_later(t).ok()) return {};
  Cursor c = descend(t, probe);
  catch_up(t, c, probe);
  return c;
}

Cursor TagIndex::first(TagTree& t) {
  if (!take_later(t).ok()) return {};
  Cursor c;
  leftmost(t, c, t.root);
  settle(t, c);
  return c;
}

Cursor TagIndex::last(TagTree& t) {
  if (!take_later(t).ok()) return {};
  Cursor c;
  rightmost(t, c, t.root);
  settle_back(t, c);
  return c;
}

// Moves one place and lets settle() cross to another leaf if needed. After the last entry the
// cursor becomes invalid, and further calls leave it so.
void TagIndex::next(const TagTree& t, Cursor& c) {
  if (!c.valid()) return;
  ++c.path.back().index;
  settle(t, c);
}

void TagIndex::prev(const TagTree& t, Cursor& c) {
  if (!c.valid()) return;
  --c.path.back().index;
  settle_back(t, c);
}

const Entry* TagIndex::entry(const TagTree& t, const Cursor& c) {
  if (!c.valid()) return nullptr;
  Node* n = fetch(t, c.path.back().page);
  if (!n || !n->leaf || c.path.back().index < 0 || c.path.back().index >= static_cast<int>(n->size()))
    return nullptr;
  const size_t i = static_cast<size_t>(c.path.back().index);
  // The result points at one shared member that the next call overwrites, so a caller that keeps
  // an entry has to copy it, as entries() does.
  current_.key.assign(n->key(i), n->key_length);
  current_.recno = n->recnos[i];
  return &current_;
}

Status TagIndex::entries(TagTree& t, std::vector<Entry>& out) {
  out.clear();
  if (auto st = take_later(t); !st.ok()) return st;
  for (Cursor c = first(t); c.valid(); next(t, c)) {
    const Entry* e = entry(t, c);
    if (!e) break;
    out.push_back(*e);
  }
  // A walk stopped by damage ends with an invalid cursor just like one that reached the end, so
  // only error_ tells a complete list from a partial one.
  if (!error_.empty()) return fail(error_);
  return {};
}

// ---- Changes ------------------------------------------------------------------------

void TagIndex::fix_greatest(const TagTree& t, const Cursor& c, size_t level) {
  // An interior entry repeats the greatest entry of its child. When a page's last entry changes,
  // the copy above it must follow, and so on upwards, or descents would turn into the wrong child.
  for (size_t l = level; l > 0; --l) {
    Node* child = fetch(t, c.path[l].page);
    Node* parent = fetch(t, c.path[l - 1].page);
    if (!child || !parent || child->empty()) return;
    size_t idx = static_cast<size_t>(c.path[l - 1].index);
    if (!parent->same(idx, *child, child->size() - 1)) {
      parent->assign(idx, *child, child->size() - 1);
      touch(c.path[l - 1].page, *parent);
    }
    // The child is not the parent's last, so the parent's own greatest entry has not changed and
    // nothing higher needs correcting.
    if (idx + 1 != parent->size()) return;
  }
}

Status TagIndex::split(TagTree& t, Cursor& c, size_t level, bool at_end) {
  // Entries move to other pages, so every insert hint taken before this is void.
  ++shape_;
  const uint32_t page = c.path[level].page;
  Node* n = fetch(t, page);
  if (!n) return fail(error_);
  // A page filled by entries that keep coming at the end of the tree keeps all but the
  // last one, so a table filled in key order gets full pages; otherwise halves.
  const size_t size = n->size();
  // With 10 entries, a split at the end of the tree leaves 9 here and moves 1; any other leaves 5
  // and 5. The test on `right` makes sure that the page really is the last of its level.
  const size_t keep = at_end && n->right == kNoPage ? size - 1 : size / 2;
  auto [mpage, m] = fresh(t, n->leaf);
  m->keys.assign(n->keys, keep * n->key_length);
  m->recnos.assign(n->recnos.begin() + static_cast<long>(keep), n->recnos.end());
  n->resize(keep);
  if (!n->leaf) {
    m->children.assign(n->children.begin() + static_cast<long>(keep), n->children.end());
    n->children.resize(keep);
  } else {
    // Both counts start again: the first entry of the new leaf now stores its key without a
    // predecessor, and either half may have lost the largest record number.
    recount(t, *n);
    recount(t, *m);
  }
  m->left = page;
  m->right = n->right;
  // Leaves and interior pages are both linked to their neighbours, so the page to the right has to
  // point back at the new one before the operation is written.
  if (n->right != kNoPage) {
    Node* r = fetch(t, n->right);
    if (!r) return fail(error_);
    r->left = mpage;
    touch(n->right, *r);
  }
  n->right = mpage;
  touch(page, *n);
  // The root has no parent to take the second half, so a new root is made above both and the tree
  // grows by one level. The old root keeps its page, so the tag header must be given the new
  // position.
  if (level == 0) {
    auto [rpage, root] = fresh(t, false);
    root->root = true;
    n->root = false;
    root->insert_at(0, n->key(n->size() - 1), n->recnos.back());
    root->insert_at(1, m->key(m->size() - 1), m->recnos.back());
    root->children = {page, mpage};
    t.root = rpage;
    t.header_dirty = true;
    header_changes_ = true;
    return {};
  }
  Node* p = fetch(t, c.path[level - 1].page);
  if (!p) return fail(error_);
  const size_t idx = static_cast<size_t>(c.path[level - 1].index);
  // The parent's entry for the old page falls back to its new last key, and the new page goes
  // right after it with the former greatest key. Entry and child are inserted at the same index to
  // stay in step.
  p->assign(idx, *n, n->size() - 1);
  p->insert_at(idx + 1, m->key(m->size() - 1), m->recnos.back());
  p->children.insert(p->children.begin() + static_cast<long>(idx) + 1, mpage);
  touch(c.path[level - 1].page, *p);
  // The parent may now be too full in its turn. It counts as filled at the end only if the new
  // page became its last child, so growth in key order leaves full interior pages too.
  if (static_cast<int>(p->size()) > cdx::interior_capacity(t.key_length))
    return split(t, c, level - 1, at_end && idx + 2 == p->size());
  return {};
}

Status TagIndex::insert(TagTree& t, const Entry& e) { return insert(t, e.key, e.recno); }

// Only notes the entry; the tree changes in take_later(), which adds the noted ones in key order
// so that neighbours go into the same leaf one after another.
Status TagIndex::insert(TagTree& t, std::string_view key, uint32_t recno) {
  if (!error_.empty()) return fail(error_);
  // Every key of a tag has its length.
  const size_t kl = t.key_length;
  const size_t at = t.later_keys.size();
  // Fits the key to the tag's length: the new space is blank, so a shorter key ends up padded, and
  // a longer one is cut by the copy below.
  t.later_keys.resize(at + kl, ' ');
  std::memcpy(t.later_keys.data() + at, key.data(), std::min(kl, key.size()));
  t.later_recnos.push_back(recno);
  return {};
}

bool TagIndex::changed() const {
  // Entries noted but not yet in a tree touch no page, so the page list alone would miss them; the
  // loop below asks for them too.
  if (!dirty_.empty() || header_changes_) return true;
  for (const auto& t : tags)
    if (!t.later_recnos.empty()) return true;
  return false;
}

Status TagIndex::take_later() {
  for (auto& t : tags)
    if (auto st = take_later(t); !st.ok()) return st;
  return {};
}

Status TagIndex::take_later(TagTree& t) {
  const size_t n = t.later_recnos.size();
  if (n == 0) return {};
  const size_t kl = t.key_length;
  // The pointer holds for the whole loop because nothing is noted into later_keys while the
  // inserts run.
  const char* keys = t.later_keys.data();
  later_order_.resize(n);
  for (size_t i = 0; i < n; ++i)
    later_order_[i] = key_order(keys + i * kl, kl, t.later_recnos[i], static_cast<uint32_t>(i));
  sort_key_orders(later_order_, [&](uint32_t at) { return std::pair(keys + static_cast<size_t>(at) * kl, kl); });
  Status st;
  // The keys are read in sorted order, away from where they were noted: each is asked for
  // a few inserts ahead, so its fetch overlaps the inserts before it.
  constexpr size_t kAhead = 8;
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) __builtin_prefetch(keys + static_cast<size_t>(later_order_[i + kAhead].at) * kl);
    const KeyOrder& l = later_order_[i];
    st = insert_now(t, KeyRef(keys + static_cast<size_t>(l.at) * kl, kl, l.recno));
    if (!st.ok()) break;
  }
  // Cleared after a failure as well, so a second call does not insert again the entries that had
  // already gone in.
  t.later_keys.clear();
  t.later_recnos.clear();
  return st;
}

void TagIndex::forget_later() {
  for (auto& t : tags) {
    t.later_keys.clear();
    t.later_recnos.clear();
  }
}

Status TagIndex::insert_now(TagTree& t, const KeyRef& e) {
  if (!error_.empty()) return fail(error_);
  changed_tree();
  // Goes round once more with a copy of the right length; the copy outlives the inner call that
  // reads it.
  if (e.size != t.key_length) {  // every key of a tag has its length
    std::string fitted(e.key, e.size);
    fitted.resize(t.key_length, ' ');
    return insert_now(t, KeyRef(fitted.data(), fitted.size(), e.recno));
  }
  // Rows often come in key order: the leaf of the last insert may take this one too.
  // The hint is the cursor itself, so a hit costs no copy of its path.
  Cursor& c = t.hint;
  bool hit = false;
  if (t.hint_shape == shape_ && c.valid()) {
    Node* n = cache_.find(c.path.back().page);
    // The hinted leaf is used when the entry lies between its first and last, or beyond the last
    // if no leaf follows. Past the end of any other leaf the entry might belong to the next one,
    // so a new descent decides.
    if (n && n->leaf && !n->empty() && !n->after(0, e) && (!n->before(n->size() - 1, e) || at_right_edge(c))) {
      c.path.back().index = n->lower(e);
      hit = true;
    }
  }
  // Switched off while the tree is being changed: a return on an error or a split leaves the hint
  // unused, and only the plain end of the insert turns it on again.
  t.hint_shape = ~0ull;
  if (!hit) {
    c = descend(t, e);
    if (c.valid() && !at_right_edge(c)) {
      // Past the end of a leaf that is not the last: the entry goes before the first one
      // not before it, which is further on when the descent landed a leaf early.
      const Node* n = cache_.find(c.path.back().page);
      if (n && static_cast<size_t>(c.path.back().index) == n->size()) {
        Cursor d = c;
        catch_up(t, d, e);
        if (d.valid()) {
          c = std::move(d);
        } else if (error_.empty()) {
          // The walk found nothing at or after the entry, so it belongs after the very last one:
          // the cursor goes to the tree's end and one place further.
          c = Cursor();
          rightmost(t, c, t.root);
          if (c.valid()) ++c.path.back().index;
        }
      }
    }
  }
  if (!c.valid()) return fail(error_);
  const size_t level = c.path.size() - 1;
  const uint32_t page = c.path.back().page;
  Node* leaf = fetch(t, page);
  if (!leaf) return fail(error_);
  const size_t i = static_cast<size_t>(c.path.back().index);
  // The entry after the new one is stored relative to its predecessor, so its size changes too.
  // Putting "ROSA  " between "ROMA  " and "ROSSI " replaces the 3 bytes of "ROSSI " by 2 + 2, and
  // key_bytes grows by 1.
  const int before = i < leaf->size() ? leaf->stored(i) : 0;
  leaf->insert_at(i, e.key, e.recno);
  int after = leaf->stored(i);
  if (i + 1 < leaf->size()) after += leaf->stored(i + 1);
  leaf->key_bytes += after - before;
  leaf->max_recno = std::max(leaf->max_recno, e.recno);
  touch(page, *leaf);
  const bool at_end = i + 1 == leaf->size();
  // Must come before the split, which corrects only the direct parent of the page it divides; the
  // new greatest key reaches the levels above through this call.
  if (at_end) fix_greatest(t, c, level);
  if (leaf_size(t, *leaf) > cdx::kLeafSpace) return split(t, c, level, at_end);
  // No page was split, so the path is still good and the next entry can try the same leaf.
  t.hint_shape = shape_;
  return {};
}

// Joins the two neighbours to each other before the page is freed; its own links are still needed
// for that.
void TagIndex::unlink(const TagTree& t, uint32_t page, Node& n) {
  if (n.left != kNoPage)
    if (Node* l = fetch(t, n.left)) {
      l->right = n.right;
      touch(n.left, *l);
    }
  if (n.right != kNoPage)
    if (Node* r = fetch(t, n.right)) {
      r->left = n.left;
      touch(n.right, *r);
    }
  free_page(page, n);
}

Status TagIndex::erase(TagTree& t, const Entry& e) {
  // The entry to remove may itself still be only noted.
  if (auto st = take_later(t); !st.ok()) return st;
  if (!error_.empty()) return fail(error_);
  changed_tree();
  // Pages may leave the tree below, so hints of earlier inserts must not be followed.
  ++shape_;
  Cursor c = descend(t, e);
  catch_up(t, c, e);
  if (!c.valid()) {
    if (error_.empty()) (void)fail_damaged("il tag " + t.name + " non contiene la chiave della riga " + std::to_string(e.recno));
    return fail(error_);
  }
  size_t level = c.path.size() - 1;
  Node* leaf = fetch(t, c.path.back().page);
  if (!leaf) return fail(error_);
  const size_t i = static_cast<size_t>(c.path.back().index);
  // The search gives the first entry not before `e`, which may be another one. Key and record
  // number must both match, or the index does not agree with its rows.
  if (i >= leaf->size() || !leaf->same(i, e))
    return fail_damaged("il tag " + t.name + " non contiene la chiave della riga " + std::to_string(e.recno));
  // The reverse of an insert's count: the erased entry's bytes go, and the next one is measured
  // again against its new predecessor. Taking "ROSA  " out between "ROMA  " and "ROSSI " turns 2 +
  // 2 bytes into 3.
  int before = leaf->stored(i);
  if (i + 1 < leaf->size()) before += leaf->stored(i + 1);
  leaf->erase_at(i);
  const int after = i < leaf->size() ? leaf->stored(i) : 0;
  leaf->key_bytes += after - before;
  // The largest record number can only fall when its own entry goes, and then the leaf has to be
  // read through to find the next one.
  if (e.recno == leaf->max_recno) recount(t, *leaf);
  touch(c.path.back().page, *leaf);
  bool removed_last = i == leaf->size();
  // Empty pages leave the tree, up to the root.
  while (level > 0) {
    Node* n = fetch(t, c.path[level].page);
    if (!n) return fail(error_);
    if (!n->empty()) break;
    unlink(t, c.path[level].page, *n);
    Node* p = fetch(t, c.path[level - 1].page);
    if (!p) return fail(error_);
    const size_t idx = static_cast<size_t>(c.path[level - 1].index);
    // Entry and child pointer are removed at the same index; if the parent becomes empty by this,
    // the loop removes it as well, one level up.
    p->erase_at(idx);
    p->children.erase(p->children.begin() + static_cast<long>(idx));
    touch(c.path[level - 1].page, *p);
    removed_last = idx == p->size();
    --level;
  }
  Node* top = fetch(t, c.path[level].page);
  if (!top) return fail(error_);
  // An empty tree is a single empty leaf, so the interior root changes kind and keeps its page;
  // the tag header needs no write for this.
  if (top->empty() && level == 0 && !top->leaf) {  // the root lost its last child
    top->leaf = true;
    top->key_bytes = 0;
  }
  // Descents rely on the greatest keys above, which need a correction only when the last entry of
  // the remaining page was the one that went.
  if (removed_last && !top->empty()) fix_greatest(t, c, level);
  // A root with one child hands the root over to it.
  for (int guard = 0; guard < kMaxDepth; ++guard) {
    Node* root = fetch(t, t.root);
    // Repeated because the child that takes over may itself have a single child. An interior root
    // with one entry would only add a level to each search.
    if (!root || root->leaf || root->children.size() != 1) break;
    const uint32_t child = root->children[0];
    Node* ch = fetch(t, child);
    if (!ch) break;
    ch->root = true;
    // The new root is alone on its level, so links to neighbours there would lead out of the tree.
    ch->left = ch->right = kNoPage;
    touch(child, *ch);
    free_page(t.root, *root);
    t.root = child;
    t.header_dirty = true;
    header_changes_ = true;
  }
  return {};
}

// ---- Whole rewrites ---------------------------------------------------------------------

Status TagIndex::rebuild(std::vector<std::vector<Entry>> lists, const Stamp& stamp) {
  forget_later();  // the lists hold every entry
  for (auto& t : tags) t.hint_shape = ~0ull;
  if (!on_disk_) {
    cache_.clear();
    changed_tree();
    ++shape_;
    dirty_.clear();
    free_.clear();
    size_ = kFirstPage;
    error_.clear();
    untrusted_ = false;
    size_t u = 0;
    for (auto& t : tags) {
      // `lists` holds one list for each usable tag, in the order of `tags`; a tag that is not
      // usable takes none, so `u` counts apart from the loop.
      if (!t.usable) continue;
      auto [page, root] = fresh(t, true);
      root->root = true;
      t.root = page;
      for (const Entry& e : lists[u])
        if (auto st = insert_now(t, e); !st.ok()) return st;
      ++u;
    }
    // There is no file to bring up to date, so the new pages are not waiting to be written.
    for (uint32_t p : dirty_) cache_[p].dirty = false;
    ++shape_;
    dirty_.clear();
    header_changes_ = false;
    // The rebuilt trees become the state that a later rollback() goes back to.
    begin();
    return {};
  }
  std::vector<cdx::Tag> out;
  size_t u = 0;
  for (const auto& t : tags) {
    if (!t.usable) {
      out.push_back(t.foreign);
      continue;
    }
    cdx::Tag c;
    c.name = t.name;
    c.expression = t.expression;
    c.key_length = t.key_length;
    c.entries = std::move(lists[u++]);
    out.push_back(std::move(c));
  }
  Stamp changing = stamp;
  // The new file goes out marked as being changed: until mark_current() writes the table's final
  // count, size and time, an open does not believe it.
  changing.current = false;
  if (auto st = cdx::write(path_, out, changing.encode()); !st.ok()) return st;
  // The file of the disagreement is gone; a rollback() from here on keeps the new one.
  untrusted_ = false;
  auto st = reopen();
  begin();
  return st;
}

Status TagIndex::reopen() {
  // The new descriptor is opened before the old one is closed, so a failure here leaves the handle
  // with the file it had.
  int fd = ::open(path_.c_str(), (writable_ ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) return fail(io_error("aprire", file_));
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  forget_pages();
  header_changes_ = false;
  return read_heads();
}

// Drops the cached pages with any change not yet written, and the recorded error too, so that
// reading starts anew from the file. The caller follows with read_heads(), which sets size and
// roots.
void TagIndex::forget_pages() {
  cache_.clear();
  changed_tree();
  ++shape_;
  dirty_.clear();
  free_.clear();
  error_.clear();
}

// ---- Operations ------------------------------------------------------------------------

bool TagIndex::replaced() const {
  struct stat now {}, held {};
  // A file put in place by a rename has another inode than the one still open here. If either
  // cannot be examined the answer is false.
  return ::stat(path_.c_str(), &now) == 0 && ::fstat(fd_, &held) == 0 &&
         (now.st_ino != held.st_ino || now.st_dev != held.st_dev);
}

bool TagIndex::stamp_moved() const {
  if (!on_disk_ || fd_ < 0) return false;
  if (replaced()) return true;
  char b[cdx::kStampSize];
  if (io_pread(fd_, b, sizeof b, cdx::kStampOffset) != static_cast<ssize_t>(sizeof b)) return true;
  Stamp s = Stamp::decode(std::string_view(b, sizeof b));
  // mark_current() raises the serial, but mark_changing() keeps it, so the state is compared as
  // well; otherwise a file caught in the middle of another program's change would look unmoved.
  return s.serial != stamp_.serial || s.current != stamp_.current || s.count != stamp_.count;
}

Status TagIndex::reload() {
  if (!on_disk_ || fd_ < 0) return {};
  forget_later();
  // Another program rewrote the file whole (a pack, a tag made): what it left is read.
  const bool other = replaced();
  if (other) untrusted_ = false;
  Status st;
  if (other) {
    // Emptied so that read_heads() builds the list from the new file, which may have other tags;
    // for the same file the known tags stay and only their positions are read.
    tags.clear();
    st = reopen();
  } else {
    forget_pages();
    st = read_heads();
  }
  if (stamp_.disagrees) untrusted_ = true;
  return st;
}

void TagIndex::mark_untrusted() {
  if (untrusted_) return;
  untrusted_ = true;
  if (!on_disk_ || fd_ < 0 || !writable_) return;
  // Written straight, with no image for a rollback to put back, and synced: from here on
  // any open rebuilds the file.
  Stamp s = stamp_;
  s.current = false;
  s.closed = false;
  s.disagrees = true;
  std::string b = s.encode();
  if (io_pwrite(fd_, b.data(), b.size(), cdx::kStampOffset, file_) && io_sync(fd_, file_)) {
    // Remembered only after both the write and the sync; if one fails, untrusted_ still holds in
    // memory for this handle.
    stamp_ = s;
    wrote_ = true;
  }
}

// Saves what rollback() needs and cannot find in the file's pages: size, roots and free pages.
// Contents are not copied, since for a file the journal restores them and they are read again.
void TagIndex::begin() {
  saved_.size = size_;
  saved_.roots.clear();
  for (const auto& t : tags) saved_.roots.push_back(t.root);
  saved_.free = free_;
}

// Goes straight to the file without passing through the journal; used for the stamp.
Status TagIndex::write_raw(uint32_t offset, const void* data, size_t n) {
  if (!io_pwrite(fd_, data, n, offset, file_)) return fail(io_error("scrivere", file_));
  return {};
}

Status TagIndex::mark_changing() {
  if (!on_disk_ || fd_ < 0 || !writable_) return {};
  Stamp s = stamp_;
  s.current = false;
  s.closed = false;
  std::string b = s.encode();
  if (auto st = write_raw(cdx::kStampOffset, b.data(), b.size()); !st.ok()) return st;
  // On the disk before the file is replaced or the table under it changes: a closed
  // stamp left there would be believed after a power cut.
  if (!io_sync(fd_, file_)) return fail(io_error("scrivere", file_));
  stamp_ = s;
  wrote_ = true;
  return {};
}

Status TagIndex::prepare(Journal* j) {
  // First, because adding the noted entries is what changes most of the pages listed below.
  if (auto st = take_later(); !st.ok()) return st;
  if (!on_disk_ || !j) {
    for (uint32_t p : dirty_) cache_[p].dirty = false;
    dirty_.clear();
    header_changes_ = false;
    for (auto& t : tags) t.header_dirty = false;
    return {};
  }
  j->set_file(JFile::Cdx, writable_ ? fd_ : -1, file_, saved_.size);
  // In page order, neighbours can be joined into runs.
  std::sort(dirty_.begin(), dirty_.end());
  // Pages next to each other past the old end go out in one write now; pages that
  // existed before the operation are overwritten by the journal after it is synced.
  std::string run;
  uint32_t run_start = 0;
  auto flush = [&]() -> Status {
    if (run.empty()) return {};
    Status st;
    // Nothing in the old file lies past its former end, so no old bytes have to be kept for these
    // pages. Those before it go through the journal, one page at a time.
    if (run_start >= saved_.size) {
      if (!io_pwrite(fd_, run.data(), run.size(), run_start, file_)) st = fail(io_error("scrivere", file_));
      j->appended(JFile::Cdx);
    } else {
      for (size_t k = 0; k < run.size() && st.ok(); k += kPageSize)
        st = j->overwrite(JFile::Cdx, run_start + k, run.substr(k, kPageSize));
    }
    run.clear();
    return st;
  };
  cdx::Page page;
  for (uint32_t p : dirty_) {
    Node& n = cache_[p];
    n.dirty = false;
    // No tree points to a freed page, so its old contents can stay in the file. Its dirty flag is
    // already cleared, so a later use lists it again.
    if (n.freed) continue;
    // A run ends at a gap and at the file's old end. With 512-byte pages and an old size of 2560,
    // dirty pages 1536, 2048, 2560 and 3072 give two journalled overwrites and one write of 1024
    // bytes.
    if (!run.empty() && (p != run_start + run.size() || (run_start < saved_.size) != (p < saved_.size)))
      if (auto st = flush(); !st.ok()) return st;
    if (run.empty()) run_start = p;
    size_t at = run.size();
    run.resize(at + kPageSize);
    page.leaf = n.leaf;
    page.root = n.root;
    page.left = n.left;
    page.right = n.right;
    page.entries.resize(n.size());
    for (size_t i = 0; i < n.size(); ++i) {
      page.entries[i].key.assign(n.key(i), n.key_length);
      page.entries[i].recno = n.recnos[i];
    }
    page.children = n.children;
    cdx::encode_page(page, n.key_length, ' ', reinterpret_cast<uint8_t*>(run.data() + at));
  }
  if (auto st = flush(); !st.ok()) return st;
  dirty_.clear();
  for (auto& t : tags) {
    if (!t.header_dirty) continue;
    // Only the root position changes in a tag header: its first four bytes, little-endian.
    std::string root(4, '\0');
    for (int i = 0; i < 4; ++i) root[i] = static_cast<char>((t.root >> (8 * i)) & 0xFF);
    if (auto st = j->overwrite(JFile::Cdx, t.header, std::move(root)); !st.ok()) return st;
    t.header_dirty = false;
  }
  header_changes_ = false;
  wrote_ = true;
  // The stamp is written once the table file is, with its time: put back on a rollback.
  if (writable_) return j->reserve(JFile::Cdx, cdx::kStampOffset, cdx::kStampSize);
  return {};
}

Status TagIndex::mark_closed() {
  // Nothing written by this handle, or a stamp that is not current: the file stays as it is.
  // Closing must not make an index believable that was left in the middle of a change.
  if (!on_disk_ || fd_ < 0 || !writable_ || !wrote_ || !stamp_.current) return {};
  Stamp s = stamp_;
  s.closed = true;
  std::string b = s.encode();
  if (!io_pwrite(fd_, b.data(), b.size(), cdx::kStampOffset, file_) || !io_sync(fd_, file_))
    return fail(io_error("scrivere", file_));
  stamp_ = s;
  wrote_ = false;
  return {};
}

Status TagIndex::mark_current(Stamp s) {
  // An index found to disagree keeps its stamp until it is rebuilt; writing current over it would
  // make the next open believe it.
  if (!on_disk_ || fd_ < 0 || !writable_ || untrusted_) return {};
  s.current = true;
  s.closed = false;
  s.boot = boot_id();
  s.cdx_size = size_;
  // Each operation gets a new serial, by which another handle notices in stamp_moved() that the
  // index has changed. The caller supplies the table's count, size and time in `s`.
  s.serial = stamp_.serial + 1;
  wrote_ = true;
  std::string b = s.encode();
  if (auto st = write_raw(cdx::kStampOffset, b.data(), b.size()); !st.ok()) return st;
  stamp_ = s;
  return {};
}

void TagIndex::rollback() {
  forget_later();
  changed_tree();
  if (on_disk_ && fd_ >= 0) {
    // The journal has put the file back: the stamp is read again, the pages when needed.
    char b[cdx::kStampSize];
    if (io_pread(fd_, b, sizeof b, cdx::kStampOffset) == static_cast<ssize_t>(sizeof b))
      stamp_ = Stamp::decode(std::string_view(b, sizeof b));
    // The cached pages hold the abandoned changes, so they are dropped and read again from the
    // restored file, starting at the saved roots.
    cache_.clear();
    changed_tree();
    ++shape_;
  }
  dirty_.clear();
  size_ = saved_.size;
  free_ = saved_.free;
  for (size_t i = 0; i < tags.size() && i < saved_.roots.size(); ++i) {
    tags[i].root = saved_.roots[i];
    tags[i].header_dirty = false;
  }
  header_changes_ = false;
  if (untrusted_) {  // the stamp put back may say current
    // Cleared first because mark_untrusted() returns at once when the flag is already set, and the
    // stamp would not be written again.
    untrusted_ = false;
    mark_untrusted();
  }
}

void TagIndex::trim() {
  // Only with nothing waiting to be written, since a dirty page exists in the cache alone; the
  // same holds for all pages of an in-memory index, which is therefore never trimmed.
  if (on_disk_ && dirty_.empty() && cache_.size() > kCacheLimit) {
    cache_.clear();
    changed_tree();
    ++shape_;
  }
}

}  // namespace xbase::detail
