// SPDX-License-Identifier: MIT
// ResizeListener: how an open chunk stream learns that bytes were inserted
// into or removed from the underlying stream.
//
// Every open stream of a file is a window of absolute offsets into the one
// underlying stream, so each insertion or removal is announced to all of
// them (a notice); each adjusts its window, and a container its cursor.
//
// Window rule, for a window [start, end) and a change at `at`:
// - insertion before start: the window moves up; at or after start and
//   before end: the window grows; at end: the window grows only within the
//   growLimit below; after end: nothing.
// - removal of [at, at + count) that begins before start: if it ends before
//   the 8-byte length field that precedes the payload (it took at most some
//   identifier bytes), the window moves down; if it takes any byte of the
//   length field (or more), the chunk is gone: the stream is marked
//   headerRemoved and ignores later notices. A removal that begins inside
//   the window shrinks it by the part that lies inside (one that runs on
//   past the end takes only that part).
// A container then corrects its cursor the same way: the current chunk's
// offset follows changes before it, its length follows changes inside its
// payload, and a removal that takes any byte of its header drops the
// current chunk, so that the walk resumes at the position where it stood.
#pragma once

#include <cstdint>

namespace kiv {

class ChunkStream;

class ResizeListener {
 public:
  // count bytes were inserted into the underlying stream at absolute offset
  // `at`. `source` is the stream that passes the notice on (its own change,
  // or one reported by one of its children), null for a notice that a
  // container hands down to its children.
  //
  // An insertion exactly at the end of a window (or of a container's current
  // chunk) belongs to that window only if the window's payload starts at or
  // before growLimit. Every change passes the start of the stream that makes
  // it: the bytes a stream adds at its end, or at the end of a chunk inside
  // it, belong to that stream's chunk and to every chunk around it (and to
  // every other view of the same chunk), never to a chunk inside it that
  // ends there. So a container's write past its end, its insertion between
  // two chunks and appendChunk all put bytes after a chunk, not into it,
  // whichever view of the container makes them. The same limit decides a
  // cursor that stands between chunks: an insertion at its resume point by
  // a view of its own container stays ahead of it (the walk reports what was
  // put there), one that extends the chunk before it moves it.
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
