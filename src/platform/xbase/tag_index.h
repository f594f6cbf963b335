#pragma once
// The tags of one table as B+-trees of compact index pages, kept up to date in place.
// Internal to the engine.
//
// Contract
// - A file-backed index reads its pages on demand through a cache and writes the pages an
//   operation changed, each once, at prepare(); an index in memory (tables in memory,
//   index files we may not write) keeps its pages in the cache only.
// - Every tree holds one entry (key, recno) per record, ordered by (key bytes unsigned,
//   recno); interior entries carry their child's greatest entry; a leaf's entries fit
//   its 488 bytes. Leaves and interior pages of a level are linked left to right.
// - A page that does not decode (a damaged file) sets error() and reads as absent: the
//   walk ends there, and every later change fails, never crashes or loops. So does a
//   page that cannot be where it was found: one that another tag (or the file's headers)
//   owns, one freed, a leaf whose entries are out of order, a page with entries past the
//   bound its parent's entry gives them. A page belongs to one tag, and a walk meets
//   entries strictly ascending (descending backwards), so it never goes back nor visits
//   an entry twice.
// - An index found to disagree with the rows is marked untrusted (mark_untrusted()): the
//   file's stamp says so at once and no "current" stamp is written over it until
//   rebuild() replaces the file.
// - Operation: begin(), changes, then prepare() through the table's journal (+ stamps), or
//   rollback(), which forgets the changes once the journal has put the file back.
// - insert() only notes the entry; the tree takes the entries noted for it, sorted, before
//   anything walks, erases from or writes it (take_later()). A damaged page found then
//   fails that call. Copies of a TagTree should be made with nothing noted (take_later()
//   first).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/result.h"
#include "platform/xbase/cdx.h"
#include "platform/xbase/detail.h"

namespace xbase::detail {

struct Cursor {
  struct Step {
    uint32_t page;
    int index;
  };
  std::vector<Step> path;  // root first; empty: past either end
  bool valid() const { return !path.empty(); }
};

// One entry of a list being sorted into index order.
struct KeyOrder {
  uint64_t head, head2;  // the key's first 16 bytes, big-endian, zero-padded
  uint32_t recno;
  uint32_t at;  // its place in the list
};

// Puts entries in index order: key bytes unsigned, a shorter key first, then recno.
void sort_entries(std::vector<cdx::Entry>& entries);
// The same for each list.
void sort_lists(std::vector<std::vector<cdx::Entry>>& lists);

struct TagTree {
  std::string name;        // upper case
  std::string expression;  // as given or as stored
  bool usable = true;
  std::string why;         // when not usable: what we cannot evaluate
  cdx::Tag foreign;        // as read, when not usable
  KeyExpr key;
  uint16_t key_length = 0;
  bool stale_length = false;  // the file's key length is not the expression's
  uint32_t header = 0;     // file offset of the tag header
  uint32_t root = cdx::kNoPage;
  bool header_dirty = false;
  // Where the last insert went, while no page has split or gone since.
  Cursor hint;
  uint64_t hint_shape = ~0ull;
  // Entries inserted and not yet in the tree: key_length bytes a key, in arrival order.
  // Whatever walks or changes the tree takes them first, in key order, so the rows of an
  // operation reach each leaf once and one after the other.
  std::string later_keys;
  std::vector<uint32_t> later_recnos;
};

// The stamp an index file carries in its reserved header bytes: what the table files
// looked like when the index was last made to match them.
struct Stamp {
  bool ours = false;        // the bytes carry our mark
  bool current = false;
  bool disagrees = false;   // found not to match the rows: to be rebuilt (not current)
  uint32_t count = 0;       // records in the .dbf header
  uint64_t dbf_size = 0;
  int64_t dbf_mtime_ns = 0;
  uint64_t cdx_size = 0;
  uint32_t serial = 0;      // operations written since the file was made
  bool closed = false;      // the writer closed the table, the file synced
  uint64_t boot = 0;        // boot_id() of the machine when it was written
  std::string encode() const;
  static Stamp decode(std::string_view bytes);  // not ours: current == false
};

class TagIndex {
 public:
  TagIndex();  // in memory
  ~TagIndex();
  TagIndex(const TagIndex&) = delete;
  TagIndex& operator=(const TagIndex&) = delete;

  // Opens an index file through `fd` (owned from here on) and reads its directory.
  static platform::Result<std::unique_ptr<TagIndex>> open(const std::filesystem::path& path, int fd, bool writable);
  // An index file still to be made at `path` by rebuild().
  static std::unique_ptr<TagIndex> create(const std::filesystem::path& path);
  // An index in memory with the tags (not the trees) of `other`.
  static std::unique_ptr<TagIndex> in_memory_like(const TagIndex& other);

  bool file_backed() const { return on_disk_; }
  bool writable() const { return writable_; }
  uint64_t size() const { return size_; }
  const std::filesystem::path& path() const { return path_; }
  const std::string& file_name() const { return file_; }
  const Stamp& stamp() const { return stamp_; }
  const std::string& error() const { return error_; }
  bool untrusted() const { return untrusted_; }
  // Moves on whenever a tree changes or pages are forgotten: a Cursor taken at one
  // version stays valid while the version does (of this index; no other index has it).
  uint64_t version() const { return version_; }

  std::vector<TagTree> tags;

  // Gives every usable tag the tree of `entries[i]` (sorted), i over the usable tags in
  // order. File-backed: the file is written anew, atomically, carrying `stamp`.
  platform::Status rebuild(std::vector<std::vector<cdx::Entry>> entries, const Stamp& stamp);

  // Notes the entry (see the contract); the key is fitted to the tag's length.
  platform::Status insert(TagTree& t, const cdx::Entry& e);
  platform::Status insert(TagTree& t, std::string_view key, uint32_t recno);
  platform::Status erase(TagTree& t, const cdx::Entry& e);
  // Puts the noted entries of `t` (of every tag) into their trees.
  platform::Status take_later(TagTree& t);
  platform::Status take_later();

  Cursor lower_bound(TagTree& t, const cdx::Entry& probe);
  Cursor first(TagTree& t);
  Cursor last(TagTree& t);
  void next(const TagTree& t, Cursor& c);
  void prev(const TagTree& t, Cursor& c);
  // Valid until the next call of entry().
  const cdx::Entry* entry(const TagTree& t, const Cursor& c);
  // Every entry of `t` in order (for rewrites and comparisons).
  platform::Status entries(TagTree& t, std::vector<cdx::Entry>& out);

  // True when another program wrote the file since we last did, or put another file in
  // its place.
  bool stamp_moved() const;
  // Forgets every page and reads the directory again. When another program put another
  // file at path(), that file is opened and its tags, as its directory lists them, take
  // the place of `tags` (to be adopted again by the table).
  platform::Status reload();
  bool replaced() const;  // another file is now at path()
  // The index disagrees with the rows it should hold: the stamp says so on disk at once
  // (synced, and kept through a rollback()), so that the next open rebuilds it whatever
  // happens in between; mark_current() writes nothing until rebuild().
  void mark_untrusted();

  // ---- operation ----
  void begin();
  bool changed() const;
  // Writes the stamp with `current` false, synced: the file is being replaced, or the
  // table under it changed, by what follows.
  platform::Status mark_changing();
  // The operation's pages go out through `j` (see journal.h): pages past the old end of
  // the file are written now, pages and tag roots that existed before are handed to the
  // journal, and the stamp's bytes are kept for a rollback. An index in memory (or `j`
  // null) only forgets which pages changed.
  platform::Status prepare(Journal* j);
  // Writes the stamp "current" (not synced: the caller syncs the file).
  platform::Status mark_current(Stamp stamp);
  // At close: the stamp says the writer closed the file, synced, so it stays trusted
  // after the machine starts again.
  platform::Status mark_closed();
  // Forgets the operation's changes in memory, once the journal has put the file back.
  void rollback();
  // Forgets clean pages when the cache has grown large (between operations only).
  void trim();

 private:
  // An entry to search for or insert, its key where it already is.
  struct KeyRef {
    const char* key;
    size_t size;
    uint32_t recno;
    KeyRef(const char* k, size_t n, uint32_t r) : key(k), size(n), recno(r) {}
    KeyRef(const cdx::Entry& e) : key(e.key.data()), size(e.key.size()), recno(e.recno) {}  // NOLINT
  };
  // A page as the trees use it: its entries packed, key_length bytes a key in one buffer
  // and the record numbers beside them, so a search within the page reads contiguous
  // memory. Pages are turned into cdx::Page only when they are read or written.
  struct Node {
    bool leaf = true;
    bool root = false;
    uint32_t left = cdx::kNoPage, right = cdx::kNoPage;
    std::string keys;                // size() * key_length bytes
    std::vector<uint32_t> recnos;    // one per entry
    std::vector<uint32_t> children;  // interior only, one per entry (its greatest)
    bool dirty = false;
    bool freed = false;
    uint16_t key_length = 0;
    uint32_t owner = 0;      // the header of its tag: a page belongs to one tag
    int key_bytes = 0;       // leaves: stored key bytes
    uint32_t max_recno = 0;  // leaves: the greatest record number (sizes the entries)
    size_t size() const { return recnos.size(); }
    bool empty() const { return recnos.empty(); }
    const char* key(size_t i) const { return keys.data() + i * key_length; }
    void insert_at(size_t i, const char* key, uint32_t recno);
    void erase_at(size_t i);
    void clear_entries();
    void resize(size_t n);
    // Entry i takes the value of entry j of `from` (a page of the same tag).
    void assign(size_t i, const Node& from, size_t j);
    bool same(size_t i, const Node& other, size_t j) const;
    bool same(size_t i, const cdx::Entry& e) const;
    bool before(size_t i, const KeyRef& e) const;  // entry i comes before `e`
    bool after(size_t i, const KeyRef& e) const;   // `e` comes before entry i
    int lower(const KeyRef& probe) const;          // the first entry not before `probe`
    // Entry i against entry j of `other` (of the same tag): < 0, 0, > 0 as in index order.
    int order(size_t i, const Node& other, size_t j) const;
    // Key bytes a leaf stores for entry i (cdx::stored_bytes).
    int stored(size_t i) const;
    cdx::Entry at(size_t i) const { return {std::string(key(i), key_length), recnos[i]}; }
  };
  // Pages by offset: a slot per 512 bytes of the file.
  class Cache {
   public:
    Node* find(uint32_t page) const {
      size_t i = page / cdx::kPageSize;
      return i < slots_.size() ? slots_[i].get() : nullptr;
    }
    Node& operator[](uint32_t page) {
      size_t i = page / cdx::kPageSize;
      if (i >= slots_.size()) slots_.resize(i + 1 + i / 4);
      if (!slots_[i]) {
        slots_[i] = std::make_unique<Node>();
        ++count_;
      }
      return *slots_[i];
    }
    void clear() {
      slots_.clear();
      count_ = 0;
    }
    size_t size() const { return count_; }

   private:
    std::vector<std::unique_ptr<Node>> slots_;
    size_t count_ = 0;
  };
  Node* fetch(const TagTree& t, uint32_t page);
  std::pair<uint32_t, Node*> fresh(const TagTree& t, bool leaf);
  void touch(uint32_t page, Node& n);
  void free_page(uint32_t page, Node& n);
  int leaf_size(const TagTree& t, const Node& n) const;
  void recount(const TagTree& t, Node& n) const;
  Cursor descend(const TagTree& t, const KeyRef& probe);
  // False (damage noted) when `child`, found under entry i of `parent`, holds entries
  // past what that entry bounds.
  bool within(const TagTree& t, const Node& parent, size_t i, const Node& child, uint32_t page);
  // False (damage noted) when the walk from leaf `from` to leaf `to` goes back.
  bool ascends(const TagTree& t, const Node& from, const Node& to, uint32_t page);
  // True when the cursor's leaf is the last of its tree (each step the last of its page).
  bool at_right_edge(const Cursor& c) const;
  platform::Status reopen();
  void forget_pages();  // every page, the free ones and the damage found among them
  platform::Status insert_now(TagTree& t, const KeyRef& e);
  void forget_later();
  void settle(const TagTree& t, Cursor& c);       // past a leaf's end: the next entry
  // Settles `c`, then moves it on to the first entry not before `e`: a descent lands a
  // leaf early where an interior key is greater than its child's greatest (another
  // writer's NUL padding read as blanks, a key that ends in NULs, a bound left by a
  // delete).
  void catch_up(const TagTree& t, Cursor& c, const KeyRef& e);
  void settle_back(const TagTree& t, Cursor& c);  // before a leaf's start: the previous one
  void leftmost(const TagTree& t, Cursor& c, uint32_t page);
  void rightmost(const TagTree& t, Cursor& c, uint32_t page);
  void fix_greatest(const TagTree& t, const Cursor& c, size_t level);
  platform::Status split(TagTree& t, Cursor& c, size_t level, bool at_end);
  void unlink(const TagTree& t, uint32_t page, Node& n);
  platform::Status write_raw(uint32_t offset, const void* data, size_t n);
  platform::Status read_heads();
  platform::Status fail_damaged(const std::string& why);

  std::filesystem::path path_;
  std::string file_;
  int fd_ = -1;
  bool on_disk_ = false;
  bool writable_ = false;
  uint64_t size_ = 0;           // file bytes (file-backed) or the next page (memory)
  Cache cache_;
  uint64_t shape_ = 0;  // moves whenever pages split, go or are read afresh
  cdx::Entry current_;  // what entry() last returned
  std::vector<uint32_t> dirty_;
  std::vector<uint32_t> free_;
  Stamp stamp_;
  std::string error_;
  bool header_changes_ = false;
  bool wrote_ = false;  // pages or stamps written since open
  bool untrusted_ = false;
  uint64_t version_ = 0;
  void changed_tree();
  std::vector<uint32_t> reserved_;  // sorted: pages of the file's headers and directory
  std::vector<KeyOrder> later_order_;  // reused by take_later()

  // what begin() saw, for rollback()
  struct Saved {
    uint64_t size = 0;
    std::vector<uint32_t> roots;
    std::vector<uint32_t> free;
  } saved_;
};

}  // namespace xbase::detail
