// SPDX-License-Identifier: MIT
#include "icu_bundle.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace kiv::bench {
namespace {

// ICU's invariant characters, the only ones a key may hold.
bool isInvariant(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
      (c >= '0' && c <= '9')) {
    return true;
  }
  return c != 0 && std::strchr(" \"%&'()*+,-./:;<=>?_", c) != nullptr;
}

// A quoted string of the bundle's source format; control characters as
// \uXXXX escapes.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
      out += escape;
      continue;
    }
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

}  // namespace

bool isIcuKey(const std::string& id) {
  for (char c : id) {
    if (!isInvariant(c)) return false;
  }
  return !id.empty();
}

std::string buildIcuBundle(const std::filesystem::path& dir,
                           const std::vector<PoMessage>& messages) {
  std::filesystem::create_directories(dir);
  const std::filesystem::path source = dir / "de.txt";
  {
    std::ofstream out(source, std::ios::binary);
    // genrb inserts each key into a sorted list searched from its front:
    // keys in descending order go in at once, any other order is quadratic
    // (minutes for 100,000 keys).
    std::vector<const PoMessage*> order;
    order.reserve(messages.size());
    for (const PoMessage& m : messages) order.push_back(&m);
    std::sort(
        order.begin(), order.end(),
        [](const PoMessage* a, const PoMessage* b) { return a->id > b->id; });
    out << "de:table(nofallback) {\n";
    for (const PoMessage* p : order) {
      const PoMessage& m = *p;
      if (!isIcuKey(m.id)) return "an id is no ICU key: " + m.id;
      out << "  " << quoted(m.id) << " { " << quoted(m.text) << " }\n";
    }
    out << "}\n";
    if (!out) return "cannot write " + source.string();
  }
  if (!runCommand("genrb -q -e UTF-8 -d " + shellQuote(dir.string()) + " " +
                  shellQuote(source.string()))) {
    return "genrb failed on " + source.string();
  }
  return {};
}

IcuBundle::IcuBundle(const std::filesystem::path& dir) {
  UErrorCode status = U_ZERO_ERROR;
  // The path names the directory; the bundle is its de.res.
  const std::string path = dir.string() + "/";
  UResourceBundle* b = ures_open(path.c_str(), "de", &status);
  if (U_SUCCESS(status)) {
    bundle_ = b;
  } else {
    ures_close(b);
  }
}

IcuBundle::~IcuBundle() { ures_close(bundle_); }

}  // namespace kiv::bench
