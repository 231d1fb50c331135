// SPDX-License-Identifier: MIT
#include "lang/utf8_table.h"

#include <string_view>
#include <utility>

#include "platform/utf_convert.h"
#include "resfile/plural_forms.h"

namespace kiv {

namespace {

// One visible entry while the block is being written: where its id lies in
// the block, and its forms' range of formStarts.
struct Pending {
  std::size_t idStart;
  std::size_t idLength;
  std::uint32_t firstForm;
  std::uint32_t formCount;
};

}  // namespace

void Utf8Table::build(const StringTable& table) {
  clear();
  try {
    std::vector<Pending> pending;
    table.forEachEntry([&](const StringEntry* entry) {
      const WChar* local = entry->localString();
      // Of two entries with one id only the one find() answers is seen.
      if (local == nullptr || table.find(entry->id()) != entry) return;
      Pending p;
      p.idStart = texts_.size();
      texts_ += sys::utf16ToUtf8(entry->id());
      p.idLength = texts_.size() - p.idStart;
      texts_.push_back('\0');
      p.firstForm = static_cast<std::uint32_t>(formStarts_.size());
      const std::uint32_t* forms = table.localForms(entry);
      std::uint32_t count = 0;
      for (const WChar* form = local; form != nullptr;
           form = formAt(local, forms, ++count)) {
        formStarts_.push_back(texts_.size());
        texts_ += sys::utf16ToUtf8(form);
        texts_.push_back('\0');
      }
      p.formCount = count;
      pending.push_back(p);
    });
    // The block is complete: views into it stay valid from here on.
    index_.reserve(pending.size());
    for (const Pending& p : pending) {
      // An id whose UTF-8 form repeats an earlier one (two ids that differ
      // only in unpaired surrogates) keeps the earlier entry.
      index_.emplace(std::string_view(texts_.data() + p.idStart, p.idLength),
                     Item{p.firstForm, p.formCount});
    }
  } catch (...) {
    clear();
    throw;
  }
}

void Utf8Table::clear() noexcept {
  index_.clear();
  formStarts_.clear();
  texts_.clear();
}

const Utf8Table::Item* Utf8Table::item(std::string_view id) const {
  if (index_.empty()) return nullptr;
  const auto found = index_.find(id);
  return found == index_.end() ? nullptr : &found->second;
}

const char* Utf8Table::find(std::string_view id, std::uint64_t form) const {
  const Item* found = item(id);
  if (found == nullptr || form >= found->formCount) return nullptr;
  return texts_.data() + formStarts_[found->firstForm + form];
}

std::size_t Utf8Table::memoryUsage() const {
  // A node of the index holds the next pointer, the cached hash and the
  // key with its value (libstdc++'s layout); each bucket is one pointer.
  const std::size_t node = sizeof(void*) + sizeof(std::size_t) +
                           sizeof(std::pair<const std::string_view, Item>);
  return texts_.capacity() + formStarts_.capacity() * sizeof(std::size_t) +
         index_.size() * node + index_.bucket_count() * sizeof(void*);
}

}  // namespace kiv
