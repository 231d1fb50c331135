// SPDX-License-Identifier: MIT
// FileStream: a stream over an open file handle of the platform layer, and
// openFileHandle, which opens a file by wide path on every platform.
//
// Each operation is made of direct platform calls on the handle: no
// read-ahead, no write-behind. Every failure raises the generic failure
// through raiseError().
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "platform/text.h"
#include "stream/ref.h"
#include "stream/stream_base.h"

namespace kiv {

class FileStream : public StreamBase {
 public:
  // The codes passed to raiseError(), one per failing operation.
  enum ErrorCode : std::int32_t {
    TellFailed = 0,
    SizeFailed = 1,
    SeekFailed = 2,
    WriteFailed = 3,
    ReadFailed = 4,
    TruncateFailed = 5,
    ExtendFailed = 6,
    CloseFailed = 7,
  };

  // Takes over `handle`, an open file handle: the stream closes it when it
  // is destroyed. The result holds the caller's one reference. When the
  // stream cannot be allocated the handle is closed here and std::bad_alloc
  // raised, so the caller never closes the handle after this call.
  static Ref<FileStream> create(sys::Handle handle);

  std::int64_t tell() override;
  std::int64_t size() override;
  void seek(std::int64_t position) override;
  // A system write that moves only part of the bytes is continued with the
  // rest; one that moves nothing, or fails, is a failure (WriteFailed).
  void write(const void* buffer, std::int32_t count) override;
  // Likewise continued; fewer bytes than count in all (the end of the
  // file) is a failure (ReadFailed).
  void read(void* buffer, std::int32_t count) override;
  // Both set the end of the file at newSize through the handle's position,
  // which is put back before a failure is reported.
  void truncate(std::int64_t newSize) override;
  void extend(std::int64_t newSize) override;

  // Closes the handle now, so that a failure the system reports only at the
  // close (a write it could not complete) is seen: raises CloseFailed then.
  // The handle is gone in either case; later operations fail as on an
  // invalid handle, and the destructor closes nothing more.
  void close();

  // Reports a failed file operation: raises the generic failure. The code
  // is neither kept nor passed on.
  [[noreturn]] virtual void raiseError(std::int32_t code);

 protected:
  explicit FileStream(sys::Handle handle) : handle_(handle) {}
  // Closes the handle.
  ~FileStream() override;

 private:
  void setEnd(std::int64_t newSize, ErrorCode code);

  sys::Handle handle_;
};

// Opens a file by wide path with the arguments of CreateFileW, passed on
// unchanged. On NT-family systems the wide path is used as it is; elsewhere
// it is converted to the ANSI code page first. Answers sys::kInvalidHandle
// when the file cannot be opened (the conversion failing included); raises
// nothing.
sys::Handle openFileHandle(const WChar* path, std::uint32_t access,
                           std::uint32_t share, void* security,
                           std::uint32_t disposition, std::uint32_t flags,
                           sys::Handle templateFile);

// A directory opened so that files in it open by name (sys::openDirectoryW),
// closed when the object goes. On a system that is not of the NT family,
// or when the directory cannot be opened, nothing is held (isOpen() false)
// and files open by their full paths.
class DirectoryHandle {
 public:
  explicit DirectoryHandle(const WChar* path);
  ~DirectoryHandle();
  DirectoryHandle(const DirectoryHandle&) = delete;
  DirectoryHandle& operator=(const DirectoryHandle&) = delete;

  bool isOpen() const { return handle_ != sys::kInvalidHandle; }
  sys::Handle get() const { return handle_; }

 private:
  sys::Handle handle_ = sys::kInvalidHandle;
};

// Where a file is: its full path and, when the caller has its directory
// open, that directory and the file's name in it.
struct FileLocation {
  const WChar* path = nullptr;
  const DirectoryHandle* directory = nullptr;
  const WChar* name = nullptr;
};

// openFileHandle for a location: by name in its open directory when there
// is one, else by its path.
sys::Handle openFileHandle(const FileLocation& file, std::uint32_t access,
                           std::uint32_t share, void* security,
                           std::uint32_t disposition, std::uint32_t flags,
                           sys::Handle templateFile);

}  // namespace kiv
