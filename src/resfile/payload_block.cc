// SPDX-License-Identifier: MIT
#include "resfile/payload_block.h"

#include <utility>

namespace kiv {

// Holds one payload buffer with a single owner, from a mapping or from the heap, and data_ points
// at whichever is in use. allocate chooses the source; a move frees the target's old buffer and
// leaves the other block empty.
PayloadBlock& PayloadBlock::operator=(PayloadBlock&& other) noexcept {
  if (this != &other) {
    release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    heap_ = std::move(other.heap_);
    mapped_ = std::exchange(other.mapped_, sys::MappedBlock{});
  }
  return *this;
}

PayloadBlock PayloadBlock::allocate(std::size_t size, PayloadBlock spare) {
  if (size >= kMappedSize && spare.mapped() &&
      sys::resizeBlock(spare.mapped_, size)) {
    spare.size_ = size;
    return spare;
  }
  spare = PayloadBlock();  // gone before a new block is asked for
  PayloadBlock block;
  // Size 0 becomes 1, so data_ is not null in a block returned from here.
  block.size_ = size == 0 ? 1 : size;
  if (block.size_ >= kMappedSize) {
    // A refusal leaves the heap to serve, with the same bytes.
    block.mapped_ = sys::mapBlock(block.size_);
    block.data_ = block.mapped_.data;
  }
  // Reached with null both for sizes under kMappedSize and after a refused mapping.
  if (block.data_ == nullptr) {
    block.heap_.reset(new std::uint8_t[block.size_]);
    block.data_ = block.heap_.get();
    if (block.size_ > kBackedSize)
      sys::prefaultMemory(block.data_, block.size_);
  }
  return block;
}

void PayloadBlock::release() noexcept {
  sys::unmapBlock(mapped_);
  mapped_ = {};
  heap_.reset();
  data_ = nullptr;
  size_ = 0;
}

}  // namespace kiv
