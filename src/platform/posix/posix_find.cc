// SPDX-License-Identifier: MIT
// The POSIX stand-in for the Win32 directory listing.
//
// findFirstFile* lists the pattern's directory part (everything up to the
// last "\" or "/"; none means the current directory) with readdir, keeps the
// names that match the name part (see name_pattern.h), sorts them into the
// listing order and hands them out one by one. Sorting makes the listing,
// and with it every catalog built from it, the same on every machine.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/name_pattern.h"
#include "platform/platform.h"
#include "platform/posix/posix_calls.h"
#include "platform/posix/posix_support.h"
#include "platform/utf_convert.h"

namespace kiv::sys {
namespace {

constexpr std::uint32_t kFindMagic = 0x46494E44;  // "FIND"

// A listed item: its name, a part of the listing's one block of names.
struct ListedItem {
  std::size_t offset;
  std::size_t length;
  bool isDirectory;
};

// The matching entries of a directory: their names one after the other in
// one block (no allocation per name), the items in listing order.
struct Listing {
  WString names;
  std::vector<ListedItem> items;

  std::u16string_view nameOf(const ListedItem& item) const {
    // Every item lies inside the block: no bounds check (the sort asks
    // this twice per comparison).
    return std::u16string_view(names.data() + item.offset, item.length);
  }
};

struct FindObject {
  std::uint32_t magic = kFindMagic;
  Listing listing;
  std::size_t next = 0;
};

FindObject* findFrom(Handle h) {
  if (h == kInvalidHandle || h == 0) return nullptr;
  auto* object = reinterpret_cast<FindObject*>(h);
  return object->magic == kFindMagic ? object : nullptr;
}

// Closes a DIR* on every path out of the collection.
class DirCloser {
 public:
  explicit DirCloser(DIR* dir) : dir_(dir) {}
  ~DirCloser() { posix::calls().closedir(dir_); }
  DirCloser(const DirCloser&) = delete;
  DirCloser& operator=(const DirCloser&) = delete;

 private:
  DIR* dir_;
};

// Every entry of the pattern's directory whose name matches, sorted.
// Answers false (last error set) when the directory cannot be listed.
bool collect(std::u16string_view pattern, Listing& listing) {
  const std::size_t separator = pattern.find_last_of(u"\\/");
  std::u16string_view namePattern = pattern;
  std::string directory = ".";
  if (separator != std::u16string_view::npos) {
    namePattern = pattern.substr(separator + 1);
    // Keep the separator: "/" alone is the root, "dir/" is as good as "dir".
    if (!posix::systemPath(WString(pattern.substr(0, separator + 1)).c_str(),
                           directory)) {
      return false;
    }
  }
  // A name part that no system name converts to can match nothing; it is
  // refused like such a path.
  std::string unused;
  if (!fileNameFromUtf16(namePattern, unused)) {
    setLastError(kErrorInvalidName);
    return false;
  }
  DIR* dir;
  do {
    dir = posix::calls().opendir(directory.c_str());
  } while (dir == nullptr && errno == EINTR);  // a signal during the open
  if (dir == nullptr) {
    // A missing directory is "path not found" on Win32.
    const int err = errno;
    if (err == ENOENT || err == ENOTDIR) {
      setLastError(kErrorPathNotFound);
    } else {
      posix::setLastErrorFromErrno(err);
    }
    return false;
  }
  DirCloser closer(dir);
  const int dirFd = posix::calls().dirfd(dir);
  std::size_t shared = 0;
  for (;;) {
    errno = 0;
    const dirent* entry = posix::calls().readdir(dir);
    if (entry == nullptr) {
      // The end, or an error: a listing cut short must not pass for a
      // directory with fewer files, so an error fails the whole listing.
      if (errno == 0) break;
      posix::setLastErrorFromErrno(errno);
      return false;
    }
    const char* raw = entry->d_name;
    if (std::strcmp(raw, ".") == 0 || std::strcmp(raw, "..") == 0) continue;
    // The name goes straight into the block and leaves it again when it
    // does not match.
    const std::size_t offset = listing.names.size();
    appendFileNameAsUtf16(listing.names, raw);
    const std::size_t length = listing.names.size() - offset;
    if (!matchesNamePattern(
            namePattern, std::u16string_view(listing.names).substr(offset))) {
      listing.names.resize(offset);
      continue;
    }
    // The entry's type, where the listing tells it, decides without a
    // system call; a symbolic link (or a type the listing leaves open) is
    // asked with stat, which follows links: a link to a directory is a
    // directory, a dangling link is listed as a plain file.
    bool isDirectory;
#ifdef DT_DIR
    if (entry->d_type == DT_DIR) {
      isDirectory = true;
    } else if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) {
      isDirectory = false;
    } else
#endif
    {
      struct stat st;
      isDirectory = posix::calls().fstatat(dirFd, raw, &st, 0) == 0 &&
                    S_ISDIR(st.st_mode);
    }
    listing.items.push_back(ListedItem{offset, length, isDirectory});
    // The units that every name so far starts with (a catalog's names share
    // their prefix): the sort's comparisons start after them.
    const std::u16string_view name = listing.nameOf(listing.items.back());
    if (listing.items.size() == 1) {
      shared = name.size();
    } else {
      const std::u16string_view first = listing.nameOf(listing.items.front());
      std::size_t same = 0;
      while (same < shared && same < name.size() && first[same] == name[same]) {
        ++same;
      }
      shared = same;
    }
  }
  // Equal units fold alike, and names that share their first units order as
  // the rest of them do (see compareListingOrder).
  std::sort(listing.items.begin(), listing.items.end(),
            [&listing, shared](const ListedItem& a, const ListedItem& b) {
              return compareListingOrder(listing.nameOf(a).substr(shared),
                                         listing.nameOf(b).substr(shared)) < 0;
            });
  return true;
}

std::uint32_t attributesOf(const ListedItem& item) {
  return item.isDirectory ? kFileAttributeDirectory : kFileAttributeNormal;
}

// Fills `out` with the next item whose name fits the record; names that do
// not fit (with their terminator) are skipped, as no caller could use them.
bool nextW(FindObject& f, FindDataW* out) {
  while (f.next < f.listing.items.size()) {
    const ListedItem& item = f.listing.items[f.next++];
    const std::u16string_view name = f.listing.nameOf(item);
    if (name.size() >= kMaxPath) continue;
    out->attributes = attributesOf(item);
    std::copy(name.begin(), name.end(), out->fileName);
    out->fileName[name.size()] = 0;
    return true;
  }
  return false;
}

bool nextA(FindObject& f, FindDataA* out) {
  while (f.next < f.listing.items.size()) {
    const ListedItem& item = f.listing.items[f.next++];
    // A listed name always converts back to its own bytes.
    std::string name;
    if (!fileNameFromUtf16(f.listing.nameOf(item), name) ||
        name.size() >= kMaxPath)
      continue;
    out->attributes = attributesOf(item);
    std::memcpy(out->fileName, name.c_str(), name.size() + 1);
    return true;
  }
  return false;
}

template <typename Data, typename Next>
Handle findFirst(std::u16string_view pattern, Data* item, Next next) {
  if (item == nullptr) {
    setLastError(kErrorInvalidParameter);
    return kInvalidHandle;
  }
  auto* object = new (std::nothrow) FindObject;
  if (object == nullptr) {
    setLastError(kErrorNotEnoughMemory);
    return kInvalidHandle;
  }
  bool listed;
  try {
    listed = collect(pattern, object->listing);
  } catch (const std::bad_alloc&) {
    setLastError(kErrorNotEnoughMemory);
    listed = false;
  }
  if (!listed) {
    delete object;
    return kInvalidHandle;
  }
  if (!next(*object, item)) {
    delete object;
    setLastError(kErrorFileNotFound);
    return kInvalidHandle;
  }
  setLastError(0);
  return reinterpret_cast<Handle>(object);
}

template <typename Data, typename Next>
bool findNext(Handle h, Data* item, Next next) {
  FindObject* f = findFrom(h);
  if (f == nullptr || item == nullptr) {
    setLastError(f == nullptr ? kErrorInvalidHandle : kErrorInvalidParameter);
    return false;
  }
  const bool found = next(*f, item);
  setLastError(found ? 0 : kErrorNoMoreFiles);
  return found;
}

}  // namespace

Handle findFirstFileW(const WChar* pattern, FindDataW* item) {
  if (pattern == nullptr) {
    setLastError(kErrorInvalidParameter);
    return kInvalidHandle;
  }
  return findFirst(std::u16string_view(pattern), item, nextW);
}

Handle findFirstFileA(const char* pattern, FindDataA* item) {
  if (pattern == nullptr) {
    setLastError(kErrorInvalidParameter);
    return kInvalidHandle;
  }
  // The "ANSI" code page is UTF-8 here; the pattern's bytes match listed
  // names byte for byte.
  return findFirst(fileNameToUtf16(pattern), item, nextA);
}

bool findNextFileW(Handle h, FindDataW* item) {
  return findNext(h, item, nextW);
}

bool findNextFileA(Handle h, FindDataA* item) {
  return findNext(h, item, nextA);
}

bool findClose(Handle h) {
  FindObject* f = findFrom(h);
  if (f == nullptr) {
    setLastError(kErrorInvalidHandle);
    return false;
  }
  f->magic = 0;
  delete f;
  setLastError(0);
  return true;
}

}  // namespace kiv::sys
