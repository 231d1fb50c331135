// SPDX-License-Identifier: MIT
#include "stream/file_stream.h"

#include <cstdint>
#include <new>
#include <vector>

#include "platform/code_page.h"
#include "platform/failure.h"

namespace kiv {
namespace {

constexpr std::uint32_t kInvalidLow = 0xFFFFFFFFu;

// A position or size from its two 32-bit halves.
std::int64_t joinHalves(std::uint32_t high, std::uint32_t low) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(high) << 32 |
                                   low);
}

}  // namespace

Ref<FileStream> FileStream::create(sys::Handle handle) {
  // The stream owns the handle from here on, also when it cannot be made:
  // a failed allocation must not leave the file open.
  FileStream* stream = new (std::nothrow) FileStream(handle);
  if (stream == nullptr) {
    if (handle != sys::kInvalidHandle) sys::closeHandle(handle);
    throw std::bad_alloc();
  }
  return Ref<FileStream>::adopt(stream);
}

FileStream::~FileStream() {
  if (handle_ != sys::kInvalidHandle) sys::closeHandle(handle_);
}

void FileStream::close() {
  const sys::Handle handle = handle_;
  handle_ = sys::kInvalidHandle;
  if (handle != sys::kInvalidHandle && !sys::closeHandle(handle)) {
    raiseError(CloseFailed);
  }
}

void FileStream::raiseError(std::int32_t /*code*/) { raiseFailure(); }

std::int64_t FileStream::tell() {
  std::int32_t high = 0;
  const std::uint32_t low =
      sys::setFilePointer(handle_, 0, &high, sys::kFileCurrent);
  // 0xFFFFFFFF is also a valid low half; only the last error tells.
  if (low == kInvalidLow && sys::getLastError() != 0) raiseError(TellFailed);
  return joinHalves(static_cast<std::uint32_t>(high), low);
}

std::int64_t FileStream::size() {
  std::uint32_t high = 0;
  const std::uint32_t low = sys::getFileSize(handle_, &high);
  if (low == kInvalidLow && sys::getLastError() != 0) raiseError(SizeFailed);
  return joinHalves(high, low);
}

void FileStream::seek(std::int64_t position) {
  const auto bits = static_cast<std::uint64_t>(position);
  auto high = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 32));
  const auto low = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
  if (sys::setFilePointer(handle_, low, &high, sys::kFileBegin) ==
          kInvalidLow &&
      sys::getLastError() != 0) {
    raiseError(SeekFailed);
  }
}

// A system call may move fewer bytes than asked and still succeed (a
// signal, a network file); the rest is asked for again until all of it has
// moved. A call that moves nothing ends the loop: for a read that is the end
// of the file, for a write a device that takes no more.
void FileStream::write(const void* buffer, std::int32_t count) {
  if (count < 0) raiseError(WriteFailed);
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  auto left = static_cast<std::uint32_t>(count);
  while (left > 0) {
    std::uint32_t done = 0;
    if (!sys::writeFile(handle_, bytes, left, &done) || done == 0 ||
        done > left) {
      raiseError(WriteFailed);
    }
    bytes += done;
    left -= done;
  }
}

void FileStream::read(void* buffer, std::int32_t count) {
  if (count < 0) raiseError(ReadFailed);
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  auto left = static_cast<std::uint32_t>(count);
  while (left > 0) {
    std::uint32_t done = 0;
    if (!sys::readFile(handle_, bytes, left, &done) || done == 0 ||
        done > left) {
      raiseError(ReadFailed);
    }
    bytes += done;
    left -= done;
  }
}

void FileStream::setEnd(std::int64_t newSize, ErrorCode code) {
  const std::int64_t pos = tell();
  seek(newSize);
  const bool ok = sys::setEndOfFile(handle_);
  seek(pos);
  if (!ok) raiseError(code);
}

void FileStream::truncate(std::int64_t newSize) {
  setEnd(newSize, TruncateFailed);
}

void FileStream::extend(std::int64_t newSize) { setEnd(newSize, ExtendFailed); }

sys::Handle openFileHandle(const WChar* path, std::uint32_t access,
                           std::uint32_t share, void* security,
                           std::uint32_t disposition, std::uint32_t flags,
                           sys::Handle templateFile) {
  // Asked on every call: the answer is cheap and nothing is cached.
  if (isWindowsNT()) {
    return sys::createFileW(path, access, share, security, disposition, flags,
                            templateFile);
  }
  const int n =
      sys::wideCharToMultiByte(sys::kCodePageAnsi, 0, path, -1, nullptr, 0);
  if (n <= 0) return sys::kInvalidHandle;
  // Two spare bytes beyond the terminator; the conversion may use one.
  std::vector<char> narrow(static_cast<std::size_t>(n) + 2, '\0');
  if (sys::wideCharToMultiByte(sys::kCodePageAnsi, 0, path, -1, narrow.data(),
                               n + 1) == 0) {
    return sys::kInvalidHandle;
  }
  return sys::createFileA(narrow.data(), access, share, security, disposition,
                          flags, templateFile);
}

DirectoryHandle::DirectoryHandle(const WChar* path) {
  if (isWindowsNT()) handle_ = sys::openDirectoryW(path);
}

DirectoryHandle::~DirectoryHandle() {
  if (handle_ != sys::kInvalidHandle) sys::closeDirectory(handle_);
}

sys::Handle openFileHandle(const FileLocation& file, std::uint32_t access,
                           std::uint32_t share, void* security,
                           std::uint32_t disposition, std::uint32_t flags,
                           sys::Handle templateFile) {
  if (file.directory != nullptr && file.directory->isOpen() &&
      file.name != nullptr) {
    return sys::createFileInDirectoryW(file.directory->get(), file.name, access,
                                       share, security, disposition, flags,
                                       templateFile);
  }
  return openFileHandle(file.path, access, share, security, disposition, flags,
                        templateFile);
}

}  // namespace kiv
