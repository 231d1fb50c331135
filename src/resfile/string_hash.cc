// SPDX-License-Identifier: MIT
#include "resfile/string_hash.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kiv {
namespace {

// Texts in flight at once: enough independent dependency chains to keep the
// integer units of a wide processor busy, few enough to stay in registers.
constexpr int kLanes = 4;

struct Lane {
  const WChar* next;   // the next unit to hash
  std::uint32_t left;  // units still to hash
  std::uint32_t hash;
  std::uint32_t zeroes;  // non-zero once a zero unit was hashed
  std::size_t index;     // which text
};

class BatchHasher {
 public:
  BatchHasher(const WChar* const* texts, const std::uint32_t* units,
              std::size_t count, std::uint32_t* hashes, std::uint32_t* lengths)
      : texts_(texts),
        units_(units),
        count_(count),
        hashes_(hashes),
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
            if (j != k && lanes_[j].left != 0)
              finishAlone(lanes_[j]);
            else if (j != k)
              finish(lanes_[j]);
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

#if defined(__SSE2__)

// Texts sorted by length, eight at a time in two vectors of four 32-bit
// lanes: every lane advances one unit per step while all eight have units
// left; what is left of each text is finished alone. Sorting keeps the
// eight of a group close in length, so the parts finished alone are short.
constexpr std::size_t kSortRun = 32;
constexpr int kVectorLanes = 8;

// One text finished alone from unit `from` on, with the hash and zero flag
// so far.
void finishText(const WChar* text, std::uint32_t units, std::uint32_t from,
                std::uint32_t h, bool zero, std::uint32_t* hash,
                std::uint32_t* length) {
  for (std::uint32_t j = from; j < units; ++j) {
    zero |= text[j] == 0;
    h = hashStep(h, text[j]);
  }
  if (zero) {
    // A zero unit inside ends the text there: hashed again the plain way.
    std::size_t n;
    *hash = hashStringLength(text, &n);
    *length = static_cast<std::uint32_t>(n);
    return;
  }
  *hash = h;
  *length = units;
}

// The eight texts idx[0..7] (all with at least one unit).
void hashEight(const WChar* const* texts, const std::uint32_t* units,
               const std::size_t* idx, std::uint32_t* hashes,
               std::uint32_t* lengths) {
  const WChar* p[kVectorLanes];
  std::uint32_t steps = units[idx[0]];
  for (int k = 0; k < kVectorLanes; ++k) {
    p[k] = texts[idx[k]];
    steps = std::min(steps, units[idx[k]]);
  }
  const __m128i zero = _mm_setzero_si128();
  __m128i h0 = zero, h1 = zero, z0 = zero, z1 = zero;
  // h ^= (h << 5) + (h >> 2, arithmetic) + c, in every lane; c0 holds the
  // units of texts 0-3, c1 those of texts 4-7, one unit per 32-bit lane.
  const auto step = [&](__m128i c0, __m128i c1) {
    const __m128i t0 = _mm_add_epi32(
        _mm_add_epi32(_mm_slli_epi32(h0, 5), _mm_srai_epi32(h0, 2)), c0);
    const __m128i t1 = _mm_add_epi32(
        _mm_add_epi32(_mm_slli_epi32(h1, 5), _mm_srai_epi32(h1, 2)), c1);
    h0 = _mm_xor_si128(h0, t0);
    h1 = _mm_xor_si128(h1, t1);
  };
  std::uint32_t j = 0;
  // Eight units of each text at a time: one load per text, then the 8 x 8
  // block of units turned so that each step finds its units side by side
  // (a unit-by-unit gather costs twice the instructions).
  if (steps >= 8) {
    __m128i za = zero, zb = zero;  // 16-bit zero flags, see below
    for (; j + 8 <= steps; j += 8) {
      __m128i r[kVectorLanes];
      for (int k = 0; k < kVectorLanes; ++k) {
        r[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p[k] + j));
      }
      // t: units of two texts interleaved; u: of four texts, two steps per
      // vector (u0 = steps 0 and 1 of texts 0-3, ..., u7 = steps 6 and 7
      // of texts 4-7).
      const __m128i t0 = _mm_unpacklo_epi16(r[0], r[1]);
      const __m128i t1 = _mm_unpackhi_epi16(r[0], r[1]);
      const __m128i t2 = _mm_unpacklo_epi16(r[2], r[3]);
      const __m128i t3 = _mm_unpackhi_epi16(r[2], r[3]);
      const __m128i t4 = _mm_unpacklo_epi16(r[4], r[5]);
      const __m128i t5 = _mm_unpackhi_epi16(r[4], r[5]);
      const __m128i t6 = _mm_unpacklo_epi16(r[6], r[7]);
      const __m128i t7 = _mm_unpackhi_epi16(r[6], r[7]);
      const __m128i u[kVectorLanes] = {
          _mm_unpacklo_epi32(t0, t2), _mm_unpackhi_epi32(t0, t2),
          _mm_unpacklo_epi32(t1, t3), _mm_unpackhi_epi32(t1, t3),
          _mm_unpacklo_epi32(t4, t6), _mm_unpackhi_epi32(t4, t6),
          _mm_unpacklo_epi32(t5, t7), _mm_unpackhi_epi32(t5, t7)};
      for (int k = 0; k < 4; ++k) {
        za = _mm_or_si128(za, _mm_cmpeq_epi16(u[k], zero));
        zb = _mm_or_si128(zb, _mm_cmpeq_epi16(u[k + 4], zero));
        step(_mm_unpacklo_epi16(u[k], zero),
             _mm_unpacklo_epi16(u[k + 4], zero));
        step(_mm_unpackhi_epi16(u[k], zero),
             _mm_unpackhi_epi16(u[k + 4], zero));
      }
    }
    // 16-bit lanes i and i + 4 of za are text i's (i < 4); folded into the
    // 32-bit flags, any bit set meaning a zero unit.
    za = _mm_or_si128(za, _mm_srli_si128(za, 8));
    zb = _mm_or_si128(zb, _mm_srli_si128(zb, 8));
    z0 = _mm_unpacklo_epi16(za, za);
    z1 = _mm_unpacklo_epi16(zb, zb);
  }
  for (; j < steps; ++j) {
    __m128i c0 = _mm_insert_epi16(zero, p[0][j], 0);
    __m128i c1 = _mm_insert_epi16(zero, p[4][j], 0);
    c0 = _mm_insert_epi16(c0, p[1][j], 2);
    c1 = _mm_insert_epi16(c1, p[5][j], 2);
    c0 = _mm_insert_epi16(c0, p[2][j], 4);
    c1 = _mm_insert_epi16(c1, p[6][j], 4);
    c0 = _mm_insert_epi16(c0, p[3][j], 6);
    c1 = _mm_insert_epi16(c1, p[7][j], 6);
    z0 = _mm_or_si128(z0, _mm_cmpeq_epi32(c0, zero));
    z1 = _mm_or_si128(z1, _mm_cmpeq_epi32(c1, zero));
    step(c0, c1);
  }
  alignas(16) std::uint32_t h[kVectorLanes];
  alignas(16) std::uint32_t z[kVectorLanes];
  _mm_store_si128(reinterpret_cast<__m128i*>(h), h0);
  _mm_store_si128(reinterpret_cast<__m128i*>(h + 4), h1);
  _mm_store_si128(reinterpret_cast<__m128i*>(z), z0);
  _mm_store_si128(reinterpret_cast<__m128i*>(z + 4), z1);
  for (int k = 0; k < kVectorLanes; ++k) {
    const std::size_t i = idx[k];
    finishText(texts[i], units[i], steps, h[k], z[k] != 0, &hashes[i],
               &lengths[i]);
  }
}

void hashVectors(const WChar* const* texts, const std::uint32_t* units,
                 std::size_t count, std::uint32_t* hashes,
                 std::uint32_t* lengths) {
  std::size_t idx[kSortRun];
  for (std::size_t base = 0; base < count; base += kSortRun) {
    const std::size_t n = std::min(kSortRun, count - base);
    std::size_t present = 0;
    for (std::size_t i = base; i < base + n; ++i) {
      if (units[i] == 0) {
        hashes[i] = 0;
        lengths[i] = 0;
      } else {
        idx[present++] = i;
      }
    }
    std::sort(idx, idx + present, [units](std::size_t a, std::size_t b) {
      return units[a] < units[b];
    });
    std::size_t k = 0;
    for (; k + kVectorLanes <= present; k += kVectorLanes) {
      hashEight(texts, units, idx + k, hashes, lengths);
    }
    for (; k < present; ++k) {
      finishText(texts[idx[k]], units[idx[k]], 0, 0, false, &hashes[idx[k]],
                 &lengths[idx[k]]);
    }
  }
}

#endif

}  // namespace

void hashStringBatch(const WChar* const* texts, const std::uint32_t* units,
                     std::size_t count, std::uint32_t* hashes,
                     std::uint32_t* lengths) {
#if defined(__SSE2__)
  hashVectors(texts, units, count, hashes, lengths);
#else
  BatchHasher(texts, units, count, hashes, lengths).run();
#endif
}

}  // namespace kiv
