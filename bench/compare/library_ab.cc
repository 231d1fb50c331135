// SPDX-License-Identifier: MIT
// kiv_library_ab LIB_A LIB_B DIR [misses | load | FILE]
//
// Two builds of the shared library side by side in one process: each file
// is loaded with dlopen (RTLD_LOCAL, so each keeps its own symbols), makes
// a manager over DIR's one language (as `kiv_load_once make DIR` writes
// it) and looks up the same 100,000 shuffled ids (those of the file, or
// with "misses" ids of the same shape that it lacks). Given the path of
// DIR's language file instead (any file whose name starts with
// "kivbench_"), it looks up every id that file holds, shuffled; with
// "load" it pairs the loads of DIR's language (setCurrentLang, again and
// again on one manager) instead of lookups. The two are timed in
// alternating rounds (passes.h) and the paired ratio A/B is printed: how a
// change of the library moves its lookups or loads, free of the machine's
// drift between two runs.
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "compare_inputs.h"
#include "kiv_lang.h"
#include "passes.h"
#include "resfile/lang_file_reader.h"

namespace kiv::bench {
namespace {

// The exports a lookup needs, from one library file.
class Library {
 public:
  explicit Library(const char* path)
      : handle_(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
    if (handle_ == nullptr) return;
    create_ = reinterpret_cast<decltype(create_)>(
        dlsym(handle_, "kivLangMan_create"));
    destroy_ = reinterpret_cast<decltype(destroy_)>(
        dlsym(handle_, "kivLangMan_destroy"));
    select_ = reinterpret_cast<decltype(select_)>(
        dlsym(handle_, "kivLangMan_setCurrentLang"));
    get_ = reinterpret_cast<decltype(get_)>(
        dlsym(handle_, "kivLangMan_getLocalString"));
  }
  ~Library() {
    if (handle_ != nullptr) dlclose(handle_);
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  bool ok() const {
    return create_ != nullptr && destroy_ != nullptr && select_ != nullptr &&
           get_ != nullptr;
  }

  decltype(&kivLangMan_create) create_ = nullptr;
  decltype(&kivLangMan_destroy) destroy_ = nullptr;
  decltype(&kivLangMan_setCurrentLang) select_ = nullptr;
  decltype(&kivLangMan_getLocalString) get_ = nullptr;

 private:
  void* handle_;
};

// A manager of one library over the directory, destroyed with the last
// copy of its pass.
struct Session {
  Session(std::shared_ptr<Library> l, const std::u16string& dir)
      : lib(std::move(l)),
        handle(lib->create_(dir.c_str(), CompareInputs::kPrefix, nullptr)) {}
  ~Session() { lib->destroy_(handle); }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  std::shared_ptr<Library> lib;
  kivLangManHandle handle;
};

// A manager of the library at `path` over DIR, or null with *why set.
std::shared_ptr<Session> openSession(const char* path,
                                     const std::u16string& dir,
                                     std::string* why) {
  auto lib = std::make_shared<Library>(path);
  if (!lib->ok()) {
    *why = std::string("cannot load the library ") + path;
    return nullptr;
  }
  auto session = std::make_shared<Session>(lib, dir);
  if (session->handle == nullptr) {
    *why = "the directory holds no language";
    return nullptr;
  }
  return session;
}

// setCurrentLang of DIR's one language again and again: the load.
MakePass loads(const char* path, const std::u16string& dir) {
  return [path, &dir](std::string* why) -> Pass {
    std::shared_ptr<Session> session = openSession(path, dir, why);
    if (session == nullptr) return {};
    return [session](std::int64_t ops) {
      for (std::int64_t k = 0; k < ops; ++k) {
        if (session->lib->select_(session->handle, 0) != 1) {
          throw PassFailure("setCurrentLang failed");
        }
      }
      return ops;
    };
  };
}

MakePass lookups(const char* path, const std::u16string& dir,
                 const std::vector<std::u16string>& keys) {
  return [path, &dir, &keys](std::string* why) -> Pass {
    std::shared_ptr<Session> session = openSession(path, dir, why);
    if (session == nullptr) return {};
    if (session->lib->select_(session->handle, 0) != 1) {
      *why = "the language did not load";
      return {};
    }
    return cyclePass(keys.size(), [session, &keys](std::size_t i) {
      const kivChar* s =
          session->lib->get_(session->handle, keys[i].c_str(), nullptr);
      benchmark::DoNotOptimize(s);
      return s != nullptr;
    });
  };
}

// Prints the paired ratio of `what`; answers the exit status.
int report(const char* what, const MakePass& a, const MakePass& b) {
  const PairedRatio r = measurePair(a, b);
  if (!r.measured) {
    std::fprintf(stderr, "not measured: %s\n", r.problem.c_str());
    return 1;
  }
  std::printf("%s, A/B paired ratio: %.3f (quartiles %.3f-%.3f, %d rounds)\n",
              what, r.ratio, r.low, r.high, r.rounds);
  return 0;
}

}  // namespace
}  // namespace kiv::bench

int main(int argc, char** argv) {
  using namespace kiv::bench;
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: %s LIB_A LIB_B DIR [misses | load | FILE]\n",
                 argv[0]);
    return 2;
  }
  const bool misses = argc == 5 && std::strcmp(argv[4], "misses") == 0;
  const std::u16string dir = std::filesystem::path(argv[3]).u16string();
  if (argc == 5 && std::strcmp(argv[4], "load") == 0) {
    return report("loads", loads(argv[1], dir), loads(argv[2], dir));
  }
  std::vector<std::u16string> keys;
  if (argc == 5 && !misses) {
    const std::u16string file = std::filesystem::path(argv[4]).u16string();
    const kiv::LangFileContent content = kiv::readLangFileContent(file.c_str());
    for (const kiv::StringRecord& r : content.tables.back().records) {
      if (!r.id.isAbsent()) keys.emplace_back(r.id.text());
    }
    std::shuffle(keys.begin(), keys.end(), std::mt19937(7));
  } else {
    std::vector<int> order(CompareInputs::kRecords);
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    keys.reserve(order.size());
    for (int i : order) keys.push_back(misses ? benchMissingId(i) : benchId(i));
  }
  return report(misses ? "misses" : "hits", lookups(argv[1], dir, keys),
                lookups(argv[2], dir, keys));
}
