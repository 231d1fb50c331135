// SPDX-License-Identifier: MIT
// Model-based test of the writing side: random sequences of writes,
// insertions, removals, appends and walks on random open streams of a
// random chunk tree, each step checked against a plain model of the file
// (a tree of chunks with the lengths their headers hold on disk, and the
// spare bytes after a container's last chunk) and of every open window and
// cursor; at the end the file is reopened and walked. Several views of one
// chunk (two containers over it, say) are opened and changed in any order;
// containers edit their own bytes (a chunk or a few spare bytes written past
// their end, a header cut out in whole or in part, the current chunk's
// payload resized before a stream opens on it).
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "stream/chunk_container.h"
#include "stream/coding.h"
#include "stream/file_stream.h"
#include "stream/four_cc.h"
#include "stream/memory_stream.h"
#include "stream/root_container.h"
#include "support/fixture_builder.h"
#include "support/temp_dir.h"

namespace kiv {
namespace {

using test::Bytes;

// Deterministic on every platform (the standard distributions are not).
class Rng {
 public:
  explicit Rng(std::uint32_t seed) : state_(seed * 2654435761u + 1u) {}
  std::uint32_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  // 0 .. n-1. REQUIRES: n > 0.
  int below(int n) {
    return static_cast<int>(next() % static_cast<std::uint32_t>(n));
  }
  bool chance(int percent) { return below(100) < percent; }
  Bytes bytes(int n) {
    Bytes out(static_cast<std::size_t>(n));
    for (auto& b : out) b = static_cast<std::uint8_t>(next());
    return out;
  }

 private:
  std::uint32_t state_;
};

constexpr const char* kIds[] = {"aaaa", "bbbb", "STMP", "data", "lang", "RSID"};

FourCC fourCC(const std::string& id) {
  return decodeU32(reinterpret_cast<const std::uint8_t*>(id.data()));
}

struct Node {
  std::string id;
  bool isContainer = false;
  Bytes bytes;                // a leaf's payload
  std::vector<int> children;  // a container's chunks, in file order
  Bytes trailing;  // a container's spare bytes after its last chunk (< 12)
  std::int64_t diskLength = 0;
  bool removed = false;
};

struct Handle {
  Ref<ChunkStream> stream;
  ChunkContainer* container = nullptr;  // the same object, for containers
  bool isContainer = false;
  int node = 0;
  int parentHandle = -1;
  bool held = true;
  bool dead = false;
  // Cursor model: the index of the current chunk, or the index the next
  // nextChunk reports.
  std::optional<int> current;
  int resume = 0;
  // The model does not know where the cursor stands; it is rewound before
  // its next use.
  bool cursorUnknown = false;
};

class Model {
 public:
  std::vector<Node> nodes;  // nodes[0] is the file's content

  std::int64_t length(int n) const {
    const Node& node = nodes[n];
    if (!node.isContainer) return static_cast<std::int64_t>(node.bytes.size());
    std::int64_t total = static_cast<std::int64_t>(node.trailing.size());
    for (int c : node.children) total += 12 + length(c);
    return total;
  }

  Bytes payload(int n) const {
    const Node& node = nodes[n];
    if (!node.isContainer) return node.bytes;
    Bytes out;
    for (int c : node.children) {
      const Bytes id = test::ascii(nodes[c].id);
      const Bytes len = test::i64le(nodes[c].diskLength);
      const Bytes body = payload(c);
      out.insert(out.end(), id.begin(), id.end());
      out.insert(out.end(), len.begin(), len.end());
      out.insert(out.end(), body.begin(), body.end());
    }
    out.insert(out.end(), node.trailing.begin(), node.trailing.end());
    return out;
  }

  // Offset of child j's header in its container's payload.
  std::int64_t childOffset(int n, int j) const {
    std::int64_t at = 0;
    for (int k = 0; k < j; ++k)
      at += 12 + length(nodes[n].children[static_cast<std::size_t>(k)]);
    return at;
  }
  // Offset just after the last chunk of container n.
  std::int64_t childrenEnd(int n) const {
    return childOffset(n, static_cast<int>(nodes[n].children.size()));
  }

  Bytes file() const {
    return test::containerFileFromContent(payload(0), "URESFILE",
                                          nodes[0].diskLength);
  }

  // Absolute offset of each live node's payload.
  void layout(int n, std::int64_t start,
              std::vector<std::int64_t>& starts) const {
    starts[static_cast<std::size_t>(n)] = start;
    if (!nodes[n].isContainer) return;
    std::int64_t at = start;
    for (int c : nodes[n].children) {
      layout(c, at + 12, starts);
      at += 12 + length(c);
    }
  }

  int add(Node node) {
    nodes.push_back(std::move(node));
    return static_cast<int>(nodes.size()) - 1;
  }

  void markRemoved(int n) {
    nodes[n].removed = true;
    for (int c : nodes[n].children) markRemoved(c);
  }

  int randomTree(Rng& rng, int depth) {
    Node node;
    node.id = kIds[rng.below(6)];
    node.isContainer = depth < 3 && rng.chance(35);
    if (!node.isContainer) node.bytes = rng.bytes(rng.below(20));
    const int n = add(node);
    if (nodes[n].isContainer) {
      const int count = rng.below(4);
      for (int i = 0; i < count; ++i) {
        const int c = randomTree(rng, depth + 1);
        nodes[n].children.push_back(c);
      }
      if (rng.chance(30)) nodes[n].trailing = rng.bytes(1 + rng.below(11));
    }
    nodes[n].diskLength = length(n);
    return n;
  }
};

enum class Backing { Memory, File };

class ChunkModelTest : public testing::TestWithParam<Backing> {
 protected:
  void run(std::uint32_t seed, int steps);

  // The underlying stream's bytes.
  Bytes fileBytes() {
    if (memory_) return memory_->bytes();
    Bytes out(static_cast<std::size_t>(file_->size()));
    file_->seek(0);
    if (!out.empty())
      file_->read(out.data(), static_cast<std::int32_t>(out.size()));
    return out;
  }

  void check(const std::string& step);
  void collectDead();
  void walkAndCompare(ChunkContainer& c, int node);
  // nextChunk on handle hi, checked against the model's cursor.
  void advanceCursor(int hi, const std::string& what);
  // Opens the chunk under handle hi's cursor as a new handle.
  void openCurrent(int hi);
  // Cursor bookkeeping after chunk j of container `node` left it.
  void cursorsAfterRemoval(int node, int j);
  // Step: handle hi cuts a header of one of its chunks, in whole or in
  // part, then leaves what remains as spare bytes, gives the payload a new
  // header, or removes the rest of the chunk.
  void damageHeader(int hi, std::string& what);
  // Step: handle hi walks on to a chunk with a payload, inserts or removes
  // bytes inside that payload, then opens a stream on the chunk.
  void resizeCurrentThenOpen(int hi, std::string& what);

  test::TempDir dir_;
  Model model_;
  Rng rng_{1};
  Ref<MemoryStream> memory_;
  Ref<FileStream> file_;
  std::vector<Handle> handles_;
};

void ChunkModelTest::check(const std::string& step) {
  SCOPED_TRACE(step);
  std::vector<std::int64_t> starts(model_.nodes.size(), -1);
  model_.layout(0, 16, starts);
  for (std::size_t i = 0; i < handles_.size(); ++i) {
    const Handle& h = handles_[i];
    if (!h.held) continue;  // alive through its children, but out of reach
    ASSERT_EQ(h.stream->headerRemoved(), model_.nodes[h.node].removed)
        << "handle " << i;
    if (model_.nodes[h.node].removed) continue;
    ASSERT_EQ(h.stream->windowStart(), starts[h.node]) << "handle " << i;
    ASSERT_EQ(h.stream->size(), model_.length(h.node)) << "handle " << i;
  }
  const Bytes got = fileBytes();
  const Bytes want = model_.file();
  if (got != want) {
    std::size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
    std::string nodes;
    for (std::size_t n = 0; n < model_.nodes.size(); ++n) {
      if (model_.nodes[n].removed) continue;
      nodes += " node " + std::to_string(n) + " start " +
               std::to_string(starts[n]) + " len " +
               std::to_string(model_.length(static_cast<int>(n))) + " disk " +
               std::to_string(model_.nodes[n].diskLength) + "\n";
    }
    for (std::size_t k = 0; k < handles_.size(); ++k) {
      const Handle& h = handles_[k];
      nodes += " handle " + std::to_string(k) + " node " +
               std::to_string(h.node) + " parent " +
               std::to_string(h.parentHandle) + (h.dead ? " dead" : "") +
               (h.held ? " held" : "") + (h.container ? " container" : "") +
               "\n";
    }
    FAIL() << "file differs from the model at byte " << i << " (sizes "
           << got.size() << ", " << want.size() << ")\n"
           << nodes;
  }
}

// An object lives while the test holds it or a stream opened from it lives;
// at its death it writes its length back (unless its chunk was removed).
void ChunkModelTest::collectDead() {
  for (bool changed = true; changed;) {
    changed = false;
    for (std::size_t i = 0; i < handles_.size(); ++i) {
      Handle& h = handles_[i];
      if (h.dead || h.held) continue;
      bool childAlive = false;
      for (const Handle& other : handles_) {
        if (!other.dead && other.parentHandle == static_cast<int>(i))
          childAlive = true;
      }
      if (childAlive) continue;
      h.dead = true;
      if (!model_.nodes[h.node].removed) {
        model_.nodes[h.node].diskLength = model_.length(h.node);
      }
      changed = true;
    }
  }
}

void ChunkModelTest::walkAndCompare(ChunkContainer& c, int node) {
  for (int child : model_.nodes[node].children) {
    ASSERT_TRUE(c.nextChunk());
    const Node& n = model_.nodes[child];
    ASSERT_EQ(c.chunkId(), fourCC(n.id));
    ASSERT_EQ(c.chunkLength(), model_.length(child));
    if (n.isContainer) {
      Ref<ChunkContainer> sub = c.openChunkContainer();
      walkAndCompare(*sub, child);
    } else {
      Ref<ChunkStream> s = c.openChunk();
      Bytes got(n.bytes.size());
      if (!got.empty())
        s->read(got.data(), static_cast<std::int32_t>(got.size()));
      ASSERT_EQ(got, n.bytes);
    }
  }
  ASSERT_FALSE(c.nextChunk());
}

void ChunkModelTest::advanceCursor(int hi, const std::string& what) {
  Handle& h = handles_[static_cast<std::size_t>(hi)];
  const Node& node = model_.nodes[h.node];
  const int next = h.current ? *h.current + 1 : h.resume;
  const bool got = h.container->nextChunk();
  if (next < static_cast<int>(node.children.size())) {
    ASSERT_TRUE(got) << what;
    h.current = next;
    const int child = node.children[static_cast<std::size_t>(next)];
    ASSERT_EQ(h.container->chunkId(), fourCC(model_.nodes[child].id)) << what;
    ASSERT_EQ(h.container->chunkLength(), model_.length(child)) << what;
  } else {
    ASSERT_FALSE(got) << what;
    h.current.reset();
    h.resume = static_cast<int>(node.children.size());
  }
}

void ChunkModelTest::openCurrent(int hi) {
  Handle& h = handles_[static_cast<std::size_t>(hi)];
  const int child =
      model_.nodes[h.node].children[static_cast<std::size_t>(*h.current)];
  Handle nh;
  nh.node = child;
  nh.parentHandle = hi;
  if (model_.nodes[child].isContainer) {
    Ref<ChunkContainer> c = h.container->openChunkContainer();
    nh.container = c.get();
    nh.isContainer = true;
    nh.stream = std::move(c);
  } else {
    nh.stream = h.container->openChunk();
  }
  handles_.push_back(std::move(nh));
}

void ChunkModelTest::cursorsAfterRemoval(int node, int j) {
  for (Handle& other : handles_) {
    if (other.dead || !other.container || other.node != node) continue;
    if (other.current) {
      if (*other.current == j) {
        other.current.reset();
        other.resume = j;
      } else if (*other.current > j) {
        --*other.current;
      }
    } else if (other.resume > j) {
      --other.resume;
    }
  }
}

void ChunkModelTest::damageHeader(int hi, std::string& what) {
  const int parent = handles_[static_cast<std::size_t>(hi)].node;
  ChunkContainer& container = *handles_[static_cast<std::size_t>(hi)].container;
  const int size = static_cast<int>(model_.nodes[parent].children.size());
  if (size == 0) return;
  const int j = rng_.below(size);
  const int c = model_.nodes[parent].children[static_cast<std::size_t>(j)];
  const std::int64_t off = model_.childOffset(parent, j);
  // Exactly the header, or a part of it that takes bytes of the length
  // field (which begins 4 bytes in).
  int first = 0;
  int count = 12;
  if (rng_.chance(60)) {
    const int end = 5 + rng_.below(8);
    first = rng_.below(end);
    count = end - first;
  }
  what += ": bytes " + std::to_string(first) + " to " +
          std::to_string(first + count) + " of chunk " + std::to_string(j);
  container.seek(off + first);
  container.removeBytes(count);
  // Every stream over the chunk lost it at once, whichever container it was
  // opened through.
  for (std::size_t i = 0; i < handles_.size(); ++i) {
    const Handle& h = handles_[i];
    if (h.held && h.node == c) {
      ASSERT_TRUE(h.stream->headerRemoved()) << what << ", handle " << i;
    }
  }

  // What is left of the header, and the payload after it.
  Bytes leftover = test::concat({test::ascii(model_.nodes[c].id),
                                 test::i64le(model_.nodes[c].diskLength)});
  leftover.erase(leftover.begin() + first, leftover.begin() + first + count);
  const Bytes payload = model_.payload(c);
  leftover.insert(leftover.end(), payload.begin(), payload.end());
  const bool canBeSpare =
      j == size - 1 &&
      leftover.size() + model_.nodes[parent].trailing.size() < 12;

  if (canBeSpare && rng_.chance(50)) {
    // Too few bytes for a header are left at the end: spare bytes.
    what += ", left as spare bytes";
    Bytes& trailing = model_.nodes[parent].trailing;
    trailing.insert(trailing.begin(), leftover.begin(), leftover.end());
    model_.markRemoved(c);
    model_.nodes[parent].children.pop_back();
    // A cursor whose walk had ended now stands behind those spare bytes,
    // where this model does not follow it: it is rewound before its next
    // use.
    for (Handle& h : handles_) {
      if (!h.dead && h.container && h.node == parent && !h.current &&
          h.resume > j) {
        h.cursorUnknown = true;
      }
    }
    cursorsAfterRemoval(parent, j);
  } else if (!model_.nodes[c].isContainer && rng_.chance(60)) {
    // A fresh header in front of the payload: a new chunk with no stream
    // open over it.
    Node fresh;
    fresh.id = kIds[rng_.below(6)];
    fresh.bytes = model_.nodes[c].bytes;
    fresh.diskLength = static_cast<std::int64_t>(fresh.bytes.size());
    what += ", given a new header";
    const Bytes header =
        test::concat({test::ascii(fresh.id), test::i64le(fresh.diskLength)});
    container.seek(off);
    container.insertBytes(count);
    container.write(header.data(), static_cast<std::int32_t>(header.size()));
    model_.markRemoved(c);
    const int n = model_.add(fresh);
    model_.nodes[parent].children[static_cast<std::size_t>(j)] = n;
    for (Handle& h : handles_) {
      if (h.dead || !h.container || h.node != parent) continue;
      if (h.current && *h.current == j) {
        h.current.reset();
        h.resume = j;  // the walk reports the new chunk next
      } else if (!h.current && h.resume == j + 1 && leftover.empty()) {
        // The cursor stood just after the chunk, and nothing of the chunk
        // was left: the new header went in at its resume point.
        h.resume = j;
      }
    }
  } else {
    // The rest of the chunk goes too.
    what += ", then the rest";
    container.seek(off);
    container.removeBytes(static_cast<std::int64_t>(leftover.size()));
    model_.markRemoved(c);
    std::vector<int>& children = model_.nodes[parent].children;
    children.erase(children.begin() + j);
    cursorsAfterRemoval(parent, j);
  }
}

void ChunkModelTest::resizeCurrentThenOpen(int hi, std::string& what) {
  Handle& h = handles_[static_cast<std::size_t>(hi)];
  // Walk on to a leaf with a payload (from the start once the walk ended).
  const auto suitable = [&] {
    if (!h.current) return false;
    const std::vector<int>& children = model_.nodes[h.node].children;
    const Node& c =
        model_.nodes[children[static_cast<std::size_t>(*h.current)]];
    return !c.isContainer && !c.bytes.empty();
  };
  const int size = static_cast<int>(model_.nodes[h.node].children.size());
  for (int tries = 0; tries <= size && !suitable(); ++tries) {
    if (!h.current && h.resume >= size) {
      h.container->rewind();
      h.resume = 0;
    }
    advanceCursor(hi, what);
    if (testing::Test::HasFatalFailure()) return;
  }
  if (!suitable()) return;
  const int j = *h.current;
  const int c = model_.nodes[h.node].children[static_cast<std::size_t>(j)];
  Bytes& bytes = model_.nodes[c].bytes;
  const int len = static_cast<int>(bytes.size());
  const int pos = rng_.below(len);
  const std::int64_t at = model_.childOffset(h.node, j) + 12 + pos;
  h.container->seek(at);
  if (rng_.chance(50)) {
    const Bytes data = rng_.bytes(1 + rng_.below(20));
    what += ": insert " + std::to_string(data.size()) + " at " +
            std::to_string(pos);
    h.container->insertBytes(static_cast<std::int64_t>(data.size()));
    h.container->write(data.data(), static_cast<std::int32_t>(data.size()));
    bytes.insert(bytes.begin() + pos, data.begin(), data.end());
  } else {
    const int n = 1 + rng_.below(len - pos);
    what += ": remove " + std::to_string(n) + " at " + std::to_string(pos);
    h.container->removeBytes(n);
    bytes.erase(bytes.begin() + pos, bytes.begin() + pos + n);
  }
  ASSERT_EQ(h.container->chunkLength(), static_cast<std::int64_t>(bytes.size()))
      << what;
  openCurrent(hi);
}

void ChunkModelTest::run(std::uint32_t seed, int steps) {
  rng_ = Rng(seed);
  model_ = Model();
  handles_.clear();
  Node root;
  root.isContainer = true;
  model_.add(root);
  const int top = 1 + rng_.below(4);
  for (int i = 0; i < top; ++i) {
    const int c = model_.randomTree(rng_, 1);
    model_.nodes[0].children.push_back(c);
  }
  if (rng_.chance(30))
    model_.nodes[0].trailing = rng_.bytes(1 + rng_.below(11));
  model_.nodes[0].diskLength = model_.length(0);

  Stream* underlying = nullptr;
  std::filesystem::path path;
  if (GetParam() == Backing::Memory) {
    memory_ = MemoryStream::create(model_.file());
    underlying = memory_.get();
  } else {
    path = dir_.writeFile("model_" + std::to_string(seed) + ".kivLang",
                          model_.file());
    const std::u16string wide = test::widePath(path);
    const sys::Handle h = openFileHandle(
        wide.c_str(), sys::kGenericRead | sys::kGenericWrite, 0, nullptr,
        sys::kOpenExisting, sys::kFileAttributeNormal, sys::kInvalidHandle);
    ASSERT_NE(h, sys::kInvalidHandle);
    file_ = FileStream::create(h);
    underlying = file_.get();
  }
  {
    Ref<RootContainer> r = RootContainer::open(*underlying);
    Handle h;
    h.container = r.get();
    h.isContainer = true;
    h.stream = std::move(r);
    h.node = 0;
    handles_.push_back(std::move(h));
  }

  for (int step = 0; step < steps; ++step) {
    // Candidates: live handles whose chunk is still in the file.
    std::vector<int> live, containers, leaves;
    for (std::size_t i = 0; i < handles_.size(); ++i) {
      const Handle& h = handles_[i];
      if (!h.held || model_.nodes[h.node].removed) continue;
      live.push_back(static_cast<int>(i));
      (h.container ? containers : leaves).push_back(static_cast<int>(i));
    }
    const int op = rng_.below(112);
    std::string what =
        "seed " + std::to_string(seed) + " step " + std::to_string(step) + ": ";
    const auto pick = [this](const std::vector<int>& from) {
      return from[static_cast<std::size_t>(
          rng_.below(static_cast<int>(from.size())))];
    };

    const auto rewindIfUnknown = [](Handle& h) {
      if (!h.cursorUnknown) return;
      h.container->rewind();
      h.current.reset();
      h.resume = 0;
      h.cursorUnknown = false;
    };

    if (op < 18) {  // open the current chunk of a container
      const int hi = pick(containers);
      Handle& h = handles_[static_cast<std::size_t>(hi)];
      rewindIfUnknown(h);
      if (!h.current) {
        // Walk one step instead.
        what += "nextChunk on handle " + std::to_string(hi);
        advanceCursor(hi, what);
      } else {
        // Sometimes two views of the chunk at once.
        const int views = rng_.chance(25) ? 2 : 1;
        for (int v = 0; v < views; ++v) {
          openCurrent(hi);
          what += "open node " + std::to_string(handles_.back().node) +
                  " from handle " + std::to_string(hi) + "; ";
        }
      }
    } else if (op < 30) {  // nextChunk, sometimes after a rewind
      const int hi = pick(containers);
      Handle& h = handles_[static_cast<std::size_t>(hi)];
      rewindIfUnknown(h);
      if (rng_.chance(20)) {
        h.container->rewind();
        h.current.reset();
        h.resume = 0;
      }
      what += "nextChunk on handle " + std::to_string(hi);
      advanceCursor(hi, what);
    } else if (op < 60 && !leaves.empty()) {  // change a leaf's payload
      const int hi = pick(leaves);
      Handle& h = handles_[static_cast<std::size_t>(hi)];
      Bytes& bytes = model_.nodes[h.node].bytes;
      const int len = static_cast<int>(bytes.size());
      const int pos = rng_.below(len + 1);
      const int kind = rng_.below(3);
      if (kind == 0) {
        const int n = rng_.chance(2) ? 70000 : rng_.below(40);
        const Bytes data = rng_.bytes(n);
        what += "write " + std::to_string(n) + " at " + std::to_string(pos);
        h.stream->seek(pos);
        h.stream->write(data.data(), n);
        ASSERT_EQ(h.stream->tell(), pos + n) << what;
        if (pos + n > len) bytes.resize(static_cast<std::size_t>(pos + n));
        std::copy(data.begin(), data.end(), bytes.begin() + pos);
      } else if (kind == 1) {
        const int n = rng_.below(30);
        what += "insert " + std::to_string(n) + " at " + std::to_string(pos);
        h.stream->seek(pos);
        h.stream->insertBytes(n);
        ASSERT_EQ(h.stream->tell(), pos) << what;
        Bytes gap(static_cast<std::size_t>(n));
        if (n > 0)
          h.stream->read(gap.data(), n);  // unspecified content: adopt it
        bytes.insert(bytes.begin() + pos, gap.begin(), gap.end());
      } else {
        const int n = rng_.below(len - pos + 1);
        what += "remove " + std::to_string(n) + " at " + std::to_string(pos);
        h.stream->seek(pos);
        h.stream->removeBytes(n);
        bytes.erase(bytes.begin() + pos, bytes.begin() + pos + n);
      }
    } else if (op < 69) {  // remove a whole chunk through its container
      const int hi = pick(containers);
      Handle& h = handles_[static_cast<std::size_t>(hi)];
      std::vector<int>& children = model_.nodes[h.node].children;
      if (children.empty()) continue;
      const int j = rng_.below(static_cast<int>(children.size()));
      const std::int64_t offset = model_.childOffset(h.node, j);
      const int removedNode = children[static_cast<std::size_t>(j)];
      const std::int64_t count = 12 + model_.length(removedNode);
      what += "remove chunk " + std::to_string(j) + " of handle " +
              std::to_string(hi);
      h.container->seek(offset);
      h.container->removeBytes(count);
      model_.markRemoved(removedNode);
      children.erase(children.begin() + j);
      cursorsAfterRemoval(h.node, j);
    } else if (op < 75) {  // a new chunk before the first one
      const int hi = pick(containers);
      Handle& h = handles_[static_cast<std::size_t>(hi)];
      Node node;
      node.id = kIds[rng_.below(6)];
      node.bytes = rng_.bytes(rng_.below(10));
      node.diskLength = static_cast<std::int64_t>(node.bytes.size());
      const Bytes encoded = test::encode(test::chunk(node.id, node.bytes));
      what += "insert a chunk at the front of handle " + std::to_string(hi);
      h.container->seek(0);
      h.container->insertBytes(static_cast<std::int64_t>(encoded.size()));
      h.container->write(encoded.data(),
                         static_cast<std::int32_t>(encoded.size()));
      const int n = model_.add(node);
      std::vector<int>& children = model_.nodes[h.node].children;
      children.insert(children.begin(), n);
      for (Handle& other : handles_) {
        if (other.dead || !other.container || other.node != h.node) continue;
        if (other.current) {
          ++*other.current;
        } else if (other.resume > 0) {
          ++other.resume;
        }
        // A cursor before the first chunk stays there: a view of this very
        // container put the chunk at its resume point, so it reports it next.
      }
    } else if (op < 85) {  // append a chunk (plain or nested)
      const int hi = pick(containers);
      Node node;
      node.id = kIds[rng_.below(6)];
      node.isContainer = rng_.chance(40);
      what += "append to handle " + std::to_string(hi);
      Handle nh;
      nh.parentHandle = hi;
      const FourCC id = fourCC(node.id);
      if (node.isContainer) {
        Ref<ChunkContainer> c = handles_[static_cast<std::size_t>(hi)]
                                    .container->appendChunkContainer(id);
        nh.container = c.get();
        nh.isContainer = true;
        nh.stream = std::move(c);
      } else {
        nh.stream =
            handles_[static_cast<std::size_t>(hi)].container->appendChunk(id);
      }
      const int n = model_.add(node);
      Handle& h = handles_[static_cast<std::size_t>(hi)];
      // After the last chunk, before the spare bytes.
      model_.nodes[h.node].children.push_back(n);
      h.current = static_cast<int>(model_.nodes[h.node].children.size()) - 1;
      h.cursorUnknown = false;
      nh.node = n;
      handles_.push_back(std::move(nh));
    } else if (op < 91) {  // a container writes past its end
      const int hi = pick(containers);
      Handle& h = handles_[static_cast<std::size_t>(hi)];
      Node& target = model_.nodes[h.node];
      const int room = 11 - static_cast<int>(target.trailing.size());
      if (room > 0 && rng_.chance(35)) {
        // A few spare bytes after the last chunk (fewer than a header).
        const Bytes spare = rng_.bytes(1 + rng_.below(room));
        what += "write " + std::to_string(spare.size()) +
                " spare bytes after the end of handle " + std::to_string(hi);
        h.container->seek(model_.length(h.node));
        h.container->write(spare.data(),
                           static_cast<std::int32_t>(spare.size()));
        target.trailing.insert(target.trailing.end(), spare.begin(),
                               spare.end());
      } else {
        // A whole chunk, written over the spare bytes and on past the end.
        Node node;
        node.id = kIds[rng_.below(6)];
        node.bytes = rng_.bytes(rng_.below(10));
        node.diskLength = static_cast<std::int64_t>(node.bytes.size());
        const Bytes encoded = test::encode(test::chunk(node.id, node.bytes));
        what +=
            "write a chunk after the last one of handle " + std::to_string(hi);
        h.container->seek(model_.childrenEnd(h.node));
        h.container->write(encoded.data(),
                           static_cast<std::int32_t>(encoded.size()));
        const int n = model_.add(node);
        model_.nodes[h.node].trailing.clear();
        model_.nodes[h.node].children.push_back(n);
      }
    } else if (op < 97) {  // cut out a header, in whole or in part
      const int hi = pick(containers);
      what += "cut a header in handle " + std::to_string(hi);
      damageHeader(hi, what);
    } else if (op <
               103) {  // the container resizes its current chunk, then opens it
      const int hi = pick(containers);
      rewindIfUnknown(handles_[static_cast<std::size_t>(hi)]);
      what += "resize the current chunk of handle " + std::to_string(hi);
      resizeCurrentThenOpen(hi, what);
    } else {  // release a handle the test holds
      std::vector<int> held;
      for (std::size_t i = 1; i < handles_.size(); ++i) {
        if (handles_[i].held) held.push_back(static_cast<int>(i));
      }
      if (held.empty()) continue;
      const int hi = pick(held);
      what += "release handle " + std::to_string(hi);
      Handle& h = handles_[static_cast<std::size_t>(hi)];
      h.held = false;
      h.container = nullptr;
      h.stream.reset();
      collectDead();
    }
    if (HasFatalFailure()) return;
    check(what);
    if (HasFatalFailure()) return;
  }

  // Release everything: every changed length reaches the disk.
  for (std::size_t i = handles_.size(); i-- > 0;) {
    handles_[i].held = false;
    handles_[i].container = nullptr;
    handles_[i].stream.reset();
  }
  collectDead();
  check("after release");
  if (HasFatalFailure()) return;

  if (memory_) {
    Ref<MemoryStream> again = MemoryStream::create(memory_->bytes());
    memory_.reset();
    Ref<RootContainer> r = RootContainer::open(*again);
    walkAndCompare(*r, 0);
  } else {
    file_.reset();  // the last reference: the file is closed
    Ref<RootContainer> r = openContainerFile(test::widePath(path).c_str());
    walkAndCompare(*r, 0);
  }
}

TEST_P(ChunkModelTest, RandomSequencesMatchThePlainModel) {
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    run(seed, 150);
    if (HasFatalFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Backings, ChunkModelTest,
                         testing::Values(Backing::Memory, Backing::File),
                         [](const testing::TestParamInfo<Backing>& info) {
                           return info.param == Backing::Memory ? "Memory"
                                                                : "File";
                         });

}  // namespace
}  // namespace kiv
