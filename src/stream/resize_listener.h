// SPDX-License-Identifier: MIT
// ResizeListener: how an open chunk stream learns that bytes were inserted
// into or removed from the underlying stream.
//
// Every open stream of a file is a window of absolute offsets into the one
// underlying stream, so each insertion or removal is announced to all of
// them (a notice); each adjusts its window, and a container its cursor.
//
// Window rule, for a window [start, end) and a change at `at`:
// - insertion before start: the window moves up; at or after start and up
//   to end: the window grows (at end only within the growLimit below);
//   after end: nothing.
// - removal of [at, at + count): wholly before start (and ending before
//   end): the window moves down; beginning before start and reaching start
//   or beyond, or covering the whole window: the chunk's header went with
//   it, the stream is marked headerRemoved and ignores later notices;
//   beginning inside the window: the window shrinks by the part of the
//   removal that lies inside it (a removal that runs on past the end takes
//   only that part).
// A container then corrects its cursor the same way: the current chunk's
// offset follows changes before it, its length follows changes inside its
// payload, and a removal that begins at (or runs into) its header drops the
// current chunk, so that the walk resumes with the chunk found there.
#pragma once

#include <cstdint>
#include <limits>

namespace kiv {

class ChunkStream;

// The growLimit of an ordinary insertion: every window that ends at the
// insertion point grows.
inline constexpr std::int64_t kGrowEveryWindow =
    std::numeric_limits<std::int64_t>::max();

class ResizeListener {
 public:
  // count bytes were inserted into the underlying stream at absolute offset
  // `at`. `source` is the stream that passes the notice on (its own change,
  // or one reported by one of its children), null for a notice that a
  // container hands down to its children.
  //
  // An insertion exactly at the end of a window (or of a container's current
  // chunk) belongs to that window only if the window's payload starts at or
  // before growLimit. Ordinary insertions pass kGrowEveryWindow; an append
  // of a new chunk to a container passes the container's start, so that the
  // chunks inside it that end there keep their length.
  virtual void onInserted(const ChunkStream* source, std::int64_t at,
                          std::int64_t count, std::int64_t growLimit) = 0;

  // count bytes were removed from the underlying stream at absolute offset
  // `at`; `source` as for onInserted.
  virtual void onRemoved(const ChunkStream* source, std::int64_t at,
                         std::int64_t count) = 0;

 protected:
  ~ResizeListener() = default;
};

}  // namespace kiv
