// SPDX-License-Identifier: MIT
// Utf8Table: the UTF-8 form of one loaded string table, for the UTF-8
// lookups of a manager created for UTF-8 hosts.
//
// Built once, right after the language file's load, from its string table
// as find() sees it: every id find() can answer, keyed by the id's UTF-8
// form (an id with an unpaired surrogate, which no UTF-8 text names, is
// left out), with each form of its local string in UTF-8 (one form for a
// record of one text: see ResourceFile::pluralForms; none for an absent
// local string, so that such a record hides an earlier one with its id as
// it does from find()). Every text lies in one block, each form ended
// by a zero byte; an unpaired surrogate of a local string becomes U+FFFD.
// The index is open addressing over an array of item numbers, at most half
// full, so that a lookup hashes the caller's bytes once, usually reads one
// slot and one item, and allocates nothing. Managers of UTF-16 hosts never
// build one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "resfile/resource_file.h"

namespace kiv {

class Utf8Table {
 public:
  Utf8Table() = default;
  Utf8Table(const Utf8Table&) = delete;
  Utf8Table& operator=(const Utf8Table&) = delete;

  // One id's local string: whether it is a plural message, and its forms.
  struct Item {
    std::size_t idStart;      // the id's first byte in the block
    std::uint32_t idLength;   // its bytes, without the terminator
    std::uint32_t hash;       // of the id's bytes
    std::uint32_t firstForm;  // its first form's place in formStarts_
    std::uint32_t formCount;  // 1 for a record of one text
    bool plural;
  };

  // Replaces the contents with the UTF-8 texts of `file`'s table. Raises
  // std::bad_alloc when memory runs out (the contents are then empty).
  void build(const ResourceFile& file);

  // Drops every text.
  void clear() noexcept;

  // The item of `id` (UTF-8 bytes, compared byte for byte), or null when
  // the id is unknown. Valid until the next build,
  // clear or destruction, as are the texts.
  const Item* find(std::string_view id) const { return find(id, hashOf(id)); }
  // The same for an id whose hashOf is known: one hash serves a lookup in
  // several tables (a language and its fallbacks).
  const Item* find(std::string_view id, std::uint32_t hash) const;
  static std::uint32_t hashOf(std::string_view id);
  // Form `form` of an item of this table; null when it has no such form.
  const char* form(const Item& item, std::uint64_t form) const {
    return form < item.formCount
               ? texts_.data() + formStarts_[item.firstForm + form]
               : nullptr;
  }

  // Heap bytes held: the text block, the form starts, the items and the
  // index.
  std::size_t memoryUsage() const;

 private:
  std::string_view idOf(const Item& item) const {
    return std::string_view(texts_.data() + item.idStart, item.idLength);
  }
  // The slot of `id`: the one holding its item, or the empty one where it
  // would go.
  std::size_t slotOf(std::string_view id, std::uint32_t hash) const;

  std::string texts_;  // ids and forms, each ended by a zero byte
  std::vector<std::size_t> formStarts_;
  std::vector<Item> items_;
  std::vector<std::uint32_t> slots_;  // item number + 1; 0 for empty
};

}  // namespace kiv
