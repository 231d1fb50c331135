// SPDX-License-Identifier: MIT
// Ref<T>: every way a holder takes, passes on and gives back a reference,
// checked against an object that counts its references and deletes itself
// at zero, as the streams do. Under ASan a missing release shows as a leak
// and one too many as a use after free, besides the counts checked here.
#include "stream/ref.h"

#include <gtest/gtest.h>

#include <utility>

#include "counted.h"

namespace kiv {
namespace {

using smoke::Counted;
using smoke::DerivedCounted;
using smoke::Tally;

class RefTest : public ::testing::Test {
 protected:
  // A new object with the one reference of its creator.
  Counted* make() { return new Counted(&tally_); }
  Tally tally_;
};

TEST_F(RefTest, AdoptTakesOverWithoutAcquiring) {
  {
    Ref<Counted> r = Ref<Counted>::adopt(make());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->refs(), 1);
    EXPECT_EQ(tally_.addRefs, 0);
  }
  EXPECT_EQ(tally_.releases, 1);
  EXPECT_EQ(tally_.destroyed, 1);
}

TEST_F(RefTest, ShareAcquiresAndLeavesTheOwnerItsReference) {
  Counted* owned = make();
  {
    Ref<Counted> r = Ref<Counted>::share(owned);
    EXPECT_EQ(r.get(), owned);
    EXPECT_EQ(owned->refs(), 2);
  }
  EXPECT_EQ(owned->refs(), 1);
  EXPECT_EQ(tally_.destroyed, 0);
  owned->release();
  EXPECT_EQ(tally_.destroyed, 1);
}

TEST_F(RefTest, CopiesAcquireAndEachCopyReleasesOnce) {
  {
    Ref<Counted> a = Ref<Counted>::adopt(make());
    Ref<Counted> b(a);
    Ref<Counted> c;
    c = b;
    EXPECT_EQ(a.get(), c.get());
    EXPECT_EQ(a->refs(), 3);
    EXPECT_EQ(tally_.addRefs, 2);
    b.reset();
    EXPECT_EQ(a->refs(), 2);
  }
  EXPECT_EQ(tally_.addRefs, 2);
  EXPECT_EQ(tally_.releases, 3);
  EXPECT_EQ(tally_.destroyed, 1);
}

TEST_F(RefTest, MovesPassTheReferenceWithoutCounting) {
  Ref<Counted> a = Ref<Counted>::adopt(make());
  Counted* raw = a.get();
  Ref<Counted> b(std::move(a));
  EXPECT_FALSE(a);  // NOLINT(bugprone-use-after-move): moved-from is empty
  EXPECT_EQ(b.get(), raw);
  Ref<Counted> c;
  c = std::move(b);
  EXPECT_FALSE(b);  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(c.get(), raw);
  EXPECT_EQ(raw->refs(), 1);
  EXPECT_EQ(tally_.addRefs, 0);
  EXPECT_EQ(tally_.releases, 0);
}

TEST_F(RefTest, AssignmentReleasesTheObjectHeldBefore) {
  Ref<Counted> a = Ref<Counted>::adopt(make());
  Ref<Counted> b = Ref<Counted>::adopt(make());
  a = b;
  EXPECT_EQ(tally_.destroyed, 1);  // a's first object had no other holder
  EXPECT_EQ(a.get(), b.get());
  EXPECT_EQ(b->refs(), 2);
  a = nullptr;
  EXPECT_FALSE(a);
  EXPECT_EQ(b->refs(), 1);
}

TEST_F(RefTest, SelfAssignmentKeepsTheReference) {
  Ref<Counted> a = Ref<Counted>::adopt(make());
  Ref<Counted>& alias = a;
  a = alias;
  ASSERT_TRUE(a);
  EXPECT_EQ(a->refs(), 1);
  a = std::move(alias);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->refs(), 1);
  EXPECT_EQ(tally_.destroyed, 0);
}

TEST_F(RefTest, ResetReleasesOnceAndEmpties) {
  Ref<Counted> a = Ref<Counted>::adopt(make());
  a.reset();
  EXPECT_FALSE(a);
  EXPECT_EQ(a.get(), nullptr);
  a.reset();  // a second reset of an empty holder does nothing
  EXPECT_EQ(tally_.releases, 1);
  EXPECT_EQ(tally_.destroyed, 1);
}

TEST_F(RefTest, DetachHandsTheReferenceToTheCaller) {
  Ref<Counted> a = Ref<Counted>::adopt(make());
  Counted* raw = a.detach();
  EXPECT_FALSE(a);
  a.reset();
  EXPECT_EQ(tally_.releases, 0);
  EXPECT_EQ(raw->refs(), 1);
  raw->release();
  EXPECT_EQ(tally_.destroyed, 1);
}

TEST_F(RefTest, EmptyHoldersTouchNothing) {
  Ref<Counted> a;
  Ref<Counted> b(nullptr);
  Ref<Counted> c = Ref<Counted>::share(nullptr);
  Ref<Counted> d = Ref<Counted>::adopt(nullptr);
  Ref<Counted> e(a);
  e = c;
  EXPECT_FALSE(a || b || c || d || e);
  EXPECT_EQ(a.detach(), nullptr);
  EXPECT_EQ(tally_.addRefs + tally_.releases, 0);
}

TEST_F(RefTest, ConvertsFromADerivedHolder) {
  Tally& t = tally_;
  Ref<DerivedCounted> derived =
      Ref<DerivedCounted>::adopt(new DerivedCounted(&t));
  Ref<Counted> copied(derived);  // acquires
  EXPECT_EQ(derived->refs(), 2);
  Ref<Counted> moved(std::move(derived));  // takes derived's reference
  EXPECT_FALSE(derived);                   // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(moved.get(), copied.get());
  EXPECT_EQ(moved->refs(), 2);
  copied.reset();
  moved.reset();
  EXPECT_EQ(t.destroyed, 1);  // through the virtual destructor, once
}

TEST_F(RefTest, DereferenceReachesTheObject) {
  Ref<Counted> a = Ref<Counted>::adopt(make());
  EXPECT_EQ(&*a, a.get());
  EXPECT_EQ((*a).refs(), 1);
}

}  // namespace
}  // namespace kiv
