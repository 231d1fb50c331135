// SPDX-License-Identifier: MIT
#include "lang/utf8_table.h"

#include <string>
#include <string_view>
#include <utility>

#include "platform/utf_convert.h"
#include "resfile/plural_forms.h"

namespace kiv {

namespace {

bool hasUnpairedSurrogate(const WChar* text) {
  for (; *text != 0; ++text) {
    if (*text >= 0xD800 && *text <= 0xDBFF) {
      if (text[1] < 0xDC00 || text[1] > 0xDFFF) return true;
      ++text;
    } else if (*text >= 0xDC00 && *text <= 0xDFFF) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::uint32_t Utf8Table::hashOf(std::string_view id) {
  // FNV-1a: short ids, one pass, no table.
  std::uint32_t h = 2166136261u;
  for (const char c : id) {
    h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  }
  return h;
}

std::size_t Utf8Table::slotOf(std::string_view id, std::uint32_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const std::uint32_t number = slots_[slot];
    if (number == 0) return slot;
    const Item& item = items_[number - 1];
    if (item.hash == hash && idOf(item) == id) return slot;
  }
}

void Utf8Table::build(const ResourceFile& file) {
  const StringTable& table = file.getStringTable();
  clear();
  try {
    // One pass to size the block (a unit takes one byte or more), one to
    // fill it.
    std::size_t units = 0;
    std::size_t visible = 0;
    table.forEachEntry([&](const StringEntry* entry) {
      units += std::char_traits<WChar>::length(entry->id()) + 1 +
               entry->localLength() + 1;
      ++visible;
    });
    texts_.reserve(units);
    items_.reserve(visible);
    std::vector<const StringEntry*> entries;
    entries.reserve(visible);
    table.forEachEntry([&](const StringEntry* entry) {
      const WChar* local = entry->localString();
      // An id with an unpaired surrogate has no UTF-8 form a host could
      // name: left out, so that every UTF-8 id answers what its UTF-16 form
      // answers. An id is its text up to its first zero unit, as for
      // find().
      if (hasUnpairedSurrogate(entry->id())) return;
      Item item;
      item.idStart = texts_.size();
      sys::appendAsUtf8(texts_, entry->id());
      item.idLength = static_cast<std::uint32_t>(texts_.size() - item.idStart);
      texts_.push_back('\0');
      item.firstForm = static_cast<std::uint32_t>(formStarts_.size());
      // The forms one after the other, each up to the zero unit after it;
      // a second one tells the plural test that the text has a zero unit.
      const std::uint32_t localLength = entry->localLength();
      std::uint32_t count = 0;
      for (std::uint32_t start = 0; local != nullptr;) {
        formStarts_.push_back(texts_.size());
        sys::appendAsUtf8(texts_, local + start);
        texts_.push_back('\0');
        ++count;
        const std::uint32_t zero = findZeroUnit(local, start, localLength);
        if (zero >= localLength) break;
        start = zero + 1;
      }
      item.formCount = count;
      item.plural = file.isPluralMessage(entry, count > 1);
      items_.push_back(item);
      entries.push_back(entry);
    });
    // The block is complete: the index refers into it from here on.
    std::size_t slotCount = 16;
    while (slotCount < 2 * items_.size()) slotCount *= 2;
    slots_.assign(slotCount, 0);
    for (std::size_t i = 0; i < items_.size(); ++i) {
      Item& item = items_[i];
      item.hash = hashOf(idOf(item));
      const std::size_t slot = slotOf(idOf(item), item.hash);
      // Ids meet here only as records sharing an id: the one the UTF-16
      // lookup answers wins.
      if (slots_[slot] == 0 || table.find(entries[i]->id()) == entries[i]) {
        slots_[slot] = static_cast<std::uint32_t>(i + 1);
      }
    }
  } catch (...) {
    clear();
    throw;
  }
}

void Utf8Table::clear() noexcept {
  slots_.clear();
  items_.clear();
  formStarts_.clear();
  texts_.clear();
}

const Utf8Table::Item* Utf8Table::find(std::string_view id,
                                       std::uint32_t hash) const {
  if (slots_.empty()) return nullptr;
  const std::uint32_t number = slots_[slotOf(id, hash)];
  return number == 0 ? nullptr : &items_[number - 1];
}

std::size_t Utf8Table::memoryUsage() const {
  return texts_.capacity() + formStarts_.capacity() * sizeof(std::size_t) +
         items_.capacity() * sizeof(Item) +
         slots_.capacity() * sizeof(std::uint32_t);
}

}  // namespace kiv
