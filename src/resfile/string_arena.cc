// SPDX-License-Identifier: MIT
#include "resfile/string_arena.h"

#include <algorithm>
#include <new>

namespace kiv {

void* StringArena::allocate(std::size_t bytes, std::size_t align) {
  if (!blocks_.empty()) {
    // Rounds up to the alignment: used_ 13 with align 8 gives 20 & ~7 = 16.
    const std::size_t at = (used_ + align - 1) & ~(align - 1);
    Block& last = blocks_.back();
    // Rounding can push `at` past the block's end, so that is tested first; the subtraction then
    // cannot wrap, as at + bytes could.
    if (at <= last.size && bytes <= last.size - at) {
      used_ = at + bytes;
      return reinterpret_cast<unsigned char*>(last.memory.get()) + at;
    }
  }
  addBlock(bytes);
  used_ = bytes;
  return blocks_.back().memory.get();
}

void StringArena::addBlock(std::size_t atLeast) {
  // Sizes run 4 KiB, 8 KiB and so on up to 256 KiB; a larger request gets a block of its own size,
  // and the one after it is capped again.
  std::size_t size = blocks_.empty()
                         ? kFirstBlock
                         : std::min(kMaxBlock, 2 * blocks_.back().size);
  size = std::max(size, atLeast);
  const std::size_t units =
      size / sizeof(std::max_align_t) + (size % sizeof(std::max_align_t) != 0);
  if (units > SIZE_MAX / sizeof(std::max_align_t)) throw std::bad_alloc();
  blocks_.reserve(blocks_.size() + 1);
  blocks_.push_back(
      Block{std::unique_ptr<std::max_align_t[]>(new std::max_align_t[units]),
            units * sizeof(std::max_align_t)});
  reserved_ += blocks_.back().size;
}

void StringArena::rollback(const Mark& m) {
  while (blocks_.size() > m.blockCount) {
    reserved_ -= blocks_.back().size;
    blocks_.pop_back();
  }
  // This offset belongs to the block that was last when the mark was taken, now last again.
  used_ = m.used;
}

void StringArena::release() noexcept {
  blocks_.clear();
  used_ = 0;
  reserved_ = 0;
}

}  // namespace kiv
