// SPDX-License-Identifier: MIT
// Fuzz target: the writing side of chunk streams, checked against a model.
//
// The input first lays out a small container file in memory (one to three
// top-level chunks, each a plain chunk or a container of up to three
// chunks), then opens a stream on every chunk and applies a sequence of
// seeks, writes, insertions, removals and reads, each on a stream the input
// picks. A byte-vector model applies the same change and the window rule to
// every open window. After every step each open stream must report the
// model's length and position, and a read must return the model's bytes;
// after all streams are released the file must equal the model with every
// changed length written back into its chunk header.
//
// Steps whose outcome the window rule leaves open are skipped: an insertion
// exactly at the end of an open window that does not enclose the stream
// being changed, and a removal that cuts into a window or a chunk header
// only partly. Steps that break a stream's contract (an insertion beyond
// the payload, a removal longer than what follows the position) must fail
// with the generic exception and change nothing.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

#include "stream/chunk_container.h"
#include "stream/chunk_stream.h"
#include "stream/memory_stream.h"
#include "stream/root_container.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

[[noreturn]] void finding(const char* what) {
  std::fprintf(stderr, "finding: %s\n", what);
  std::abort();
}

struct Window {
  int parent = -1;  // index of the enclosing window; -1 for the root
  std::int64_t start = 0;
  std::int64_t length = 0;
  std::int64_t stored = 0;  // the length in the header on disk
  std::int64_t pos = 0;
  bool removed = false;
  bool container = false;
  kiv::Ref<kiv::ChunkStream> stream;
  std::int64_t end() const { return start + length; }
  // Where the chunk's header begins (the file header for the root).
  std::int64_t headerStart() const { return parent < 0 ? 0 : start - 12; }
};

class Model {
 public:
  Bytes bytes;
  std::vector<bool> known;
  std::vector<Window> windows;

  bool encloses(int a, int s) const {  // a is s or one of its ancestors
    for (int i = s; i >= 0; i = windows[i].parent)
      if (i == a) return true;
    return false;
  }

  void insert(std::int64_t at, std::int64_t n) {
    bytes.insert(bytes.begin() + at, static_cast<std::size_t>(n), 0);
    known.insert(known.begin() + at, static_cast<std::size_t>(n), false);
  }
  void erase(std::int64_t at, std::int64_t n) {
    bytes.erase(bytes.begin() + at, bytes.begin() + at + n);
    known.erase(known.begin() + at, known.begin() + at + n);
  }

  static void windowInserted(Window& w, std::int64_t at, std::int64_t n) {
    if (w.removed) return;
    if (at < w.start) {
      w.start += n;
    } else if (at <= w.end()) {
      w.length += n;
    }
  }
  static void windowRemoved(Window& w, std::int64_t at, std::int64_t n) {
    if (w.removed) return;
    if (at < w.start) {
      if (at + n <= w.headerStart()) {
        w.start -= n;
      } else {
        w.removed = true;
      }
    } else if (at < w.end()) {
      w.length -= n;
    }
  }

  // An insertion at `at` by stream s grows only the windows that enclose s
  // when it lands on a window's end.
  bool insertionIsDefined(int s, std::int64_t at) const {
    for (int i = 0; i < static_cast<int>(windows.size()); ++i) {
      const Window& w = windows[i];
      if (w.removed || encloses(i, s)) continue;
      if (w.end() == at) return false;
    }
    return true;
  }
  // A removal of [at, at + n) inside stream s must leave every other window
  // whole, moved, shrunk from inside, or removed with its header.
  bool removalIsDefined(int s, std::int64_t at, std::int64_t n) const {
    const std::int64_t e = at + n;
    for (int i = 0; i < static_cast<int>(windows.size()); ++i) {
      const Window& w = windows[i];
      if (w.removed || i == s) continue;
      const bool before = e <= w.headerStart();
      const bool after = at >= w.end();
      const bool inside = at >= w.start && e <= w.end();
      const bool whole = at <= w.headerStart() && e >= w.end();
      if (!(before || after || inside || whole)) return false;
    }
    return true;
  }
};

void putI64(Bytes& b, std::size_t off, std::int64_t v) {
  for (int i = 0; i < 8; ++i)
    b[off + i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) >> (8 * i));
}

void appendHeader(Bytes& b, const char* id, std::int64_t len) {
  b.insert(b.end(), id, id + 4);
  b.resize(b.size() + 8);
  putI64(b, b.size() - 8, len);
}

void appendPayload(Bytes& b, std::int64_t len) {
  for (std::int64_t i = 0; i < len; ++i)
    b.push_back(static_cast<std::uint8_t>(b.size() * 7 + 1));
}

void checkWindows(const Model& m) {
  for (const Window& w : m.windows) {
    if (w.stream->headerRemoved() != w.removed)
      finding("removed chunk differs from the model");
    if (w.removed) continue;
    if (w.stream->size() != w.length) finding("stream length differs from the model");
    if (w.stream->tell() != w.pos) finding("stream position differs from the model");
    if (w.stream->windowStart() != w.start) finding("window start differs from the model");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  FuzzedDataProvider in(data, size);
  Model m;

  // --- Layout --------------------------------------------------------------
  Bytes& b = m.bytes;
  b = {'U', 'R', 'E', 'S', 'F', 'I', 'L', 'E', 0, 0, 0, 0, 0, 0, 0, 0};
  Window root;
  root.start = 16;
  root.container = true;
  m.windows.push_back(root);
  struct Planned { int window; std::vector<int> subs; };
  std::vector<Planned> tops;
  const int nTop = in.ConsumeIntegralInRange<int>(1, 3);
  for (int t = 0; t < nTop; ++t) {
    Window w;
    w.parent = 0;
    w.container = in.ConsumeBool();
    const std::size_t header = b.size();
    appendHeader(b, w.container ? "STMP" : "cmnt", 0);
    w.start = static_cast<std::int64_t>(b.size());
    Planned p{static_cast<int>(m.windows.size()), {}};
    m.windows.push_back(w);
    if (w.container) {
      const int nSub = in.ConsumeIntegralInRange<int>(0, 3);
      for (int k = 0; k < nSub; ++k) {
        Window s;
        s.parent = p.window;
        const std::int64_t len = in.ConsumeIntegralInRange<std::int64_t>(0, 20);
        appendHeader(b, "data", len);
        s.start = static_cast<std::int64_t>(b.size());
        s.length = s.stored = len;
        appendPayload(b, len);
        p.subs.push_back(static_cast<int>(m.windows.size()));
        m.windows.push_back(s);
      }
    } else {
      appendPayload(b, in.ConsumeIntegralInRange<std::int64_t>(0, 20));
    }
    Window& tw = m.windows[p.window];
    tw.length = tw.stored = static_cast<std::int64_t>(b.size()) - tw.start;
    putI64(b, header + 4, tw.length);
    tops.push_back(p);
  }
  m.windows[0].length = m.windows[0].stored =
      static_cast<std::int64_t>(b.size()) - 16;
  putI64(b, 8, m.windows[0].length);
  m.known.assign(b.size(), true);

  // --- Open every chunk ----------------------------------------------------
  kiv::Ref<kiv::MemoryStream> file = kiv::MemoryStream::create(b);
  {
    kiv::Ref<kiv::RootContainer> r = kiv::RootContainer::open(*file);
    m.windows[0].stream = r;
    for (const Planned& p : tops) {
      if (!r->nextChunk()) finding("a laid-out chunk is missing");
      Window& w = m.windows[p.window];
      if (w.container) {
        kiv::Ref<kiv::ChunkContainer> c = r->openChunkContainer();
        for (int s : p.subs) {
          if (!c->nextChunk()) finding("a laid-out sub-chunk is missing");
          m.windows[s].stream = c->openChunk();
        }
        w.stream = c;
      } else {
        w.stream = r->openChunk();
      }
    }
  }
  // The walk above moved the containers' positions; start every stream at 0.
  for (Window& w : m.windows) w.stream->seek(0);
  checkWindows(m);

  // --- Steps -----------------------------------------------------------------
  for (int step = 0; step < 64 && in.remaining_bytes() > 0; ++step) {
    const int si = in.ConsumeIntegralInRange<int>(
        0, static_cast<int>(m.windows.size()) - 1);
    Window& s = m.windows[si];
    if (s.removed) continue;
    kiv::ChunkStream& cs = *s.stream;
    switch (in.ConsumeIntegralInRange<int>(0, 4)) {
      case 0: {  // seek, into the payload or a little past it
        s.pos = in.ConsumeIntegralInRange<std::int64_t>(0, s.length + 4);
        cs.seek(s.pos);
        break;
      }
      case 1: {  // write
        const Bytes chunk = in.ConsumeBytes<std::uint8_t>(
            in.ConsumeIntegralInRange<std::size_t>(1, 16));
        if (chunk.empty()) break;
        const std::int64_t n = static_cast<std::int64_t>(chunk.size());
        const std::int64_t endPos = s.pos + n;
        if (endPos > s.length) {
          const std::int64_t at = s.end();
          if (!m.insertionIsDefined(si, at)) break;
          const std::int64_t grow = endPos - s.length;
          m.insert(at, grow);
          for (int i = 0; i < static_cast<int>(m.windows.size()); ++i)
            if (i != si) Model::windowInserted(m.windows[i], at, grow);
          s.length += grow;
        }
        try {
          cs.write(chunk.data(), static_cast<std::int32_t>(n));
        } catch (const std::exception&) {
          finding("a write into memory failed");
        }
        for (std::int64_t i = 0; i < n; ++i) {
          m.bytes[s.start + s.pos + i] = chunk[static_cast<std::size_t>(i)];
          m.known[s.start + s.pos + i] = true;
        }
        s.pos = endPos;
        break;
      }
      case 2: {  // insertBytes
        const std::int64_t n = in.ConsumeIntegralInRange<std::int64_t>(0, 24);
        if (s.pos > s.length) {
          bool failed = false;
          try {
            cs.insertBytes(n);
          } catch (const std::exception&) {
            failed = true;
          }
          if (!failed && n > 0) finding("an insertion beyond the payload was accepted");
          break;
        }
        const std::int64_t at = s.start + s.pos;
        if (n > 0 && !m.insertionIsDefined(si, at)) break;
        m.insert(at, n);
        for (Window& w : m.windows) Model::windowInserted(w, at, n);
        try {
          cs.insertBytes(n);
        } catch (const std::exception&) {
          finding("an insertion into memory failed");
        }
        break;
      }
      case 3: {  // removeBytes
        const bool tooMany = in.ConsumeIntegralInRange<int>(0, 7) == 0;
        const std::int64_t room = s.length - s.pos;
        if (tooMany || room < 0) {
          bool failed = false;
          try {
            cs.removeBytes((room < 0 ? 0 : room) + 1);
          } catch (const std::exception&) {
            failed = true;
          }
          if (!failed) finding("a removal beyond the payload was accepted");
          break;
        }
        const std::int64_t n = in.ConsumeIntegralInRange<std::int64_t>(0, room);
        const std::int64_t at = s.start + s.pos;
        if (!m.removalIsDefined(si, at, n)) break;
        m.erase(at, n);
        if (n > 0) {
          for (int i = 0; i < static_cast<int>(m.windows.size()); ++i)
            if (i != si) Model::windowRemoved(m.windows[i], at, n);
          s.length -= n;
        }
        try {
          cs.removeBytes(n);
        } catch (const std::exception&) {
          finding("a removal in memory failed");
        }
        break;
      }
      case 4: {  // read, possibly past the payload and the file
        const std::int64_t n = in.ConsumeIntegralInRange<std::int64_t>(1, 24);
        const std::int64_t at = s.start + s.pos;
        Bytes got(static_cast<std::size_t>(n) + 1);
        bool failed = false;
        try {
          cs.read(got.data(), static_cast<std::int32_t>(n));
        } catch (const std::exception&) {
          failed = true;
        }
        const bool fits = at + n <= static_cast<std::int64_t>(m.bytes.size());
        if (failed != !fits) finding("a read failed where it should not, or the reverse");
        if (failed) {
          cs.seek(s.pos);  // the position after a failed read is not defined
          break;
        }
        for (std::int64_t i = 0; i < n; ++i) {
          if (m.known[at + i] && got[static_cast<std::size_t>(i)] != m.bytes[at + i])
            finding("a read returned other bytes than the model");
        }
        s.pos = s.pos + n < s.length ? s.pos + n : s.length;
        break;
      }
    }
    if (static_cast<std::int64_t>(file->bytes().size()) !=
        static_cast<std::int64_t>(m.bytes.size()))
      finding("file size differs from the model");
    checkWindows(m);
  }

  // --- Release, children first; lengths go back into the headers ----------
  for (int i = static_cast<int>(m.windows.size()) - 1; i >= 0; --i) {
    Window& w = m.windows[i];
    if (!w.removed && w.length != w.stored) {
      for (int k = 0; k < 8; ++k) {
        m.bytes[w.start - 8 + k] = static_cast<std::uint8_t>(
            static_cast<std::uint64_t>(w.length) >> (8 * k));
        m.known[w.start - 8 + k] = true;
      }
    }
    w.stream.reset();
  }
  const Bytes& out = file->bytes();
  if (out.size() != m.bytes.size()) finding("final size differs from the model");
  for (std::size_t i = 0; i < out.size(); ++i)
    if (m.known[i] && out[i] != m.bytes[i]) finding("final bytes differ from the model");
  return 0;
}
