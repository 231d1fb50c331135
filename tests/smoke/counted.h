// SPDX-License-Identifier: MIT
// Counted: a stand-in for a reference-counted stream, for tests of Ref<T>.
//
// It starts with the one reference of its creator and deletes itself when
// the last one is released, as the streams do, and it reports every
// addRef, release and destruction to a Tally that outlives it.
#pragma once

namespace kiv {
namespace smoke {

// What happened to the Counted objects of one test.
struct Tally {
  int addRefs = 0;
  int releases = 0;
  int destroyed = 0;
};

class Counted {
 public:
  // REQUIRES: `tally` outlives the object.
  explicit Counted(Tally* tally);
  virtual ~Counted();
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;

  void addRef();
  // Deletes the object when the count reaches zero.
  void release();
  int refs() const { return refs_; }

 private:
  int refs_ = 1;
  Tally* tally_;
};

// A subclass, for the converting constructors of Ref.
class DerivedCounted : public Counted {
 public:
  using Counted::Counted;
};

}  // namespace smoke
}  // namespace kiv
