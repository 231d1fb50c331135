// SPDX-License-Identifier: MIT
// The POSIX stand-in for the Win32 file handle calls.
//
// A Handle is the address of a FileObject. The object keeps the position
// itself (reads and writes go through pread/pwrite at that position), so a
// seek costs no system call.
//
// Read-ahead: a handle opened for reading only, whose share mode does not
// admit writers (no kFileShareWrite), serves its reads from a window of up
// to kReadAheadSize bytes, refilled by one pread whenever a read leaves it;
// reads of at least a whole window bypass it. The first refill reads
// kFirstFillSize bytes and each later one twice as many, up to the whole
// window: a header read of a few hundred bytes costs one small read, while
// a long sequential load soon reads 64 KiB at a time. Such a handle owns the
// file's content for its lifetime under the Win32 sharing rules (no other
// handle may write), which is what makes the window safe to keep, and the
// size, once learnt, good for the handle's life. On an existing file the
// first refill is made by the open itself and takes the place of asking
// the file's type; the size is asked of the system only when a first read
// that filled its window leaves it unknown (see openForReading). Every other
// handle reads straight from the file, so it always sees writes made through
// any handle.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "platform/platform.h"
#include "platform/posix/posix_calls.h"
#include "platform/posix/posix_support.h"

namespace kiv::sys {
namespace {

constexpr std::uint32_t kFileMagic = 0x46494C45;       // "FILE"
constexpr std::uint32_t kDirectoryMagic = 0x44495248;  // "DIRH"
constexpr std::size_t kReadAheadSize = 64 * 1024;
// The first window lives in the handle's own object, which stays under
// 1 KiB: a small block of the allocator, so that a header read costs one
// allocation and never makes a typical allocator sort its free lists; enough
// for the header of a language file.
constexpr std::size_t kFirstFillSize = 896;

struct FileObject {
  std::uint32_t magic = kFileMagic;
  int fd = -1;
  std::int64_t position = 0;
  bool canRead = false;
  bool canWrite = false;
  // Whether the handle reads through a read-ahead window: file bytes
  // [windowStart, windowStart + windowLength) in `window`, a block of
  // windowCapacity bytes: firstWindow at first, a larger block of its own
  // once the refills grow. fillSize is what the next refill reads.
  bool buffered = false;
  std::uint8_t* window = firstWindow;
  std::unique_ptr<std::uint8_t[]> largerWindow;  // once the refills grow
  std::size_t windowCapacity = kFirstFillSize;
  std::int64_t windowStart = 0;
  std::size_t windowLength = 0;
  std::size_t fillSize = kFirstFillSize;
  // The file's size once known, for handles with a window (no other handle
  // may change the file meanwhile, so it is asked of the system at most
  // once); -1 while unknown and for every other handle, which asks the file
  // each time.
  std::int64_t knownSize = -1;
  // Whether the file is known to be a regular one. A handle with a window
  // opened on an existing file learns its type lazily (openForReading): until
  // the first question about its size, a device that reads like a file
  // cannot be told from one.
  bool typeKnown = true;
  std::uint8_t firstWindow[kFirstFillSize];  // left uninitialised
};

// A directory opened for opening files in it (openDirectoryW).
struct DirectoryObject {
  std::uint32_t magic = kDirectoryMagic;
  int fd = -1;
};

DirectoryObject* directoryFrom(Handle h) {
  if (h == kInvalidHandle || h == 0) return nullptr;
  auto* object = reinterpret_cast<DirectoryObject*>(h);
  return object->magic == kDirectoryMagic ? object : nullptr;
}

FileObject* fileFrom(Handle h) {
  if (h == kInvalidHandle || h == 0) return nullptr;
  auto* object = reinterpret_cast<FileObject*>(h);
  return object->magic == kFileMagic ? object : nullptr;
}

bool failWith(std::uint32_t code) {
  setLastError(code);
  return false;
}

bool failWithErrno(int err) {
  posix::setLastErrorFromErrno(err);
  return false;
}

// Closes the descriptor of a file or directory object and frees the object.
// close() releases the descriptor even when it reports an error, so the
// object goes in every case; an interruption is no failure of the close.
template <typename Object>
bool closeObject(Object* object) {
  if (object == nullptr) return failWith(kErrorInvalidHandle);
  const int rc = posix::calls().close(object->fd);
  const int err = errno;
  object->magic = 0;
  delete object;
  if (rc != 0 && err != EINTR) return failWithErrno(err);
  setLastError(0);
  return true;
}

// The file's size: knownSize when set, else asked of the system. A handle
// whose type is not known yet learns it here: anything but a regular file
// is refused (kErrorAccessDenied, as at the open), and a handle with a
// window keeps the answer. Answers false with the last error set.
bool fileSizeOf(FileObject& f, std::int64_t& size) {
  if (f.knownSize >= 0) {
    size = f.knownSize;
    return true;
  }
  struct stat st;
  if (posix::calls().fstat(f.fd, &st) != 0) return failWithErrno(errno);
  if (!f.typeKnown) {
    if (!S_ISREG(st.st_mode)) return failWith(kErrorAccessDenied);
    f.typeKnown = true;
  }
  if (f.buffered) f.knownSize = st.st_size;
  size = st.st_size;
  return true;
}

// Reads up to `count` bytes at `offset` from f's file, retrying after
// interruptions and short transfers; stops early only at the end of the
// file. Answers the bytes read, or -1 with errno set.
std::int64_t preadFully(FileObject& f, void* buffer, std::size_t count,
                        std::int64_t offset) {
  const int fd = f.fd;
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::size_t total = 0;
  bool cleared = false;
  while (total < count) {
    const ssize_t n = posix::calls().pread(
        fd, out + total, count - total,
        static_cast<off_t>(offset + static_cast<std::int64_t>(total)));
    if (n < 0) {
      if (errno == EINTR) continue;
      // A file system that honours O_NONBLOCK on a regular file: clear it
      // (see openFile) and read again, blocking as a file read should.
      if ((errno == EAGAIN || errno == EWOULDBLOCK) && !cleared) {
        cleared = true;
        // Only a regular file reads blocking: a device of unknown type
        // that answers EAGAIN is refused rather than waited on.
        std::int64_t size = 0;
        if (!f.typeKnown && !fileSizeOf(f, size)) {
          errno = EACCES;
          return -1;
        }
        if (posix::calls().fcntl(fd, F_SETFL, 0) == 0) continue;
        errno = EAGAIN;
      }
      return -1;
    }
    if (n == 0) break;
    total += static_cast<std::size_t>(n);
  }
  return static_cast<std::int64_t>(total);
}

std::int64_t pwriteFully(int fd, const void* buffer, std::size_t count,
                         std::int64_t offset) {
  const auto* in = static_cast<const std::uint8_t*>(buffer);
  std::size_t total = 0;
  while (total < count) {
    const ssize_t n = posix::calls().pwrite(
        fd, in + total, count - total,
        static_cast<off_t>(offset + static_cast<std::int64_t>(total)));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) {
      errno = ENOSPC;
      return -1;
    }
    total += static_cast<std::size_t>(n);
  }
  return static_cast<std::int64_t>(total);
}

// Reads through the window: the part of the request inside the window is
// copied, the rest either refills the window (one pread) or, when it is a
// whole window or more, goes to the file directly.
std::int64_t readBuffered(FileObject& f, std::uint8_t* out, std::size_t count) {
  std::size_t done = 0;
  std::int64_t at = f.position;
  while (done < count) {
    const std::int64_t windowEnd =
        f.windowStart + static_cast<std::int64_t>(f.windowLength);
    if (at >= f.windowStart && at < windowEnd) {
      const std::size_t offset = static_cast<std::size_t>(at - f.windowStart);
      std::size_t n = f.windowLength - offset;
      if (n > count - done) n = count - done;
      std::memcpy(out + done, f.window + offset, n);
      done += n;
      at += static_cast<std::int64_t>(n);
      continue;
    }
    // A known size is good for the handle's life: nothing lies past it.
    if (f.knownSize >= 0 && at >= f.knownSize) break;
    const std::size_t rest = count - done;
    if (rest >= kReadAheadSize) {
      const std::int64_t n = preadFully(f, out + done, rest, at);
      if (n < 0) return -1;
      return static_cast<std::int64_t>(done) + n;
    }
    std::size_t fill = rest > f.fillSize ? rest : f.fillSize;
    if (f.fillSize < kReadAheadSize) f.fillSize *= 2;
    if (fill > f.windowCapacity) {
      std::unique_ptr<std::uint8_t[]> larger(new (std::nothrow)
                                                 std::uint8_t[fill]);
      if (larger != nullptr) {
        f.largerWindow = std::move(larger);
        f.window = f.largerWindow.get();
        f.windowCapacity = fill;
        f.windowLength = 0;
      } else if (f.windowCapacity >= rest) {
        fill = f.windowCapacity;  // the block there is still serves
      } else {
        // Without memory for the window this request reads unbuffered.
        const std::int64_t n = preadFully(f, out + done, rest, at);
        if (n < 0) return -1;
        return static_cast<std::int64_t>(done) + n;
      }
    }
    const std::int64_t n = preadFully(f, f.window, fill, at);
    if (n < 0) {
      f.windowLength = 0;
      return -1;
    }
    f.windowStart = at;
    f.windowLength = static_cast<std::size_t>(n);
    if (n == 0) break;  // at or past the end of the file
  }
  return static_cast<std::int64_t>(done);
}

// Whether the directory part of `path` names an existing directory; tells
// a missing file (ERROR_FILE_NOT_FOUND) from a missing directory
// (ERROR_PATH_NOT_FOUND) after a failed open.
bool parentIsDirectory(int dirFd, const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return true;  // the directory itself
  const std::string parent =
      slash == 0 ? std::string("/") : path.substr(0, slash);
  struct stat st;
  return posix::calls().fstatat(dirFd, parent.c_str(), &st, 0) == 0 &&
         S_ISDIR(st.st_mode);
}

// open(2), retried after an interruption (a signal may arrive while a slow
// file system opens).
int openRetrying(int dirFd, const std::string& path, int flags,
                 mode_t mode = 0) {
  int fd;
  do {
    fd = posix::calls().openat(dirFd, path.c_str(), flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Makes the handle of an existing file opened for reading only, with a
// window, and fills the window's first kFirstFillSize bytes at once. That
// read stands in for the type check: a directory or a FIFO refuses it
// (EISDIR, ESPIPE), so neither opens, without blocking; and a first read
// that comes back short has met the end of the file, whose size it then
// tells. Only a file that fills the whole first window leaves its size
// (and whether it is a regular file) to the first question about its size
// (fileSizeOf). A header read of a language file asks none, so its handle
// costs the open, one read and the close. Closes fd on failure.
Handle openForReading(int fd) {
  auto* object = new (std::nothrow) FileObject;
  if (object == nullptr) {
    posix::calls().close(fd);
    setLastError(kErrorNotEnoughMemory);
    return kInvalidHandle;
  }
  object->fd = fd;
  object->canRead = true;
  object->buffered = true;
  object->typeKnown = false;
  const std::int64_t n = preadFully(*object, object->window, kFirstFillSize, 0);
  if (n < 0) {
    const int err = errno;
    closeObject(object);
    if (err == EISDIR || err == ESPIPE || err == EINVAL) {
      setLastError(kErrorAccessDenied);  // no file, as a directory on Win32
    } else {
      posix::setLastErrorFromErrno(err);
    }
    return kInvalidHandle;
  }
  object->windowStart = 0;
  object->windowLength = static_cast<std::size_t>(n);
  object->fillSize = 2 * kFirstFillSize;
  if (static_cast<std::size_t>(n) < kFirstFillSize) object->knownSize = n;
  setLastError(0);
  return reinterpret_cast<Handle>(object);
}

// Opens `path`, relative to the directory dirFd (AT_FDCWD: the current one)
// unless it is absolute.
Handle openFile(int dirFd, const std::string& path, std::uint32_t access,
                std::uint32_t share, std::uint32_t disposition) {
  const bool canRead = (access & kGenericRead) != 0;
  const bool canWrite = (access & kGenericWrite) != 0;
  int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;  // never block on a FIFO
  flags |= canWrite ? (canRead ? O_RDWR : O_WRONLY) : O_RDONLY;

  bool existed = false;
  int fd = -1;
  switch (disposition) {
    case kCreateNew:
      fd = openRetrying(dirFd, path, flags | O_CREAT | O_EXCL, 0666);
      break;
    case kOpenExisting:
      fd = openRetrying(dirFd, path, flags);
      existed = true;
      break;
    case kTruncateExisting:
      if (!canWrite) {
        setLastError(kErrorInvalidParameter);
        return kInvalidHandle;
      }
      fd = openRetrying(dirFd, path, flags | O_TRUNC);
      existed = true;
      break;
    case kCreateAlways:
    case kOpenAlways: {
      // Create first so that the caller learns, as on Win32, whether the
      // file was there already; retry if it vanishes in between.
      const int extra = disposition == kCreateAlways ? O_TRUNC : 0;
      for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        fd = openRetrying(dirFd, path, flags | O_CREAT | O_EXCL, 0666);
        if (fd >= 0 || errno != EEXIST) break;
        fd = openRetrying(dirFd, path, flags | extra);
        if (fd >= 0) {
          existed = true;
          break;
        }
        if (errno != ENOENT) break;
      }
      break;
    }
    default:
      setLastError(kErrorInvalidParameter);
      return kInvalidHandle;
  }
  if (fd < 0) {
    const int err = errno;
    if (err == ENOENT && !parentIsDirectory(dirFd, path)) {
      setLastError(kErrorPathNotFound);  // as Win32 tells the two apart
    } else {
      posix::setLastErrorFromErrno(err);
    }
    return kInvalidHandle;
  }
  const bool buffered = canRead && !canWrite && (share & kFileShareWrite) == 0;
  if (buffered && disposition == kOpenExisting) {
    return openForReading(fd);
  }
  struct stat st;
  const int statError = posix::calls().fstat(fd, &st) == 0 ? 0 : errno;
  if (statError != 0 || !S_ISREG(st.st_mode)) {
    // Directories, devices and FIFOs are no files for this library; Win32
    // refuses a directory with "access denied". A failed open leaves no
    // trace: a file this call created goes again.
    posix::calls().close(fd);
    if (!existed) posix::calls().unlinkat(dirFd, path.c_str(), 0);
    if (statError != 0) {
      posix::setLastErrorFromErrno(statError);
    } else {
      setLastError(kErrorAccessDenied);
    }
    return kInvalidHandle;
  }
  // O_NONBLOCK only kept the open from waiting on a FIFO; a regular file
  // reads the same without it, but some file systems honour it oddly. The
  // open set no other status flag that F_SETFL changes, so clearing them
  // all clears just O_NONBLOCK, without asking for the flags first. A
  // read-only handle keeps it until a read first answers EAGAIN (see
  // preadFully): the common case then costs no call at all.
  if (canWrite) posix::calls().fcntl(fd, F_SETFL, 0);
  auto* object = new (std::nothrow) FileObject;
  if (object == nullptr) {
    posix::calls().close(fd);
    // A failed open leaves no trace: a file this call created goes again.
    if (!existed) posix::calls().unlinkat(dirFd, path.c_str(), 0);
    setLastError(kErrorNotEnoughMemory);
    return kInvalidHandle;
  }
  object->fd = fd;
  object->canRead = canRead;
  object->canWrite = canWrite;
  if (buffered) {
    object->buffered = true;
    object->knownSize = st.st_size;
  }
  const bool reportExisting =
      existed && (disposition == kCreateAlways || disposition == kOpenAlways);
  setLastError(reportExisting ? kErrorAlreadyExists : 0);
  return reinterpret_cast<Handle>(object);
}

}  // namespace

Handle createFileW(const WChar* path, std::uint32_t access, std::uint32_t share,
                   void* /*security*/, std::uint32_t disposition,
                   std::uint32_t /*flags*/, Handle /*templateFile*/) {
  if (path == nullptr) {
    setLastError(kErrorInvalidParameter);
    return kInvalidHandle;
  }
  std::string name;
  if (!posix::systemPath(path, name)) return kInvalidHandle;
  return openFile(AT_FDCWD, name, access, share, disposition);
}

Handle createFileA(const char* path, std::uint32_t access, std::uint32_t share,
                   void* /*security*/, std::uint32_t disposition,
                   std::uint32_t /*flags*/, Handle /*templateFile*/) {
  if (path == nullptr) {
    setLastError(kErrorInvalidParameter);
    return kInvalidHandle;
  }
  return openFile(AT_FDCWD, posix::systemPathA(path), access, share,
                  disposition);
}

Handle openDirectoryW(const WChar* path) {
  if (path == nullptr) {
    setLastError(kErrorInvalidParameter);
    return kInvalidHandle;
  }
  std::string directory;
  if (!posix::systemPath(path, directory)) return kInvalidHandle;
  if (directory.empty()) directory = ".";
  const int fd =
      openRetrying(AT_FDCWD, directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    if (err == ENOENT || err == ENOTDIR) {
      setLastError(kErrorPathNotFound);
    } else {
      posix::setLastErrorFromErrno(err);
    }
    return kInvalidHandle;
  }
  auto* object = new (std::nothrow) DirectoryObject;
  if (object == nullptr) {
    posix::calls().close(fd);
    setLastError(kErrorNotEnoughMemory);
    return kInvalidHandle;
  }
  object->fd = fd;
  setLastError(0);
  return reinterpret_cast<Handle>(object);
}

Handle createFileInDirectoryW(Handle directory, const WChar* name,
                              std::uint32_t access, std::uint32_t share,
                              void* /*security*/, std::uint32_t disposition,
                              std::uint32_t /*flags*/,
                              Handle /*templateFile*/) {
  DirectoryObject* d = directoryFrom(directory);
  if (d == nullptr) {
    setLastError(kErrorInvalidHandle);
    return kInvalidHandle;
  }
  if (name == nullptr) {
    setLastError(kErrorInvalidParameter);
    return kInvalidHandle;
  }
  std::string systemName;
  if (!posix::systemPath(name, systemName)) return kInvalidHandle;
  return openFile(d->fd, systemName, access, share, disposition);
}

bool closeDirectory(Handle directory) {
  return closeObject(directoryFrom(directory));
}

bool readFile(Handle h, void* buffer, std::uint32_t count,
              std::uint32_t* done) {
  if (done != nullptr) *done = 0;
  FileObject* f = fileFrom(h);
  if (f == nullptr) return failWith(kErrorInvalidHandle);
  if (!f->canRead) return failWith(kErrorAccessDenied);
  if (count == 0) {
    setLastError(0);
    return true;
  }
  if (buffer == nullptr) return failWith(kErrorInvalidParameter);
  const std::int64_t n =
      !f->buffered
          ? preadFully(*f, buffer, count, f->position)
          : readBuffered(*f, static_cast<std::uint8_t*>(buffer), count);
  if (n < 0) return failWithErrno(errno);
  f->position += n;
  if (done != nullptr) *done = static_cast<std::uint32_t>(n);
  setLastError(0);
  return true;
}

bool writeFile(Handle h, const void* buffer, std::uint32_t count,
               std::uint32_t* done) {
  if (done != nullptr) *done = 0;
  FileObject* f = fileFrom(h);
  if (f == nullptr) return failWith(kErrorInvalidHandle);
  if (!f->canWrite) return failWith(kErrorAccessDenied);
  if (count == 0) {
    setLastError(0);
    return true;
  }
  if (buffer == nullptr) return failWith(kErrorInvalidParameter);
  const std::int64_t n = pwriteFully(f->fd, buffer, count, f->position);
  if (n < 0) return failWithErrno(errno);
  f->position += n;
  if (done != nullptr) *done = static_cast<std::uint32_t>(n);
  setLastError(0);
  return true;
}

std::uint32_t setFilePointer(Handle h, std::int32_t low, std::int32_t* high,
                             std::uint32_t method) {
  FileObject* f = fileFrom(h);
  if (f == nullptr) {
    setLastError(kErrorInvalidHandle);
    return kInvalidSetFilePointer;
  }
  // Without a high half, low is a signed 32-bit distance, as on Win32.
  const std::int64_t distance =
      high == nullptr
          ? static_cast<std::int64_t>(low)
          : static_cast<std::int64_t>(
                (static_cast<std::uint64_t>(static_cast<std::uint32_t>(*high))
                 << 32) |
                static_cast<std::uint32_t>(low));
  std::int64_t base;
  switch (method) {
    case kFileBegin:
      base = 0;
      break;
    case kFileCurrent:
      base = f->position;
      break;
    case kFileEnd:
      if (!fileSizeOf(*f, base)) return kInvalidSetFilePointer;
      break;
    default:
      setLastError(kErrorInvalidParameter);
      return kInvalidSetFilePointer;
  }
  // Overflow-free test of base + distance < 0 and of its upper bound.
  if ((distance < 0 && base < -distance) ||
      (distance > 0 && base > INT64_MAX - distance)) {
    setLastError(distance < 0 ? kErrorNegativeSeek : kErrorInvalidParameter);
    return kInvalidSetFilePointer;
  }
  const std::int64_t target = base + distance;
  if (high == nullptr && target > 0xFFFFFFFFll) {
    // The answer would not fit the low half alone.
    setLastError(kErrorInvalidParameter);
    return kInvalidSetFilePointer;
  }
  f->position = target;
  if (high != nullptr)
    *high = static_cast<std::int32_t>(static_cast<std::uint64_t>(target) >> 32);
  setLastError(0);
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(target));
}

std::uint32_t getFileSize(Handle h, std::uint32_t* high) {
  FileObject* f = fileFrom(h);
  if (f == nullptr) {
    setLastError(kErrorInvalidHandle);
    return kInvalidFileSize;
  }
  std::int64_t known = 0;
  if (!fileSizeOf(*f, known)) return kInvalidFileSize;
  const auto size = static_cast<std::uint64_t>(known);
  if (high != nullptr) *high = static_cast<std::uint32_t>(size >> 32);
  setLastError(0);
  return static_cast<std::uint32_t>(size);
}

bool setEndOfFile(Handle h) {
  FileObject* f = fileFrom(h);
  if (f == nullptr) return failWith(kErrorInvalidHandle);
  if (!f->canWrite) return failWith(kErrorAccessDenied);
  int rc;
  do {
    rc = posix::calls().ftruncate(f->fd, static_cast<off_t>(f->position));
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return failWithErrno(errno);
  setLastError(0);
  return true;
}

bool flushFileBuffers(Handle h) {
  FileObject* f = fileFrom(h);
  if (f == nullptr) return failWith(kErrorInvalidHandle);
  int rc;
  do {
    rc = posix::calls().fsync(f->fd);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return failWithErrno(errno);
  setLastError(0);
  return true;
}

bool closeHandle(Handle h) { return closeObject(fileFrom(h)); }

}  // namespace kiv::sys
