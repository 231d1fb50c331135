// SPDX-License-Identifier: MIT
// Utf8Table: the UTF-8 form of one loaded string table, for the UTF-8
// lookups of a manager created for UTF-8 hosts.
//
// Built once, right after the language file's load, from the string table
// as find() sees it: every id that find() answers with an entry holding a
// local string, keyed by the id's UTF-8 form, with each form of the local
// string in UTF-8 (one form for an ordinary message). Every text lies in
// one block, each form ended by a zero byte; an unpaired surrogate of the
// file becomes U+FFFD. A lookup hashes the caller's bytes once and
// allocates nothing. Managers of UTF-16 hosts never build one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "resfile/string_table.h"

namespace kiv {

class Utf8Table {
 public:
  Utf8Table() = default;
  Utf8Table(const Utf8Table&) = delete;
  Utf8Table& operator=(const Utf8Table&) = delete;

  // Replaces the contents with the UTF-8 texts of `table`. Raises
  // std::bad_alloc when memory runs out (the contents are then empty).
  void build(const StringTable& table);

  // Drops every text.
  void clear() noexcept;

  // Form `form` of the local string of `id` (UTF-8 bytes, compared byte
  // for byte), or null when the id is unknown, has no local string or its
  // local string has no such form (an ordinary message has form 0 only).
  // Valid until the next build, clear or destruction.
  const char* find(std::string_view id, std::uint64_t form) const;

  // Heap bytes held: the text block, the form starts and the index (its
  // nodes and buckets, estimated from the standard library's layout).
  std::size_t memoryUsage() const;

 private:
  struct Item {
    std::uint32_t firstForm;  // index of its first form in formStarts_
    std::uint32_t formCount;
  };
  const Item* item(std::string_view id) const;

  std::string texts_;  // ids and forms, each ended by a zero byte
  std::vector<std::size_t> formStarts_;
  std::unordered_map<std::string_view, Item> index_;  // views into texts_
};

}  // namespace kiv
