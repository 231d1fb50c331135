// SPDX-License-Identifier: MIT
// Fuzz target: the writing side of chunk streams, checked against a model.
//
// The input first lays out a small container file in memory (one to three
// top-level chunks, each a plain chunk or a container of up to three
// chunks, a container's last chunk perhaps followed by spare bytes too few
// for a header), then opens a stream on every chunk and applies a sequence
// of seeks, writes, insertions, removals (among them cuts into a chunk's
// header, in whole or in part, made through its container), reads, second
// views of a chunk (a stream or a container opened again through its
// container's walk) and appended chunks, each on a stream the input picks. A
// byte-vector model applies the same change and the window rule to every open
// window; it walks a container itself to know where an append goes. After every
// step each open stream must report the model's length and position, and a read
// must return the model's bytes; after all streams are released the file
// must equal the model with every changed length written back into its
// chunk header.
//
// Every step has an answer: bytes inserted at a window's end grow it only
// when the window starts at or before the stream that inserts them (they
// belong to that stream's chunk, every view of it and every chunk around
// it); a removal that begins before a window takes the chunk away when it
// reaches the 8-byte length field before the payload and moves the window
// otherwise; one that begins inside takes from it the part that lies
// inside. Steps that break a stream's contract (an insertion beyond the
// payload, a removal longer than what follows the position) and appends
// to a container whose walk fails or whose last chunk overhangs its end
// must fail with the generic exception and change nothing.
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
  kiv::ChunkContainer* asContainer =
      nullptr;  // the same object, for containers
  std::int64_t end() const { return start + length; }
};

// Where a walk of a container's payload goes.
struct WalkOut {
  std::vector<std::int64_t> payloadStarts;  // absolute, in walk order
  std::int64_t end = 0;  // offset in the payload where the walk stopped
  bool fails = false;    // a length the walk refuses
};

class Model {
 public:
  Bytes bytes;
  std::vector<bool> known;
  std::vector<Window> windows;

  void insert(std::int64_t at, std::int64_t n) {
    bytes.insert(bytes.begin() + at, static_cast<std::size_t>(n), 0);
    known.insert(known.begin() + at, static_cast<std::size_t>(n), false);
  }
  void erase(std::int64_t at, std::int64_t n) {
    bytes.erase(bytes.begin() + at, bytes.begin() + at + n);
    known.erase(known.begin() + at, known.begin() + at + n);
  }
  // The content of gaps is unspecified: adopt what the file holds there.
  void adoptUnknown(const Bytes& file) {
    for (std::size_t i = 0; i < bytes.size() && i < file.size(); ++i) {
      if (!known[i]) {
        bytes[i] = file[i];
        known[i] = true;
      }
    }
  }
  std::int64_t i64At(std::int64_t at) const {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
      v = v << 8 | bytes[static_cast<std::size_t>(at + i)];
    return static_cast<std::int64_t>(v);
  }

  static void windowInserted(Window& w, std::int64_t at, std::int64_t n,
                             std::int64_t growLimit) {
    if (w.removed) return;
    if (at < w.start) {
      w.start += n;
    } else if (at < w.end() || (at == w.end() && w.start <= growLimit)) {
      w.length += n;
    }
  }
  static void windowRemoved(Window& w, std::int64_t at, std::int64_t n) {
    if (w.removed) return;
    const std::int64_t e = at + n;
    if (at < w.start) {
      if (e <= w.start - 8) {
        w.start -= n;
      } else {
        w.removed = true;
      }
    } else if (at < w.end()) {
      w.length -= (e < w.end() ? e : w.end()) - at;
    }
  }
  // An insertion of n bytes at `at` by the stream that starts at
  // `sourceStart`, told to every window (the source included).
  void inserted(std::int64_t at, std::int64_t n, std::int64_t sourceStart) {
    insert(at, n);
    for (Window& w : windows) windowInserted(w, at, n, sourceStart);
  }

  // The walk of container window c from its first chunk, as the container
  // does it: lengths from the headers, or from an open stream over the
  // chunk. REQUIRES: adoptUnknown first.
  WalkOut walk(const Window& c) const {
    WalkOut out;
    std::int64_t p = 0;
    for (;;) {
      if (p > c.length || c.length - p < 12) {
        out.end = p;
        return out;
      }
      const std::int64_t payloadStart = c.start + p + 12;
      std::int64_t len = i64At(c.start + p + 4);
      for (const Window& w : windows) {
        if (!w.removed && w.start == payloadStart) {
          len = w.length;
          break;
        }
      }
      if (len < 0 || len > INT64_MAX - 12 - payloadStart) {
        out.fails = true;
        return out;
      }
      out.payloadStarts.push_back(payloadStart);
      p += 12 + len;
    }
  }
};

void putI64(Bytes& b, std::size_t off, std::int64_t v) {
  for (int i = 0; i < 8; ++i)
    b[off + i] =
        static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) >> (8 * i));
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
    if (w.stream->size() != w.length)
      finding("stream length differs from the model");
    if (w.stream->tell() != w.pos)
      finding("stream position differs from the model");
    if (w.stream->windowStart() != w.start)
      finding("window start differs from the model");
  }
}

// Lays out the container file in the model: the root, one to three
// top-level chunks, containers with up to three chunks and spare bytes.
// Returns the planned chunks, each with the windows of its sub-chunks.
struct Planned {
  int window;
  std::vector<int> subs;
};

std::vector<Planned> layOut(FuzzedDataProvider& in, Model& m) {
  Bytes& b = m.bytes;
  b = {'U', 'R', 'E', 'S', 'F', 'I', 'L', 'E', 0, 0, 0, 0, 0, 0, 0, 0};
  Window root;
  root.start = 16;
  root.container = true;
  m.windows.push_back(root);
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
      appendPayload(
          b, in.ConsumeIntegralInRange<std::int64_t>(0, 11));  // spare bytes
    } else {
      appendPayload(b, in.ConsumeIntegralInRange<std::int64_t>(0, 20));
    }
    Window& tw = m.windows[p.window];
    tw.length = tw.stored = static_cast<std::int64_t>(b.size()) - tw.start;
    putI64(b, header + 4, tw.length);
    tops.push_back(p);
  }
  appendPayload(b,
                in.ConsumeIntegralInRange<std::int64_t>(0, 11));  // spare bytes
  m.windows[0].length = m.windows[0].stored =
      static_cast<std::int64_t>(b.size()) - 16;
  putI64(b, 8, m.windows[0].length);
  m.known.assign(b.size(), true);
  return tops;
}

// Opens a stream on every laid-out chunk through the containers' walks,
// each at position 0.
void openEveryChunk(kiv::MemoryStream& memory, Model& m,
                    const std::vector<Planned>& tops) {
  {
    kiv::Ref<kiv::RootContainer> r = kiv::RootContainer::open(memory);
    m.windows[0].stream = r;
    m.windows[0].asContainer = r.get();
    for (const Planned& p : tops) {
      if (!r->nextChunk()) finding("a laid-out chunk is missing");
      Window& w = m.windows[p.window];
      if (w.container) {
        kiv::Ref<kiv::ChunkContainer> c = r->openChunkContainer();
        for (int s : p.subs) {
          if (!c->nextChunk()) finding("a laid-out sub-chunk is missing");
          m.windows[s].stream = c->openChunk();
        }
        w.asContainer = c.get();
        w.stream = c;
      } else {
        w.stream = r->openChunk();
      }
    }
  }
  // The walk above moved the containers' positions; start every stream at 0.
  for (Window& w : m.windows) w.stream->seek(0);
  checkWindows(m);
}

// Seek, into the payload or a little past it.
void stepSeek(FuzzedDataProvider& in, Model& m, int si) {
  Window& s = m.windows[si];
  kiv::ChunkStream& cs = *s.stream;
  s.pos = in.ConsumeIntegralInRange<std::int64_t>(0, s.length + 4);
  cs.seek(s.pos);
}

// Write, growing the chunk when it runs past the end.
void stepWrite(FuzzedDataProvider& in, Model& m, int si) {
  Window& s = m.windows[si];
  kiv::ChunkStream& cs = *s.stream;
  const Bytes chunk = in.ConsumeBytes<std::uint8_t>(
      in.ConsumeIntegralInRange<std::size_t>(1, 16));
  if (chunk.empty()) return;
  const std::int64_t n = static_cast<std::int64_t>(chunk.size());
  const std::int64_t endPos = s.pos + n;
  if (endPos > s.length) {
    // The source grows itself; everything else hears of it.
    const std::int64_t at = s.end();
    const std::int64_t grow = endPos - s.length;
    m.insert(at, grow);
    for (int i = 0; i < static_cast<int>(m.windows.size()); ++i)
      if (i != si) Model::windowInserted(m.windows[i], at, grow, s.start);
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
}

// insertBytes at the position.
void stepInsert(FuzzedDataProvider& in, Model& m, int si) {
  Window& s = m.windows[si];
  kiv::ChunkStream& cs = *s.stream;
  const std::int64_t n = in.ConsumeIntegralInRange<std::int64_t>(0, 24);
  if (s.pos > s.length) {
    bool failed = false;
    try {
      cs.insertBytes(n);
    } catch (const std::exception&) {
      failed = true;
    }
    if (!failed && n > 0)
      finding("an insertion beyond the payload was accepted");
    return;
  }
  m.inserted(s.start + s.pos, n, s.start);
  try {
    cs.insertBytes(n);
  } catch (const std::exception&) {
    finding("an insertion into memory failed");
  }
}

// removeBytes, cutting through whatever lies there.
void stepRemove(FuzzedDataProvider& in, Model& m, int si) {
  Window& s = m.windows[si];
  kiv::ChunkStream& cs = *s.stream;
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
    return;
  }
  const std::int64_t n = in.ConsumeIntegralInRange<std::int64_t>(0, room);
  const std::int64_t at = s.start + s.pos;
  m.erase(at, n);
  if (n > 0) {
    for (Window& w : m.windows) Model::windowRemoved(w, at, n);
  }
  try {
    cs.removeBytes(n);
  } catch (const std::exception&) {
    finding("a removal in memory failed");
  }
}

// Read, possibly past the payload and the file.
void stepRead(FuzzedDataProvider& in, Model& m, int si) {
  Window& s = m.windows[si];
  kiv::ChunkStream& cs = *s.stream;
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
  if (failed != !fits)
    finding("a read failed where it should not, or the reverse");
  if (failed) {
    cs.seek(s.pos);  // the position after a failed read is not defined
    return;
  }
  for (std::int64_t i = 0; i < n; ++i) {
    if (m.known[at + i] && got[static_cast<std::size_t>(i)] != m.bytes[at + i])
      finding("a read returned other bytes than the model");
  }
  s.pos = s.pos + n < s.length ? s.pos + n : s.length;
}

// A second view of this chunk, through its container's walk.
void stepSecondView(FuzzedDataProvider& in, Model& m, int si,
                    kiv::MemoryStream* file) {
  Window& s = m.windows[si];
  const bool asContainer = in.ConsumeBool();
  if (s.parent < 0) return;  // the root has no container around it
  const int pi = s.parent;
  if (m.windows[pi].removed) return;
  m.adoptUnknown(file->bytes());
  const WalkOut walk = m.walk(m.windows[pi]);
  std::size_t k = 0;
  while (k < walk.payloadStarts.size() && walk.payloadStarts[k] != s.start) ++k;
  if (k == walk.payloadStarts.size()) return;  // the walk does not reach it
  Window view;
  view.parent = pi;
  view.start = s.start;
  view.length = s.length;
  view.stored = m.i64At(s.start - 8);  // what the header holds
  view.container = asContainer;
  kiv::ChunkContainer& pc = *m.windows[pi].asContainer;
  pc.rewind();
  for (std::size_t i = 0; i <= k; ++i) {
    bool got = false;
    try {
      got = pc.nextChunk();
    } catch (const std::exception&) {
      finding("a walk the model can follow failed");
    }
    if (!got) finding("a walk ended before the chunk the model finds");
  }
  m.windows[pi].pos = walk.payloadStarts[k] - m.windows[pi].start;
  if (pc.chunkLength() != view.length)
    finding("the walk's length differs from the model");
  if (asContainer) {
    kiv::Ref<kiv::ChunkContainer> c = pc.openChunkContainer();
    view.asContainer = c.get();
    view.stream = c;
  } else {
    view.stream = pc.openChunk();
  }
  m.windows.push_back(std::move(view));
}

// Append a chunk after this container's last whole chunk.
void stepAppend(FuzzedDataProvider& in, Model& m, int si,
                kiv::MemoryStream* file) {
  Window& s = m.windows[si];
  const bool nested = in.ConsumeBool();
  if (!s.asContainer) return;
  m.adoptUnknown(file->bytes());
  const WalkOut walk = m.walk(s);
  const bool refused = walk.fails || walk.end > s.length;
  kiv::ChunkContainer& c = *s.asContainer;
  c.rewind();  // the walk starts at the first chunk
  kiv::Ref<kiv::ChunkStream> added;
  kiv::ChunkContainer* addedContainer = nullptr;
  bool failed = false;
  try {
    if (nested) {
      kiv::Ref<kiv::ChunkContainer> a = c.appendChunkContainer(0x21776E6Eu);
      addedContainer = a.get();
      added = a;
    } else {
      added = c.appendChunk(0x21776E6Eu);
    }
  } catch (const std::exception&) {
    failed = true;
  }
  if (failed != refused)
    finding("an append failed where it should not, or the reverse");
  if (failed) {
    s.pos = 0;
    c.seek(0);
    return;
  }
  const std::int64_t at = s.start + walk.end;
  const std::int64_t start = s.start;
  m.inserted(at, 12, start);
  const std::uint8_t header[12] = {'n', 'n', 'w', '!', 0, 0, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 12; ++i) {
    m.bytes[at + i] = header[i];
    m.known[at + i] = true;
  }
  m.windows[si].pos = walk.end + 12;
  Window w;
  w.parent = si;
  w.start = at + 12;
  w.container = nested;
  w.asContainer = addedContainer;
  w.stream = added;
  m.windows.push_back(std::move(w));
}

// Cut into this chunk's header through its container.
void stepCutHeader(FuzzedDataProvider& in, Model& m, int si) {
  Window& s = m.windows[si];
  const int first = in.ConsumeIntegralInRange<int>(0, 11);
  const int last = in.ConsumeIntegralInRange<int>(first + 1, 12);
  if (s.parent < 0) return;
  Window& p = m.windows[s.parent];
  if (p.removed) return;
  const std::int64_t at = s.start - 12 + first;
  const std::int64_t n = last - first;
  if (at < p.start || at + n > p.end()) return;  // not inside the container
  m.erase(at, n);
  for (Window& w : m.windows) Model::windowRemoved(w, at, n);
  p.pos = at - p.start;
  p.stream->seek(p.pos);
  try {
    p.stream->removeBytes(n);
  } catch (const std::exception&) {
    finding("a removal in memory failed");
  }
}

// One step on the stream the input picks (none when it picked a removed
// chunk), then the checks every step ends with.
void step(FuzzedDataProvider& in, Model& m, kiv::MemoryStream* file) {
  const int si =
      in.ConsumeIntegralInRange<int>(0, static_cast<int>(m.windows.size()) - 1);
  if (m.windows[si].removed) return;
  switch (in.ConsumeIntegralInRange<int>(0, 7)) {
    case 0:
      stepSeek(in, m, si);
      break;
    case 1:
      stepWrite(in, m, si);
      break;
    case 2:
      stepInsert(in, m, si);
      break;
    case 3:
      stepRemove(in, m, si);
      break;
    case 4:
      stepRead(in, m, si);
      break;
    case 5:
      stepSecondView(in, m, si, file);
      break;
    case 6:
      stepAppend(in, m, si, file);
      break;
    case 7:
      stepCutHeader(in, m, si);
      break;
  }
  if (static_cast<std::int64_t>(file->bytes().size()) !=
      static_cast<std::int64_t>(m.bytes.size()))
    finding("file size differs from the model");
  checkWindows(m);
}

// Releases every stream, children first, and compares the file with the
// model, whose changed lengths go back into their headers.
void releaseAndCompare(Model& m, const kiv::MemoryStream& file) {
  // A stream's length goes into its header when it differs from what the
  // stream knows the header holds; the other streams over the chunk then
  // know the new value.
  for (int i = static_cast<int>(m.windows.size()) - 1; i >= 0; --i) {
    Window& w = m.windows[i];
    if (!w.removed && w.length != w.stored) {
      for (int k = 0; k < 8; ++k) {
        m.bytes[w.start - 8 + k] = static_cast<std::uint8_t>(
            static_cast<std::uint64_t>(w.length) >> (8 * k));
        m.known[w.start - 8 + k] = true;
      }
      for (Window& other : m.windows)
        if (!other.removed && other.start == w.start) other.stored = w.length;
    }
    w.stream.reset();
  }
  const Bytes& out = file.bytes();
  if (out.size() != m.bytes.size())
    finding("final size differs from the model");
  for (std::size_t i = 0; i < out.size(); ++i)
    if (m.known[i] && out[i] != m.bytes[i])
      finding("final bytes differ from the model");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  FuzzedDataProvider in(data, size);
  Model m;
  const std::vector<Planned> tops = layOut(in, m);
  kiv::Ref<kiv::MemoryStream> file = kiv::MemoryStream::create(m.bytes);
  openEveryChunk(*file, m, tops);
  for (int i = 0; i < 64 && in.remaining_bytes() > 0; ++i)
    step(in, m, file.get());
  releaseAndCompare(m, *file);
  return 0;
}
