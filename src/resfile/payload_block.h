// SPDX-License-Identifier: MIT
// The block that holds a string table's payload: the bytes of the file's
// records, read in whole and used where they lie.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/platform.h"

namespace kiv {

class PayloadBlock {
 public:
  // Blocks of at least this many bytes are mapped on their own
  // (sys::mapBlock), backed in huge pages where the system has them: in a
  // fresh process the pages of a large block are most of its load's time,
  // and a 2 MiB page is supplied at about the cost of a few dozen small
  // ones. Smaller blocks come from the heap, which mostly has their memory
  // at hand already.
  static constexpr std::size_t kMappedSize = 512 * 1024;
  // Heap blocks larger than this are new memory as a rule, which the system
  // is asked to back in one request before the reads fill it, rather than
  // one fault per page during them.
  static constexpr std::size_t kBackedSize = 64 * 1024;

  PayloadBlock() = default;
  ~PayloadBlock() { release(); }
  PayloadBlock(PayloadBlock&& other) noexcept { *this = std::move(other); }
  PayloadBlock& operator=(PayloadBlock&& other) noexcept;

  // A block of `size` bytes (one when size is 0), its contents undefined:
  // `spare`, made that size in place, when it is a mapped block that can
  // hold them and the size calls for a mapped block (a reload then needs no
  // new pages); otherwise mapped when the size calls for it and the system
  // agrees, from the heap if not, `spare` released first. Throws
  // std::bad_alloc when neither has the memory.
  static PayloadBlock allocate(std::size_t size, PayloadBlock spare);

  std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool mapped() const { return mapped_.data != nullptr; }

 private:
  void release() noexcept;

  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::unique_ptr<std::uint8_t[]> heap_;
  sys::MappedBlock mapped_;
};

}  // namespace kiv
