// SPDX-License-Identifier: MIT
#include "platform/dir_listing.h"

#include <new>
#include <string>

#include "platform/code_page.h"
#include "platform/platform.h"

namespace kiv {
namespace {

// Owns a listing handle; closes it when the listing ends by any path.
class FindHandle {
 public:
  explicit FindHandle(sys::Handle h) : handle_(h) {}
  ~FindHandle() {
    if (handle_ != sys::kInvalidHandle) sys::findClose(handle_);
  }
  FindHandle(const FindHandle&) = delete;
  FindHandle& operator=(const FindHandle&) = delete;

  bool valid() const { return handle_ != sys::kInvalidHandle; }
  sys::Handle get() const { return handle_; }

 private:
  sys::Handle handle_;
};

bool isDirectory(std::uint32_t attributes) {
  return (attributes & sys::kFileAttributeDirectory) != 0;
}

// A listing that stopped because the system ran out of memory must not pass
// for a directory with fewer (or no) matching files: the caller would go on
// with a wrong answer, such as a worse companion file.
void raiseIfOutOfMemory() {
  const std::uint32_t error = sys::getLastError();
  if (error == sys::kErrorNotEnoughMemory || error == sys::kErrorOutOfMemory) {
    throw std::bad_alloc();
  }
}

// A listing whose next step failed: the end of the items, or an error that
// cut it short.
void raiseIfCutShort() {
  raiseIfOutOfMemory();
  if (sys::getLastError() != sys::kErrorNoMoreFiles) throw ListingFailed();
}

// A listing that did not start: nothing to list is an answer (no such
// directory, nothing matches, a name that names no file); any other error
// (an I/O error, a directory that may not be read) must not pass for an
// empty directory.
void raiseUnlessNothingThere() {
  raiseIfOutOfMemory();
  switch (sys::getLastError()) {
    case sys::kErrorFileNotFound:
    case sys::kErrorPathNotFound:
    case sys::kErrorNoMoreFiles:
    case sys::kErrorInvalidName:
    case sys::kErrorBadPathName:
    case sys::kErrorFileNameTooLong:
    case sys::kErrorDirectoryName:
      return;
    default:
      throw ListingFailed();
  }
}

void listWide(const WChar* pattern, const ListingVisitor& visit) {
  sys::FindDataW item{};
  FindHandle listing(sys::findFirstFileW(pattern, &item));
  if (!listing.valid()) return raiseUnlessNothingThere();
  do {
    visit(item.fileName, isDirectory(item.attributes));
  } while (sys::findNextFileW(listing.get(), &item));
  raiseIfCutShort();
}

void listAnsi(const WChar* pattern, const ListingVisitor& visit) {
  const std::string ansiPattern = wideToAnsi(pattern);
  sys::FindDataA item{};
  FindHandle listing(sys::findFirstFileA(ansiPattern.c_str(), &item));
  if (!listing.valid()) return raiseUnlessNothingThere();
  do {
    const WString name = ansiToWide(item.fileName);
    visit(name.c_str(), isDirectory(item.attributes));
  } while (sys::findNextFileA(listing.get(), &item));
  raiseIfCutShort();
}

}  // namespace

void listDirectory(const WChar* pattern, const ListingVisitor& visit) {
  listDirectory(pattern, isWindowsNT(), visit);
}

void listDirectory(const WChar* pattern, bool wide,
                   const ListingVisitor& visit) {
  if (wide) {
    listWide(pattern, visit);
  } else {
    listAnsi(pattern, visit);
  }
}

}  // namespace kiv
