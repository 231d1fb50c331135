// SPDX-License-Identifier: MIT
#include "resfile/string_hash.h"

namespace kiv {
namespace {

// Texts in flight at once: enough independent dependency chains to keep the
// integer units of a wide processor busy, few enough to stay in registers.
constexpr int kLanes = 4;

struct Lane {
  const WChar* next;     // the next unit to hash
  std::uint32_t left;    // units still to hash
  std::uint32_t hash;
  std::uint32_t zeroes;  // non-zero once a zero unit was hashed
  std::size_t index;     // which text
};

class BatchHasher {
 public:
  BatchHasher(const WChar* const* texts, const std::uint32_t* units,
              std::size_t count, std::uint32_t* hashes, std::uint32_t* lengths)
      : texts_(texts), units_(units), count_(count), hashes_(hashes),
        lengths_(lengths) {}

  void run() {
    for (int k = 0; k < kLanes; ++k) {
      if (!refill(lanes_[k])) {
        // Fewer texts than lanes: one at a time.
        for (int j = 0; j < k; ++j) finishAlone(lanes_[j]);
        return;
      }
    }
    for (;;) {
      std::uint32_t steps = lanes_[0].left;
      for (int k = 1; k < kLanes; ++k) {
        if (lanes_[k].left < steps) steps = lanes_[k].left;
      }
      advanceTogether(steps);
      for (int k = 0; k < kLanes; ++k) {
        if (lanes_[k].left != 0) continue;
        finish(lanes_[k]);
        if (!refill(lanes_[k])) {
          // No text left to start: the others finish one at a time.
          for (int j = 0; j < kLanes; ++j) {
            if (j != k && lanes_[j].left != 0) finishAlone(lanes_[j]);
            else if (j != k) finish(lanes_[j]);
          }
          return;
        }
      }
    }
  }

 private:
  // Starts the next non-empty text in `lane`; empty texts are answered on
  // the way. False when no text is left.
  bool refill(Lane& lane) {
    while (next_ < count_) {
      const std::size_t i = next_++;
      if (units_[i] == 0) {
        hashes_[i] = 0;
        lengths_[i] = 0;
        continue;
      }
      lane = Lane{texts_[i], units_[i], 0, 0, i};
      return true;
    }
    return false;
  }

  // `steps` units of every lane, interleaved.
  void advanceTogether(std::uint32_t steps) {
    const WChar* p0 = lanes_[0].next;
    const WChar* p1 = lanes_[1].next;
    const WChar* p2 = lanes_[2].next;
    const WChar* p3 = lanes_[3].next;
    std::uint32_t h0 = lanes_[0].hash, h1 = lanes_[1].hash;
    std::uint32_t h2 = lanes_[2].hash, h3 = lanes_[3].hash;
    std::uint32_t z0 = 0, z1 = 0, z2 = 0, z3 = 0;
    for (std::uint32_t j = 0; j < steps; ++j) {
      const WChar c0 = p0[j], c1 = p1[j], c2 = p2[j], c3 = p3[j];
      z0 |= c0 == 0;
      z1 |= c1 == 0;
      z2 |= c2 == 0;
      z3 |= c3 == 0;
      h0 = hashStep(h0, c0);
      h1 = hashStep(h1, c1);
      h2 = hashStep(h2, c2);
      h3 = hashStep(h3, c3);
    }
    const std::uint32_t h[kLanes] = {h0, h1, h2, h3};
    const std::uint32_t z[kLanes] = {z0, z1, z2, z3};
    for (int k = 0; k < kLanes; ++k) {
      lanes_[k].next += steps;
      lanes_[k].left -= steps;
      lanes_[k].hash = h[k];
      lanes_[k].zeroes |= z[k];
    }
  }

  void finishAlone(Lane& lane) {
    std::uint32_t h = lane.hash;
    std::uint32_t z = lane.zeroes;
    for (std::uint32_t j = 0; j < lane.left; ++j) {
      z |= lane.next[j] == 0;
      h = hashStep(h, lane.next[j]);
    }
    lane.hash = h;
    lane.zeroes = z;
    lane.left = 0;
    finish(lane);
  }

  // Stores a lane's answer. A text with a zero unit inside ends at that
  // unit: it is hashed again the plain way (rare, so the lanes need not
  // stop at zeroes).
  void finish(const Lane& lane) {
    if (lane.zeroes != 0) {
      std::size_t length;
      hashes_[lane.index] = hashStringLength(texts_[lane.index], &length);
      lengths_[lane.index] = static_cast<std::uint32_t>(length);
      return;
    }
    hashes_[lane.index] = lane.hash;
    lengths_[lane.index] = units_[lane.index];
  }

  const WChar* const* texts_;
  const std::uint32_t* units_;
  std::size_t count_;
  std::uint32_t* hashes_;
  std::uint32_t* lengths_;
  std::size_t next_ = 0;
  Lane lanes_[kLanes] = {};
};

}  // namespace

void hashStringBatch(const WChar* const* texts, const std::uint32_t* units,
                     std::size_t count, std::uint32_t* hashes,
                     std::uint32_t* lengths) {
  BatchHasher(texts, units, count, hashes, lengths).run();
}

}  // namespace kiv
