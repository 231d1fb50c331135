// SPDX-License-Identifier: MIT
// Kept out of line on purpose: with addRef/release inlined into the tests,
// GCC's -Wuse-after-free cannot tell that a release leaves other references
// and warns about every later use of the object.
#include "counted.h"

namespace kiv {
namespace smoke {

Counted::Counted(Tally* tally) : tally_(tally) {}

Counted::~Counted() { ++tally_->destroyed; }

void Counted::addRef() {
  ++refs_;
  ++tally_->addRefs;
}

void Counted::release() {
  ++tally_->releases;
  if (--refs_ == 0) delete this;
}

}  // namespace smoke
}  // namespace kiv
