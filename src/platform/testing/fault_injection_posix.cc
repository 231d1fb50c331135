// SPDX-License-Identifier: MIT
// The fault injector over the POSIX call table.
#include <sys/mman.h>

#include <cerrno>
#include <cstddef>

#include "platform/posix/posix_calls.h"
#include "platform/testing/fault_injection.h"
#include "platform/testing/fault_injection_state.h"

namespace kiv::sys::faults {
namespace detail {
namespace {

using posix::realCalls;

// Gives each replaced POSIX call a wrapper that packs the real call into a lambda and hands it to
// one of the shared run helpers, with a failure function suited to its return type. The helper
// counts the call through strike, then either runs the lambda or sets errno from the mapping here
// and answers the failure value. A short transfer is handled inside runTransfer, so its case here
// only falls through to EIO. Wrappers reach the system through realCalls(), not the swapped table,
// and so never call themselves.
int errnoOf(Fault fault) {
  switch (fault) {
    case Fault::ioError:
      return EIO;
    case Fault::diskFull:
      return ENOSPC;
    case Fault::accessDenied:
      return EACCES;
    case Fault::interrupted:
      return EINTR;
    case Fault::shortTransfer:
      break;
  }
  return EIO;
}

// The answer of a call that fails: -1 with errno set.
int fail(Fault fault) {
  errno = errnoOf(fault);
  return -1;
}

// The answer of a listing call that fails: null with errno set.
std::nullptr_t failNull(Fault fault) {
  errno = errnoOf(fault);
  return nullptr;
}

// The answer of a mapping that fails: MAP_FAILED with errno set.
void* failMapping(Fault fault) {
  errno = errnoOf(fault);
  return MAP_FAILED;
}

bool closedOk(int rc) { return rc == 0; }

// runOpen ignores what fail returns and answers the -1 passed to it, so fail matters here only for
// setting errno. A real openat that answers -1 adds no open object.
int faultyOpenat(int dirFd, const char* path, int flags, mode_t mode) {
  return runOpen(Call::open, -1, fail,
                 [&] { return realCalls().openat(dirFd, path, flags, mode); });
}

// fail runs after the real close, so the injected errno replaces whatever that close left behind.
int faultyClose(int fd) {
  return runClose(closedOk, fail, [&] { return realCalls().close(fd); });
}

// A short transfer changes only n: a count of 4096 reads 2048 bytes, and a count of 1 still reads
// 1. The offset stays as given, so the caller continues at offset plus the answer.
ssize_t faultyPread(int fd, void* buffer, size_t count, off_t offset) {
  return runTransfer(Call::read, count, fail, [&](size_t n) {
    return realCalls().pread(fd, buffer, n, offset);
  });
}

ssize_t faultyPwrite(int fd, const void* buffer, size_t count, off_t offset) {
  return runTransfer(Call::write, count, fail, [&](size_t n) {
    return realCalls().pwrite(fd, buffer, n, offset);
  });
}

int faultyFstat(int fd, struct stat* st) {
  return runPlain(Call::status, fail,
                  [&] { return realCalls().fstat(fd, st); });
}

int faultyFstatat(int dirFd, const char* name, struct stat* st, int flags) {
  return runPlain(Call::status, fail,
                  [&] { return realCalls().fstatat(dirFd, name, st, flags); });
}

// Shares the status count with fstat and fstatat, so the k-th status call is counted across all
// three.
int faultyFcntl(int fd, int command, int argument) {
  return runPlain(Call::status, fail,
                  [&] { return realCalls().fcntl(fd, command, argument); });
}

int faultyFtruncate(int fd, off_t length) {
  return runPlain(Call::truncate, fail,
                  [&] { return realCalls().ftruncate(fd, length); });
}

int faultyFsync(int fd) {
  return runPlain(Call::flush, fail, [&] { return realCalls().fsync(fd); });
}

int faultyUnlinkat(int dirFd, const char* path, int flags) {
  return runPlain(Call::remove, fail,
                  [&] { return realCalls().unlinkat(dirFd, path, flags); });
}

int faultyRename(const char* from, const char* to) {
  return runPlain(Call::rename, fail,
                  [&] { return realCalls().rename(from, to); });
}

// The cast makes the helper's Result type DIR*; a bare nullptr would be deduced as nullptr_t,
// which cannot hold what opendir returns.
DIR* faultyOpendir(const char* path) {
  return runOpen(Call::listStart, static_cast<DIR*>(nullptr), failNull,
                 [&] { return realCalls().opendir(path); });
}

// Null also marks the end of a listing, so errno alone tells a struck call from the end. The call
// that finds the end counts too: a listing of three entries read to its end makes four calls.
dirent* faultyReaddir(DIR* dir) {
  if (const auto f = strike(Call::listNext)) return failNull(*f);
  return realCalls().readdir(dir);
}

int faultyClosedir(DIR* dir) {
  return runClose(closedOk, fail, [&] { return realCalls().closedir(dir); });
}

int faultyMadvise(void* address, size_t length, int advice) {
  return runPlain(Call::memory, fail,
                  [&] { return realCalls().madvise(address, length, advice); });
}

int faultyMincore(void* address, size_t length, unsigned char* resident) {
  return runPlain(Call::memory, fail, [&] {
    return realCalls().mincore(address, length, resident);
  });
}

// A mapping is no open object: it leaves openObjects alone and counts only as a memory call.
void* faultyMmap(void* address, size_t length, int protection, int flags,
                 int fd, off_t offset) {
  return runPlain(Call::memory, failMapping, [&] {
    return realCalls().mmap(address, length, protection, flags, fd, offset);
  });
}

// The real table with every call that can fail replaced (dirfd cannot, nor
// munmap of a whole mapping, the only kind the library releases).
posix::SystemCalls faultyCalls() {
  // Starting from a copy keeps the entries not assigned below pointing at the real calls.
  posix::SystemCalls t = realCalls();
  t.openat = faultyOpenat;
  t.close = faultyClose;
  t.pread = faultyPread;
  t.pwrite = faultyPwrite;
  t.fstat = faultyFstat;
  t.fstatat = faultyFstatat;
  t.fcntl = faultyFcntl;
  t.ftruncate = faultyFtruncate;
  t.fsync = faultyFsync;
  t.unlinkat = faultyUnlinkat;
  t.rename = faultyRename;
  t.opendir = faultyOpendir;
  t.readdir = faultyReaddir;
  t.closedir = faultyClosedir;
  t.madvise = faultyMadvise;
  t.mincore = faultyMincore;
  t.mmap = faultyMmap;
  return t;
}

}  // namespace

// Decides whether fits allows an I/O error; no wrapper here counts a seek, so a fault armed for
// one would never strike.
bool isSystemCall(Call call) {
  return call != Call::seek;  // a seek only moves the handle's position here
}

// Decides where fits allows EINTR. For a close the real call has already run when EINTR is
// reported, so the descriptor is gone and the close must not be repeated.
bool isInterruptible(Call call) {
  return call == Call::open || call == Call::read || call == Call::write ||
         call == Call::truncate || call == Call::flush || call == Call::close ||
         call == Call::listStart;
}

void installCalls(bool faulty) {
  // Replaces the whole table in one assignment, so a new wrapper takes effect only once
  // faultyCalls assigns it.
  posix::calls() = faulty ? faultyCalls() : realCalls();
}

}  // namespace detail
}  // namespace kiv::sys::faults
