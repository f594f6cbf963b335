// Compact compound index (.cdx): decoder and writer.
//
// Layout (all pointers are absolute byte offsets, multiples of 512; integers are
// little-endian except inside interior nodes):
//
//   0      directory header, 1024 bytes (512 header + 512 expression pool)
//   1024   directory tree: an ordinary compact tree with 10-byte keys, the tag names
//          blank-padded and sorted; an entry's "record number" is the byte offset of
//          that tag's header (not of its root)
//   then   per tag, in creation order: a 1024-byte tag header, then the tag's nodes
//          (leaves left to right, then each interior level bottom-up, the root last)
//
//   Header   0 root offset, 4 free list (0 = none; 0xFFFFFFFF accepted), 8 change
//            counter (written 0, ignored), 12 key length, 14 options (0x01 unique,
//            0x08 FOR filter, 0x20 compact, 0x40 compound, 0x80 structural; directory
//            0xE0, tag 0x60), 15 signature 0x01, 502 descending flag, 504 FOR position
//            in the pool (= key-expression length with its NUL), 506 FOR length with its
//            NUL (1 when there is none), 508 key-expression position (0), 510 its length
//            with its NUL, 512.. pool "key\0for\0".
//   Node     0 attributes (0 interior, 1 root, 2 leaf, 3 root that is a leaf), 2 number
//            of keys, 4 left sibling, 8 right sibling (0xFFFFFFFF = none).
//   Interior from 12: n x (key[keylen], record number BE32, child offset BE32); each
//            entry holds its child's greatest key, blank-padded, with its record number.
//   Leaf     12 free bytes (488 - n*B - stored key bytes), 14 record mask (2^R-1),
//            18 duplicate mask, 19 trailing mask, 20 R, 21 Dc, 22 Tc, 23 B; from 24 n
//            B-byte little-endian integers: record number in the low R bits, then the
//            duplicate count, the trailing count in the top bits. Key bytes are packed
//            backwards from the node's end in entry order: entry i stores
//            key[dup, keylen - trail); the first dup bytes come from the previous key in
//            its full padded form, trail pad bytes (blank; 0x00 for numeric keys) follow.
//
// Writer choices: Dc = Tc = bit length of keylen; B = 3 unless a record number of the
// leaf does not fit R = 24 - 2*Dc bits, then the smallest B that fits. dup is 0 for the
// first entry of every leaf and never reaches into the padding of either neighbour
// (other readers rebuild such a prefix with NULs).

#include "platform/xbase/cdx.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>
#include <string_view>
#include <system_error>

#include "platform/xbase/detail.h"

namespace xbase::cdx {
namespace {

using platform::Error;
using platform::Result;
using platform::Status;

constexpr uint32_t kNodeSize = 512;
constexpr uint32_t kHeaderSize = 1024;   // header + expression pool
constexpr uint32_t kPoolSize = 512;
constexpr uint32_t kNoNode = 0xFFFFFFFF;
constexpr int kLeafHeaderSize = 24;
static_assert(kLeafSpace == kNodeSize - kLeafHeaderSize);  // entries + key bytes
constexpr int kInteriorHeaderSize = 12;
constexpr int kInteriorSpace = kNodeSize - kInteriorHeaderSize;  // 500
constexpr int kMaxKeyLength = 240;
constexpr int kDirectoryKeyLength = 10;
constexpr size_t kMaxTagName = 10;
constexpr int kMaxDepth = 64;  // far beyond any real tree; guards against hostile files

constexpr uint8_t kOptUnique = 0x01;
constexpr uint8_t kOptFor = 0x08;
constexpr uint8_t kOptCompact = 0x20;
constexpr uint8_t kOptCompound = 0x40;
constexpr uint8_t kOptStructural = 0x80;
constexpr uint8_t kSignature = 0x01;

constexpr uint16_t kAttrRoot = 1;
constexpr uint16_t kAttrLeaf = 2;

// ---- Byte access. Callers guarantee that [p, p + size) lies inside the buffer. ----

uint16_t get_u16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t get_u32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint32_t get_u32_be(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
void put_u16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void put_u32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
void put_u32_be(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (24 - 8 * i));
}

uint32_t low_mask(int bits) { return bits >= 32 ? 0xFFFFFFFFu : (uint32_t(1) << bits) - 1; }

std::string display_name(const std::filesystem::path& file) { return file.filename().string(); }

// ---- Leaf bit layout ------------------------------------------------------------

struct LeafBits {
  int record_bits = 0;     // R
  int duplicate_bits = 0;  // Dc
  int trailing_bits = 0;   // Tc
  int bytes = 0;           // B; R + Dc + Tc == 8 * B
};

// The layout our writer uses for a leaf of `key_length`-byte keys whose greatest record
// number is `max_recno`: Dc = Tc = bit length of the key length, B = 3 when the record
// numbers fit the remaining bits, otherwise the smallest B that holds them (R <= 32).
LeafBits leaf_bits(int key_length, uint32_t max_recno) {
  const int count_bits = std::bit_width(unsigned(key_length));
  const int needed = std::bit_width(max_recno);
  LeafBits b;
  for (b.bytes = 3;; ++b.bytes) {
    b.duplicate_bits = b.trailing_bits = count_bits;
    b.record_bits = 8 * b.bytes - 2 * count_bits;
    if (b.record_bits > 32) {  // only for tiny keys and huge record numbers
      b.record_bits = 32;
      b.duplicate_bits = b.trailing_bits = (8 * b.bytes - 32) / 2;
    }
    if (b.record_bits >= needed) return b;
  }
}

// =================================================================================
// Reading
// =================================================================================

struct HeaderInfo {
  uint32_t root = 0;
  uint16_t key_length = 0;
  uint8_t options = 0;
  bool descending = false;
  std::string expression;
  std::string filter;
};

class Reader {
 public:
  Reader(std::string name, std::string data) : name_(std::move(name)), data_(std::move(data)) {}

  Result<std::vector<Tag>> read_tags();

 private:
  Error damaged(const std::string& why) const {
    return platform::fail("Il file indice " + name_ + " è danneggiato: " + why + ".");
  }
  const uint8_t* at(uint32_t offset) const {
    return reinterpret_cast<const uint8_t*>(data_.data()) + offset;
  }
  // True when a block of `size` bytes at `offset` is whole inside the file and starts on
  // a node boundary.
  bool block_ok(uint64_t offset, uint64_t size) const {
    return offset % kNodeSize == 0 && offset + size <= data_.size();
  }

  Result<HeaderInfo> read_header(uint32_t offset, const std::string& what) const;
  // Appends the entries of the tree rooted at `root` in tree order (depth first, left to
  // right). Keys are rebuilt with `pad` for the trailing bytes. Every node is visited at
  // most once, so a damaged file cannot make the walk loop.
  Status read_tree(uint32_t root, uint16_t key_length, char pad, const std::string& what,
                   std::vector<Entry>& out) const;
  Status read_leaf(const uint8_t* node, uint32_t offset, uint16_t key_length, char pad,
                   const std::string& what, std::vector<Entry>& out) const;

  std::string name_;
  std::string data_;
};

Result<HeaderInfo> Reader::read_header(uint32_t offset, const std::string& what) const {
  if (!block_ok(offset, kHeaderSize))
    return damaged("l'intestazione " + what + " (posizione " + std::to_string(offset) +
                   ") è fuori dal file");
  const uint8_t* h = at(offset);
  HeaderInfo info;
  info.root = get_u32(h);
  info.key_length = get_u16(h + 12);
  info.options = h[14];
  info.descending = get_u16(h + 502) != 0;
  if (!(info.options & kOptCompact))
    return damaged("l'indice " + what + " non è in formato compatto");
  if (info.key_length == 0 || info.key_length > kMaxKeyLength)
    return damaged("lunghezza della chiave non valida (" + std::to_string(info.key_length) +
                   ") nell'intestazione " + what);

  // Pool texts: (position, length with its NUL); the text ends at its first NUL.
  const uint8_t* pool = h + kNodeSize;
  auto pool_text = [&](uint16_t pos, uint16_t len, std::string& text) {
    if (uint32_t(pos) + len > kPoolSize) return false;
    const char* begin = reinterpret_cast<const char*>(pool + pos);
    text.assign(begin, std::find(begin, begin + len, '\0'));
    return true;
  };
  if (!pool_text(get_u16(h + 508), get_u16(h + 510), info.expression))
    return damaged("l'espressione chiave " + what + " esce dall'area delle espressioni");
  if ((info.options & kOptFor) && !pool_text(get_u16(h + 504), get_u16(h + 506), info.filter))
    return damaged("l'espressione FOR " + what + " esce dall'area delle espressioni");
  return info;
}

Status Reader::read_leaf(const uint8_t* node, uint32_t offset, uint16_t key_length, char pad,
                         const std::string& what, std::vector<Entry>& out) const {
  auto fault = [&](const char* why) {
    return damaged(why + (" nel nodo foglia " + what + " alla posizione ") +
                   std::to_string(offset));
  };
  const uint16_t count = get_u16(node + 2);
  const uint32_t record_mask = get_u32(node + 14);
  const uint8_t duplicate_mask = node[18], trailing_mask = node[19];
  const int r = node[20], dc = node[21], tc = node[22], b = node[23];
  // Widths and masks must agree and fit the entry; 32 bits is the widest record number.
  if (b < 1 || b > 8 || r > 32 || dc > 8 || tc > 8 || r + dc + tc > 8 * b ||
      record_mask != low_mask(r) || duplicate_mask != low_mask(dc) ||
      trailing_mask != low_mask(tc))
    return fault("campi di bit non validi");
  const int entries_end = kLeafHeaderSize + int(count) * b;
  if (entries_end > int(kNodeSize)) return fault("numero di chiavi non valido");

  // Key bytes run backwards from the node's end; they may not reach the entry array.
  int key_end = kNodeSize;
  for (uint16_t i = 0; i < count; ++i) {
    const uint8_t* e = node + kLeafHeaderSize + size_t(i) * b;
    uint64_t bits = 0;
    for (int k = b - 1; k >= 0; --k) bits = (bits << 8) | e[k];
    const uint32_t recno = uint32_t(bits & record_mask);
    const int dup = int((bits >> r) & duplicate_mask);
    const int trail = int((bits >> (r + dc)) & trailing_mask);
    if (dup + trail > key_length) return fault("conteggi di compressione non validi");
    if (dup > 0 && out.empty()) return fault("la prima chiave riprende una chiave inesistente");
    const int stored = key_length - dup - trail;
    if (key_end - stored < entries_end) return fault("le chiavi non entrano");
    key_end -= stored;

    Entry entry;
    entry.recno = recno;
    entry.key.reserve(key_length);
    if (dup > 0) entry.key.assign(out.back().key, 0, dup);  // previous key, full padded form
    entry.key.append(reinterpret_cast<const char*>(node) + key_end, stored);
    entry.key.append(trail, pad);
    out.push_back(std::move(entry));
  }
  return Status::success();
}

Status Reader::read_tree(uint32_t root, uint16_t key_length, char pad, const std::string& what,
                         std::vector<Entry>& out) const {
  std::vector<bool> seen(data_.size() / kNodeSize);
  // Interior nodes on the way down, each with the index of its next child to visit.
  struct Frame {
    const uint8_t* node;
    uint16_t count;
    uint16_t next;
  };
  std::vector<Frame> path;
  const int interior_entry = key_length + 8;
  const int interior_capacity = kInteriorSpace / interior_entry;

  uint32_t offset = root;
  for (;;) {
    if (!block_ok(offset, kNodeSize))
      return damaged("un puntatore " + what + " (" + std::to_string(offset) +
                     ") è fuori dal file o non è su un confine di nodo");
    if (offset < kHeaderSize)
      return damaged("un puntatore " + what + " (" + std::to_string(offset) +
                     ") punta all'intestazione del file");
    if (seen[offset / kNodeSize])
      return damaged("l'albero " + what + " ripassa dal nodo alla posizione " +
                     std::to_string(offset));
    seen[offset / kNodeSize] = true;

    const uint8_t* node = at(offset);
    const uint16_t attributes = get_u16(node);
    if (attributes > (kAttrRoot | kAttrLeaf))
      return damaged("attributi non validi nel nodo " + what + " alla posizione " +
                     std::to_string(offset));
    if (attributes & kAttrLeaf) {
      if (Status s = read_leaf(node, offset, key_length, pad, what, out); !s) return s;
    } else {
      const uint16_t count = get_u16(node + 2);
      if (count > interior_capacity)
        return damaged("numero di chiavi non valido nel nodo interno " + what +
                       " alla posizione " + std::to_string(offset));
      if (path.size() >= kMaxDepth) return damaged("l'albero " + what + " è troppo profondo");
      path.push_back({node, count, 0});
    }

    // Next child: the first unvisited one of the deepest interior node that has any.
    while (!path.empty() && path.back().next == path.back().count) path.pop_back();
    if (path.empty()) return Status::success();
    Frame& top = path.back();
    const uint8_t* entry = top.node + kInteriorHeaderSize + size_t(top.next) * interior_entry;
    offset = get_u32_be(entry + key_length + 4);
    ++top.next;
  }
}

// Numeric and date keys (8 bytes, IEEE double made byte-sortable) cannot be told from
// character keys by the header, which does not record the type. A tag counts as numeric
// when its expression is a bare field name, its keys are 8 bytes and its keys look like
// encoded numbers: all of them start with a byte >= 0x80 (numbers >= 0, dates), or some
// hold a control byte or end in 0xFF 0xFF (what encoded numbers do and text does not).
bool bare_name(std::string_view expression) {
  if (expression.empty()) return false;
  for (char c : expression) {
    const bool word = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '_';
    if (!(word || c == '.' || c == '-' || c == '>')) return false;  // "alias.field", "a->f"
  }
  return true;
}

bool looks_numeric(const std::vector<Entry>& entries) {
  if (entries.empty()) return false;
  bool all_high = true;
  for (const Entry& e : entries) {
    if (e.key.size() != 8) return false;
    const auto* k = reinterpret_cast<const unsigned char*>(e.key.data());
    if (k[0] < 0x80) all_high = false;
    for (int i = 0; i < 8; ++i)
      if (k[i] < 0x20) return true;
    if (k[6] == 0xFF && k[7] == 0xFF) return true;
  }
  return all_high;
}

Result<std::vector<Tag>> Reader::read_tags() {
  if (data_.size() < kHeaderSize + kNodeSize)
    return damaged("il file è troppo corto (" + std::to_string(data_.size()) + " byte)");

  Result<HeaderInfo> directory = read_header(0, "della directory dei tag");
  if (!directory) return directory.error();
  if (!(directory->options & kOptCompound))
    return damaged("la directory dei tag non è un indice composto");

  std::vector<Entry> names;
  if (Status s = read_tree(directory->root, directory->key_length, ' ',
                           "della directory dei tag", names);
      !s)
    return s.error();

  // Directory entries: tag name -> header offset. Sorted by header position below, which
  // is the order the tags were made in.
  struct Found {
    std::string name;
    uint32_t header;
  };
  std::vector<Found> found;
  found.reserve(names.size());
  for (Entry& e : names) {
    std::string name = std::move(e.key);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
    if (name.empty()) return damaged("la directory dei tag contiene un nome vuoto");
    if (e.recno < kHeaderSize || e.recno % kNodeSize != 0)
      return damaged("l'intestazione del tag " + name + " ha una posizione non valida (" +
                     std::to_string(e.recno) + ")");
    found.push_back({std::move(name), e.recno});
  }
  std::sort(found.begin(), found.end(),
            [](const Found& a, const Found& b) { return a.header < b.header; });
  for (size_t i = 1; i < found.size(); ++i) {
    if (found[i].header == found[i - 1].header)
      return damaged("i tag " + found[i - 1].name + " e " + found[i].name +
                     " condividono la stessa intestazione");
  }
  for (size_t i = 0; i < found.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      if (found[i].name == found[j].name)
        return damaged("il tag " + found[i].name + " è ripetuto");

  std::vector<Tag> tags;
  tags.reserve(found.size());
  for (const Found& f : found) {
    const std::string what = "del tag " + f.name;
    Result<HeaderInfo> header = read_header(f.header, what);
    if (!header) return header.error();
    Tag tag;
    tag.name = f.name;
    tag.expression = header->expression;
    tag.filter = header->filter;
    tag.key_length = header->key_length;
    tag.descending = header->descending;
    tag.unique = (header->options & kOptUnique) != 0;
    if (Status s = read_tree(header->root, tag.key_length, ' ', what, tag.entries); !s)
      return s.error();
    if (tag.key_length == 8 && bare_name(tag.expression) && looks_numeric(tag.entries)) {
      // Numeric keys pad with 0x00: decode again with that pad.
      tag.character = false;
      tag.entries.clear();
      if (Status s = read_tree(header->root, tag.key_length, '\0', what, tag.entries); !s)
        return s.error();
    }
    tags.push_back(std::move(tag));
  }
  return tags;
}

// =================================================================================
// Writing
// =================================================================================

// Where each leaf's entries start and end, and how wide its entries are. Derived from
// the keys alone, so a tree's size is known before its place in the file is.
struct TreePlan {
  struct Leaf {
    uint32_t first = 0;
    uint32_t count = 0;
    LeafBits bits;
  };
  uint16_t key_length = 0;
  std::vector<uint8_t> trail;  // trailing blanks of each key
  std::vector<uint8_t> dup;    // capped prefix shared with the previous key (entry 0: 0)
  std::vector<Leaf> leaves;
  std::vector<uint32_t> levels;  // interior node count per level, bottom-up; last = root
  uint32_t node_count = 0;

  int interior_capacity() const { return kInteriorSpace / (key_length + 8); }
};

// Plans the tree of `entries`; `pad` is the byte the trailing count stands for. Also
// checks, in the same pass over the keys, what the builder relies on: every key is
// key_length bytes and, when `ascending`, the entries ascend by (key, recno) (interior
// nodes hold each child's greatest key). On failure returns false with `problem` set.
bool plan_tree(const std::vector<Entry>& entries, uint16_t key_length, char pad,
               bool ascending, TreePlan& plan, std::string& problem) {
  plan = TreePlan();
  plan.key_length = key_length;
  const size_t n = entries.size();
  plan.trail.resize(n);
  plan.dup.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const std::string& key = entries[i].key;
    if (key.size() != key_length) {
      problem = "non è lunga " + std::to_string(key_length) + " byte";
      return false;
    }
    size_t t = key_length;
    while (t > 0 && key[t - 1] == pad) --t;
    plan.trail[i] = uint8_t(key_length - t);
    if (i > 0) {
      const std::string& prev = entries[i - 1].key;
      size_t common = 0;
      while (common < key_length && prev[common] == key[common]) ++common;
      const bool in_order = common == key_length
                                ? entries[i - 1].recno <= entries[i].recno
                                : uint8_t(prev[common]) < uint8_t(key[common]);
      if (ascending && !in_order) {
        problem = "non è in ordine";
        return false;
      }
      // The shared prefix may not reach into either key's padding.
      const size_t cap = std::min(key_length - plan.trail[i - 1], key_length - plan.trail[i]);
      plan.dup[i] = uint8_t(std::min(common, cap));
    }
  }

  // Leaves filled greedily left to right; the first entry of a leaf shares nothing.
  size_t i = 0;
  do {
    TreePlan::Leaf leaf;
    leaf.first = uint32_t(i);
    leaf.bits = leaf_bits(key_length, 0);
    int key_bytes = 0;
    while (i < n) {
      const int dup = leaf.count == 0 ? 0 : plan.dup[i];
      const int stored = key_length - dup - plan.trail[i];
      // Wider entries only when this record number does not fit the leaf's current ones.
      LeafBits bits = leaf.bits;
      if (entries[i].recno > low_mask(bits.record_bits))
        bits = leaf_bits(key_length, entries[i].recno);
      if (leaf.count > 0 && int(leaf.count + 1) * bits.bytes + key_bytes + stored > kLeafSpace)
        break;
      ++leaf.count;
      key_bytes += stored;
      leaf.bits = bits;
      ++i;
    }
    plan.leaves.push_back(leaf);
  } while (i < n);

  plan.node_count = uint32_t(plan.leaves.size());
  const uint32_t capacity = uint32_t(plan.interior_capacity());
  for (uint32_t m = uint32_t(plan.leaves.size()); m > 1;) {
    m = (m + capacity - 1) / capacity;
    plan.levels.push_back(m);
    plan.node_count += m;
  }
  return true;
}

void write_node_header(uint8_t* node, uint16_t attributes, uint32_t count, uint32_t left,
                       uint32_t right) {
  put_u16(node, attributes);
  put_u16(node + 2, uint16_t(count));
  put_u32(node + 4, left);
  put_u32(node + 8, right);
}

// The masks and widths of a leaf's entries (bytes 14..23).
void write_leaf_bits(uint8_t* node, const LeafBits& bits) {
  put_u32(node + 14, low_mask(bits.record_bits));
  node[18] = uint8_t(low_mask(bits.duplicate_bits));
  node[19] = uint8_t(low_mask(bits.trailing_bits));
  node[20] = uint8_t(bits.record_bits);
  node[21] = uint8_t(bits.duplicate_bits);
  node[22] = uint8_t(bits.trailing_bits);
  node[23] = uint8_t(bits.bytes);
}

// Writes the planned tree at `base` (`out` points at that offset of the file image,
// zero-filled) and returns the root's offset. Nodes on one level are contiguous, so a
// node's siblings are its neighbours in the file.
uint32_t write_tree(const TreePlan& plan, const std::vector<Entry>& entries, uint32_t base,
                    uint8_t* out) {
  const uint16_t kl = plan.key_length;
  const size_t leaf_count = plan.leaves.size();
  // Per node of the level just written: its offset and its greatest entry.
  std::vector<uint32_t> offsets(leaf_count), last(leaf_count);

  for (size_t j = 0; j < leaf_count; ++j) {
    const TreePlan::Leaf& leaf = plan.leaves[j];
    const LeafBits& bits = leaf.bits;
    const uint32_t offset = base + uint32_t(j) * kNodeSize;
    uint8_t* node = out + (offset - base);
    const uint16_t attributes = leaf_count == 1 ? (kAttrRoot | kAttrLeaf) : kAttrLeaf;
    write_node_header(node, attributes, leaf.count, j == 0 ? kNoNode : offset - kNodeSize,
                      j + 1 == leaf_count ? kNoNode : offset + kNodeSize);
    write_leaf_bits(node, bits);

    int key_end = kNodeSize;
    for (uint32_t k = 0; k < leaf.count; ++k) {
      const size_t i = leaf.first + k;
      const uint64_t dup = k == 0 ? 0 : plan.dup[i];
      const uint64_t trail = plan.trail[i];
      const uint64_t value = uint64_t(entries[i].recno) | (dup << bits.record_bits) |
                             (trail << (bits.record_bits + bits.duplicate_bits));
      uint8_t* e = node + kLeafHeaderSize + size_t(k) * bits.bytes;
      for (int b = 0; b < bits.bytes; ++b) e[b] = uint8_t(value >> (8 * b));
      const size_t stored = kl - dup - trail;
      key_end -= int(stored);
      std::memcpy(node + key_end, entries[i].key.data() + dup, stored);
    }
    put_u16(node + 12, uint16_t(key_end - kLeafHeaderSize - int(leaf.count) * bits.bytes));
    offsets[j] = offset;
    last[j] = leaf.count == 0 ? 0 : leaf.first + leaf.count - 1;
  }

  // Interior levels bottom-up; children are spread evenly over a level's nodes, so every
  // node holds at most the capacity and at least one child.
  uint32_t next = base + uint32_t(leaf_count) * kNodeSize;
  for (size_t level = 0; level < plan.levels.size(); ++level) {
    const size_t nodes = plan.levels[level];
    const size_t children = offsets.size();
    std::vector<uint32_t> level_offsets(nodes), level_last(nodes);
    for (size_t j = 0; j < nodes; ++j) {
      const size_t from = j * children / nodes, to = (j + 1) * children / nodes;
      const uint32_t offset = next + uint32_t(j) * kNodeSize;
      uint8_t* node = out + (offset - base);
      const uint16_t attributes = nodes == 1 ? kAttrRoot : 0;
      write_node_header(node, attributes, uint32_t(to - from),
                        j == 0 ? kNoNode : offset - kNodeSize,
                        j + 1 == nodes ? kNoNode : offset + kNodeSize);
      uint8_t* e = node + kInteriorHeaderSize;
      for (size_t c = from; c < to; ++c, e += kl + 8) {
        const Entry& greatest = entries[last[c]];
        std::memcpy(e, greatest.key.data(), kl);
        put_u32_be(e + kl, greatest.recno);
        put_u32_be(e + kl + 4, offsets[c]);
      }
      level_offsets[j] = offset;
      level_last[j] = last[to - 1];
    }
    next += uint32_t(nodes) * kNodeSize;
    offsets.swap(level_offsets);
    last.swap(level_last);
  }
  return offsets.front();
}

void write_header(uint8_t* h, uint32_t root, uint16_t key_length, uint8_t options,
                  bool descending, const std::string& expression, const std::string& filter) {
  put_u32(h, root);
  put_u32(h + 4, 0);  // free list: none
  put_u32(h + 8, 0);  // change counter
  put_u16(h + 12, key_length);
  h[14] = options;
  h[15] = kSignature;
  put_u16(h + 502, descending ? 1 : 0);
  const uint16_t key_size = uint16_t(expression.size() + 1);
  put_u16(h + 504, key_size);                        // FOR position
  put_u16(h + 506, uint16_t(filter.size() + 1));     // FOR length, 1 when none
  put_u16(h + 508, 0);                               // key-expression position
  put_u16(h + 510, key_size);
  std::memcpy(h + kNodeSize, expression.data(), expression.size());
  std::memcpy(h + kNodeSize + key_size, filter.data(), filter.size());
}

// Checks the tags' definitions (their keys are checked by plan_tree); returns "" when
// all holds.
std::string check_tags(const std::vector<Tag>& tags) {
  for (size_t t = 0; t < tags.size(); ++t) {
    const Tag& tag = tags[t];
    if (!valid_tag_name(tag.name)) return "nome di tag non valido \"" + tag.name + "\"";
    for (size_t u = 0; u < t; ++u)
      if (tags[u].name == tag.name) return "il tag " + tag.name + " è ripetuto";
    if (tag.key_length == 0 || tag.key_length > kMaxKeyLength)
      return "lunghezza della chiave non valida nel tag " + tag.name;
    if (tag.expression.find('\0') != std::string::npos ||
        tag.filter.find('\0') != std::string::npos ||
        tag.expression.size() + tag.filter.size() + 2 > kPoolSize)
      return "espressione non valida o troppo lunga nel tag " + tag.name;
  }
  return {};
}

Status write_file(const std::filesystem::path& file, const std::string& image) {
  const std::string name = display_name(file);
  std::filesystem::path temp = file;
  temp += ".tmp";
  const std::string temp_name = display_name(temp);
  int fd = detail::io_create(temp, O_RDWR | O_TRUNC);
  if (fd < 0) return platform::fail(detail::io_error("creare", temp_name) + ".");
  bool ok = detail::io_pwrite(fd, image.data(), image.size(), 0, temp_name) && detail::io_sync(fd, temp_name);
  std::string why = ok ? std::string() : detail::io_error("scrivere", "indice " + name);
  ::close(fd);
  if (ok && !detail::io_rename(temp, file)) {
    ok = false;
    why = detail::io_error("sostituire", "indice " + name);
  }
  if (!ok) {
    (void)detail::io_remove(temp);
    return platform::fail(why + ".");
  }
  // The new name in the folder is on the disk too: until then a power cut could bring
  // back the old file.
  std::string unused;
  (void)detail::io_sync_all({detail::SyncItem{-1, name, file.parent_path()}}, unused);
  return Status::success();
}

}  // namespace

// A name must survive the directory's blank padding and sort there as it sorts bare:
// no byte may be a blank or below it. (Names read from other programs' files are written
// back as they were, so no stricter rule.)
bool valid_tag_name(const std::string& name) {
  if (name.empty() || name.size() > kMaxTagName) return false;
  for (char c : name)
    if (uint8_t(c) <= ' ') return false;
  return true;
}

platform::Result<std::vector<Tag>> read(const std::filesystem::path& file) {
  const std::string name = display_name(file);
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) return platform::fail("Impossibile aprire il file indice " + name + ".");
  const std::streamoff size = in.tellg();
  if (size < 0) return platform::fail("Impossibile leggere il file indice " + name + ".");
  if (size > std::streamoff(0xFFFFFFFF))  // offsets are 32 bits: no index is this large
    return platform::fail("Il file indice " + name + " è danneggiato: il file supera i 4 GB.");
  std::string data(size_t(size), '\0');
  in.seekg(0);
  if (!in.read(data.data(), size))
    return platform::fail("Impossibile leggere il file indice " + name + ".");
  return Reader(name, std::move(data)).read_tags();
}

platform::Status write(const std::filesystem::path& file, const std::vector<Tag>& tags,
                       std::string_view stamp) {
  const std::string name = display_name(file);
  if (std::string why = check_tags(tags); !why.empty())
    return platform::fail("Impossibile scrivere il file indice " + name + ": " + why + ".");

  std::vector<TreePlan> plans;
  plans.reserve(tags.size());
  uint64_t tags_size = 0;
  for (const Tag& tag : tags) {
    std::string problem;
    if (!plan_tree(tag.entries, tag.key_length, tag.character ? ' ' : '\0', !tag.descending,
                   plans.emplace_back(), problem))
      return platform::fail("Impossibile scrivere il file indice " + name +
                            ": una chiave del tag " + tag.name + " " + problem + ".");
    tags_size += kHeaderSize + uint64_t(plans.back().node_count) * kNodeSize;
  }

  // Directory entries sorted by name; their record numbers are the header offsets, which
  // depend on the directory's own size. Start from one node and grow until the plan is
  // stable: more nodes only push the offsets up, so the count never shrinks on the way.
  std::vector<size_t> by_name(tags.size());
  for (size_t t = 0; t < tags.size(); ++t) by_name[t] = t;
  std::sort(by_name.begin(), by_name.end(),
            [&](size_t a, size_t b) { return tags[a].name < tags[b].name; });
  std::vector<Entry> directory(tags.size());
  std::vector<uint32_t> header_offsets(tags.size());
  TreePlan directory_plan;
  uint32_t directory_nodes = 1;
  for (int round = 0;; ++round) {
    uint64_t offset = kHeaderSize + uint64_t(directory_nodes) * kNodeSize;
    for (size_t t = 0; t < tags.size(); ++t) {
      header_offsets[t] = uint32_t(offset);
      offset += kHeaderSize + uint64_t(plans[t].node_count) * kNodeSize;
    }
    if (offset > 0xFFFFFFFFull)
      return platform::fail("Impossibile scrivere il file indice " + name +
                            ": l'indice supera i 4 GB.");
    for (size_t k = 0; k < by_name.size(); ++k) {
      const Tag& tag = tags[by_name[k]];
      directory[k].key = tag.name + std::string(kDirectoryKeyLength - tag.name.size(), ' ');
      directory[k].recno = header_offsets[by_name[k]];
    }
    std::string problem;  // names are valid, distinct and sorted: never expected to fail
    if (!plan_tree(directory, kDirectoryKeyLength, ' ', true, directory_plan, problem))
      return platform::fail("Impossibile scrivere il file indice " + name +
                            ": la directory dei tag " + problem + ".");
    if (directory_plan.node_count == directory_nodes) break;
    if (round == 16)
      return platform::fail("Impossibile scrivere il file indice " + name +
                            ": troppi tag.");
    directory_nodes = directory_plan.node_count;
  }

  const uint64_t size = kHeaderSize + uint64_t(directory_nodes) * kNodeSize + tags_size;
  std::string image(size, '\0');
  auto* bytes = reinterpret_cast<uint8_t*>(image.data());
  const uint32_t directory_root = write_tree(directory_plan, directory, kHeaderSize,
                                             bytes + kHeaderSize);
  write_header(bytes, directory_root, kDirectoryKeyLength,
               kOptCompact | kOptCompound | kOptStructural, false, {}, {});
  if (!stamp.empty())
    std::memcpy(bytes + kStampOffset, stamp.data(), std::min<size_t>(stamp.size(), kStampSize));
  for (size_t t = 0; t < tags.size(); ++t) {
    const Tag& tag = tags[t];
    const uint32_t h = header_offsets[t];
    const uint32_t root = write_tree(plans[t], tag.entries, h + kHeaderSize,
                                     bytes + h + kHeaderSize);
    uint8_t options = kOptCompact | kOptCompound;
    if (tag.unique) options |= kOptUnique;
    if (!tag.filter.empty()) options |= kOptFor;
    write_header(bytes + h, root, tag.key_length, options, tag.descending, tag.expression,
                 tag.filter);
  }
  return write_file(file, image);
}


// =================================================================================
// Single pages
// =================================================================================

int interior_capacity(uint16_t key_length) { return kInteriorSpace / (key_length + 8); }

namespace {
int trailing(const std::string& key, char pad) {
  int t = int(key.size());
  while (t > 0 && key[size_t(t) - 1] == pad) --t;
  return int(key.size()) - t;
}
}  // namespace

int stored_bytes(const Entry* prev, const Entry& cur, uint16_t key_length, char pad) {
  const int trail = trailing(cur.key, pad);
  if (!prev) return key_length - trail;
  const int prev_trail = trailing(prev->key, pad);
  int common = 0;
  while (common < key_length && prev->key[size_t(common)] == cur.key[size_t(common)]) ++common;
  const int dup = std::min(common, std::min(key_length - prev_trail, key_length - trail));
  return key_length - dup - trail;
}

int leaf_entry_bytes(uint16_t key_length, uint32_t max_recno) {
  return leaf_bits(key_length, max_recno).bytes;
}

void encode_page(const Page& page, uint16_t kl, char pad, uint8_t* node) {
  std::memset(node, 0, kNodeSize);
  const uint16_t attributes = uint16_t((page.leaf ? kAttrLeaf : 0) | (page.root ? kAttrRoot : 0));
  write_node_header(node, attributes, uint32_t(page.entries.size()), page.left, page.right);
  if (!page.leaf) {
    uint8_t* e = node + kInteriorHeaderSize;
    for (size_t c = 0; c < page.entries.size(); ++c, e += kl + 8) {
      std::memcpy(e, page.entries[c].key.data(), kl);
      put_u32_be(e + kl, page.entries[c].recno);
      put_u32_be(e + kl + 4, page.children[c]);
    }
    return;
  }
  uint32_t max_recno = 0;
  for (const Entry& en : page.entries) max_recno = std::max(max_recno, en.recno);
  const LeafBits bits = leaf_bits(kl, max_recno);
  write_leaf_bits(node, bits);
  int key_end = kNodeSize;
  for (size_t k = 0; k < page.entries.size(); ++k) {
    const Entry& en = page.entries[k];
    const uint64_t trail = uint64_t(trailing(en.key, pad));
    const int stored = stored_bytes(k == 0 ? nullptr : &page.entries[k - 1], en, kl, pad);
    const uint64_t dup = uint64_t(kl) - trail - uint64_t(stored);
    const uint64_t value = uint64_t(en.recno) | (dup << bits.record_bits) |
                           (trail << (bits.record_bits + bits.duplicate_bits));
    uint8_t* e = node + kLeafHeaderSize + k * size_t(bits.bytes);
    for (int b = 0; b < bits.bytes; ++b) e[b] = uint8_t(value >> (8 * b));
    key_end -= stored;
    std::memcpy(node + key_end, en.key.data() + dup, size_t(stored));
  }
  put_u16(node + 12, uint16_t(key_end - kLeafHeaderSize - int(page.entries.size()) * bits.bytes));
}

bool decode_page(const uint8_t* node, uint16_t kl, char pad, Page& out, std::string& why) {
  out = Page();
  const uint16_t attributes = get_u16(node);
  const uint16_t count = get_u16(node + 2);
  if (attributes > (kAttrRoot | kAttrLeaf)) {
    why = "attributi non validi";
    return false;
  }
  out.leaf = (attributes & kAttrLeaf) != 0;
  out.root = (attributes & kAttrRoot) != 0;
  out.left = get_u32(node + 4);
  out.right = get_u32(node + 8);
  if (!out.leaf) {
    if (count == 0 || count > interior_capacity(kl)) {
      why = "numero di chiavi non valido nel nodo interno";
      return false;
    }
    const uint8_t* e = node + kInteriorHeaderSize;
    out.entries.resize(count);
    out.children.resize(count);
    for (uint16_t c = 0; c < count; ++c, e += kl + 8) {
      std::string key(reinterpret_cast<const char*>(e), kl);
      // Other writers pad interior keys with NULs.
      for (size_t i = key.size(); i > 0 && key[i - 1] == '\0'; --i) key[i - 1] = pad;
      out.entries[c] = Entry{std::move(key), get_u32_be(e + kl)};
      out.children[c] = get_u32_be(e + kl + 4);
      if (out.children[c] % kNodeSize != 0 || out.children[c] < kHeaderSize) {
        why = "puntatore a un figlio non valido";
        return false;
      }
    }
    return true;
  }
  const uint32_t record_mask = get_u32(node + 14);
  const uint8_t duplicate_mask = node[18], trailing_mask = node[19];
  const int r = node[20], dc = node[21], tc = node[22], b = node[23];
  if (b < 1 || b > 8 || r > 32 || dc > 8 || tc > 8 || r + dc + tc > 8 * b ||
      record_mask != low_mask(r) || duplicate_mask != low_mask(dc) || trailing_mask != low_mask(tc)) {
    why = "campi di bit non validi";
    return false;
  }
  const int entries_end = kLeafHeaderSize + int(count) * b;
  if (entries_end > int(kNodeSize)) {
    why = "numero di chiavi non valido";
    return false;
  }
  int key_end = kNodeSize;
  out.entries.reserve(count);
  for (uint16_t i = 0; i < count; ++i) {
    const uint8_t* e = node + kLeafHeaderSize + size_t(i) * b;
    uint64_t bits = 0;
    for (int k = b - 1; k >= 0; --k) bits = (bits << 8) | e[k];
    const uint32_t recno = uint32_t(bits & record_mask);
    const int dup = int((bits >> r) & duplicate_mask);
    const int trail = int((bits >> (r + dc)) & trailing_mask);
    if (dup + trail > kl || (dup > 0 && i == 0)) {
      why = "conteggi di compressione non validi";
      return false;
    }
    const int stored = kl - dup - trail;
    if (key_end - stored < entries_end) {
      why = "le chiavi non entrano";
      return false;
    }
    key_end -= stored;
    Entry entry;
    entry.recno = recno;
    entry.key.reserve(kl);
    if (dup > 0) entry.key.assign(out.entries.back().key, 0, size_t(dup));
    entry.key.append(reinterpret_cast<const char*>(node) + key_end, size_t(stored));
    entry.key.append(size_t(trail), pad);
    out.entries.push_back(std::move(entry));
  }
  return true;
}

platform::Result<Directory> read_directory(int fd, uint64_t size, const std::string& name) {
  auto damaged = [&](const std::string& why) {
    return platform::fail("Il file indice " + name + " è danneggiato: " + why + ".");
  };
  auto read_block = [&](uint64_t offset, uint32_t n, std::string& out) {
    out.resize(n);
    return offset % kNodeSize == 0 && offset + n <= size &&
           detail::io_pread(fd, out.data(), n, off_t(offset)) == ssize_t(n);
  };
  auto head_of = [&](uint64_t offset, Head& head, const std::string& what) -> Status {
    std::string block;
    if (!read_block(offset, kHeaderSize, block))
      return damaged("l'intestazione " + what + " (posizione " + std::to_string(offset) + ") è fuori dal file");
    const auto* h = reinterpret_cast<const uint8_t*>(block.data());
    head.root = get_u32(h);
    head.key_length = get_u16(h + 12);
    const uint8_t options = h[14];
    head.descending = get_u16(h + 502) != 0;
    head.unique = (options & kOptUnique) != 0;
    if (!(options & kOptCompact)) return damaged("l'indice " + what + " non è in formato compatto");
    if (head.key_length == 0 || head.key_length > kMaxKeyLength)
      return damaged("lunghezza della chiave non valida nell'intestazione " + what);
    auto pool_text = [&](uint16_t pos, uint16_t len, std::string& text) {
      if (uint32_t(pos) + len > kPoolSize) return false;
      const char* begin = block.data() + kNodeSize + pos;
      text.assign(begin, std::find(begin, begin + len, '\0'));
      return true;
    };
    if (!pool_text(get_u16(h + 508), get_u16(h + 510), head.expression))
      return damaged("l'espressione chiave " + what + " esce dall'area delle espressioni");
    if ((options & kOptFor) && !pool_text(get_u16(h + 504), get_u16(h + 506), head.filter))
      return damaged("l'espressione FOR " + what + " esce dall'area delle espressioni");
    if ((options & kOptCompound) && offset == 0 && head.key_length != kDirectoryKeyLength)
      return damaged("la directory dei tag ha chiavi di lunghezza " + std::to_string(head.key_length));
    return Status::success();
  };

  if (size < kHeaderSize + kNodeSize) return damaged("il file è troppo corto (" + std::to_string(size) + " byte)");
  if (size > 0xFFFFFFFFull) return damaged("il file supera i 4 GB");
  Directory out;
  Head directory;
  if (Status s = head_of(0, directory, "della directory dei tag"); !s) return s.error();
  {
    std::string block;
    if (!read_block(0, kNodeSize, block)) return damaged("intestazione illeggibile");
    if (!(uint8_t(block[14]) & kOptCompound)) return damaged("la directory dei tag non è un indice composto");
    out.stamp = block.substr(kStampOffset, kStampSize);
  }
  // The directory tree, depth first; every page at most once.
  std::vector<Entry> names;
  std::vector<uint32_t> pending{directory.root};
  std::vector<uint32_t> seen;
  while (!pending.empty()) {
    const uint32_t at = pending.back();
    pending.pop_back();
    if (at < kHeaderSize || std::find(seen.begin(), seen.end(), at) != seen.end() || seen.size() > 4096)
      return damaged("un puntatore della directory dei tag non è valido");
    seen.push_back(at);
    std::string block;
    if (!read_block(at, kNodeSize, block)) return damaged("un puntatore della directory dei tag è fuori dal file");
    Page page;
    std::string why;
    if (!decode_page(reinterpret_cast<const uint8_t*>(block.data()), kDirectoryKeyLength, ' ', page, why))
      return damaged(why + " nella directory dei tag");
    if (page.leaf) names.insert(names.end(), page.entries.begin(), page.entries.end());
    else pending.insert(pending.end(), page.children.rbegin(), page.children.rend());
  }
  out.pages = std::move(seen);
  for (Entry& e : names) {
    Head head;
    head.name = std::move(e.key);
    while (!head.name.empty() && (head.name.back() == ' ' || head.name.back() == '\0')) head.name.pop_back();
    if (head.name.empty()) return damaged("la directory dei tag contiene un nome vuoto");
    if (e.recno < kHeaderSize || e.recno % kNodeSize != 0)
      return damaged("l'intestazione del tag " + head.name + " ha una posizione non valida");
    for (const Head& other : out.tags)
      if (other.name == head.name || other.header == e.recno) return damaged("il tag " + head.name + " è ripetuto");
    head.header = e.recno;
    if (Status s = head_of(e.recno, head, "del tag " + head.name); !s) return s.error();
    out.tags.push_back(std::move(head));
  }
  std::sort(out.tags.begin(), out.tags.end(), [](const Head& a, const Head& b) { return a.header < b.header; });
  return out;
}

}  // namespace xbase::cdx
