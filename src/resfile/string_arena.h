// SPDX-License-Identifier: MIT
// StringArena: the memory of one string-table load.
//
// Entries and their texts are carved out of large blocks, one after the
// other, so that an entry sits next to its id and a whole load is freed in
// one step. Blocks start small and double up to a cap, which keeps the slack
// of a small load small and the number of blocks of a large one low.
// Nothing placed in an arena is destroyed: it must be trivially
// destructible.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace kiv {

class StringArena {
 public:
  // Where the arena stands; rollback() returns to it.
  struct Mark {
    std::size_t blockCount;
    std::size_t used;
  };

  StringArena() = default;
  StringArena(const StringArena&) = delete;
  StringArena& operator=(const StringArena&) = delete;

  // Memory for `bytes` bytes aligned to `align` (a power of two, at most
  // alignof(std::max_align_t)). Valid until release() or a rollback() to a
  // mark taken before it. Raises std::bad_alloc when memory runs out.
  void* allocate(std::size_t bytes, std::size_t align);

  Mark mark() const { return Mark{blocks_.size(), used_}; }
  // Gives back everything allocated since m was taken.
  // REQUIRES: no release() since m was taken.
  void rollback(const Mark& m);

  // Frees every block.
  void release() noexcept;

  // Bytes held in blocks (used or not).
  std::size_t bytesReserved() const { return reserved_; }

 private:
  struct Block {
    std::unique_ptr<std::max_align_t[]> memory;
    std::size_t size;
  };
  static constexpr std::size_t kFirstBlock = 4 * 1024;
  static constexpr std::size_t kMaxBlock = 256 * 1024;

  void addBlock(std::size_t atLeast);

  std::vector<Block> blocks_;
  std::size_t used_ = 0;  // bytes used in the last block
  std::size_t reserved_ = 0;
};

}  // namespace kiv
