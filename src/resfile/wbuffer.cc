// SPDX-License-Identifier: MIT
#include "resfile/wbuffer.h"

#include <algorithm>
#include <utility>

#include "resfile/counted_string.h"

namespace kiv {

WBuffer::WBuffer(const WBuffer& other) {
  // An absent source leaves the defaults in place; assignUnits would allocate even for length 0
  // and turn it into the empty text.
  if (!other.isAbsent()) assignUnits(other.text_.get(), other.length_);
}

WBuffer& WBuffer::operator=(const WBuffer& other) {
  if (this != &other) {
    // Allocating the copy first means a failed allocation leaves the old value untouched.
    WBuffer copy(other);
    *this = std::move(copy);
  }
  return *this;
}

WBuffer::WBuffer(WBuffer&& other) noexcept
    : text_(std::move(other.text_)), length_(std::exchange(other.length_, 0)) {}

WBuffer& WBuffer::operator=(WBuffer&& other) noexcept {
  text_ = std::move(other.text_);
  length_ = std::exchange(other.length_, 0);
  return *this;
}

void WBuffer::assign(const WChar* text) {
  if (!text) {
    reset();
    return;
  }
  std::uint32_t n = 0;
  while (text[n] != 0) ++n;
  assignUnits(text, n);
}

void WBuffer::assignUnits(const WChar* units, std::uint32_t length) {
  // Widening before the + 1 keeps the sum from wrapping in 32 bits. The old block is freed only
  // after the copy, so units may point into this value's own text.
  std::unique_ptr<WChar[]> block(new WChar[std::size_t{length} + 1]);
  if (length > 0) std::copy(units, units + length, block.get());
  block[length] = 0;
  text_ = std::move(block);
  length_ = length;
}

void WBuffer::reset() noexcept {
  text_.reset();
  length_ = 0;
}

void WBuffer::readCounted(Stream& stream) {
  const std::uint32_t n = readCountedLength(stream);
  if (n == 0) {
    reset();
    return;
  }
  // Read into a new block first: a failed read frees it and leaves the old
  // value as it was.
  std::unique_ptr<WChar[]> block(new WChar[n]);
  readCountedUnits(stream, block.get(), n);
  text_ = std::move(block);
  // The count includes the terminator: 6 gives length 5, and 1 gives the empty text, still
  // present.
  length_ = n - 1;
}

bool operator==(const WBuffer& a, const WBuffer& b) {
  // Absent and empty both have length 0, so comparing lengths alone would call them equal.
  if (a.isAbsent() || b.isAbsent()) return a.isAbsent() == b.isAbsent();
  return a.length_ == b.length_ &&
         std::equal(a.text_.get(), a.text_.get() + a.length_, b.text_.get());
}

}  // namespace kiv
