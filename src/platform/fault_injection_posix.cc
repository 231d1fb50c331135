// SPDX-License-Identifier: MIT
// The fault injector over the POSIX call table.
#include <cerrno>
#include <cstdlib>

#include "platform/fault_injection.h"
#include "platform/fault_injection_state.h"
#include "platform/posix_calls.h"

namespace kiv::sys::faults {
namespace {

using detail::gState;
using detail::strike;
using posix::realCalls;

// Wraps the POSIX calls in functions that first ask strike whether this call must fail, and then
// either report the fault or pass the call on to the real table. The constructor of FaultInjector
// resets the shared gState and puts the wrapped table in place; the destructor puts the real one
// back. The wrappers go through realCalls because calls() leads back to them while an injector
// lives. Successful opens and closes move gState.openObjects up and down, so descriptors and
// streams left open show in that count.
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
    // A short transfer has no errno of its own. The read and write wrappers deal with it before
    // they reach fail, so EIO is only a fallback.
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

// Halves the request, rounding down, but keeps a one-byte request whole: 5 becomes 2, 1 stays 1. A
// read that moved zero bytes would pass for the end of the file.
size_t shortened(size_t count) { return count > 1 ? count / 2 : count; }

int faultyOpenat(int dirFd, const char* path, int flags, mode_t mode) {
  if (const auto f = strike(Call::open)) return fail(*f);
  const int fd = realCalls().openat(dirFd, path, flags, mode);
  if (fd >= 0) ++gState.openObjects;
  return fd;
}

int faultyClose(int fd) {
  // The fault is asked for first but reported last: the descriptor really goes, and the errno set
  // by fail cannot be overwritten by the real close.
  const auto f = strike(Call::close);
  // close releases the descriptor even when it reports a failure.
  const int rc = realCalls().close(fd);
  if (rc == 0) --gState.openObjects;
  if (f) return fail(*f);
  return rc;
}

ssize_t faultyPread(int fd, void* buffer, size_t count, off_t offset) {
  if (const auto f = strike(Call::read)) {
    if (*f != Fault::shortTransfer) return fail(*f);
    // The bytes moved are real and the answer is their true number, so a caller that loops on the
    // remainder still gets correct data.
    return realCalls().pread(fd, buffer, shortened(count), offset);
  }
  return realCalls().pread(fd, buffer, count, offset);
}

ssize_t faultyPwrite(int fd, const void* buffer, size_t count, off_t offset) {
  if (const auto f = strike(Call::write)) {
    if (*f != Fault::shortTransfer) return fail(*f);
    return realCalls().pwrite(fd, buffer, shortened(count), offset);
  }
  return realCalls().pwrite(fd, buffer, count, offset);
}

int faultyFstat(int fd, struct stat* st) {
  if (const auto f = strike(Call::status)) return fail(*f);
  return realCalls().fstat(fd, st);
}

// Shares Call::status with fstat and fcntl, so the three are counted together.
int faultyFstatat(int dirFd, const char* name, struct stat* st, int flags) {
  if (const auto f = strike(Call::status)) return fail(*f);
  return realCalls().fstatat(dirFd, name, st, flags);
}

int faultyFcntl(int fd, int command, int argument) {
  if (const auto f = strike(Call::status)) return fail(*f);
  return realCalls().fcntl(fd, command, argument);
}

int faultyFtruncate(int fd, off_t length) {
  if (const auto f = strike(Call::truncate)) return fail(*f);
  return realCalls().ftruncate(fd, length);
}

int faultyFsync(int fd) {
  if (const auto f = strike(Call::flush)) return fail(*f);
  return realCalls().fsync(fd);
}

int faultyUnlinkat(int dirFd, const char* path, int flags) {
  if (const auto f = strike(Call::remove)) return fail(*f);
  return realCalls().unlinkat(dirFd, path, flags);
}

int faultyRename(const char* from, const char* to) {
  // The fault strikes before the real call, so both names stay as they were.
  if (const auto f = strike(Call::rename)) return fail(*f);
  return realCalls().rename(from, to);
}

DIR* faultyOpendir(const char* path) {
  if (const auto f = strike(Call::listStart)) {
    fail(*f);
    return nullptr;
  }
  DIR* dir = realCalls().opendir(path);
  if (dir != nullptr) ++gState.openObjects;
  return dir;
}

dirent* faultyReaddir(DIR* dir) {
  if (const auto f = strike(Call::listNext)) {
    // readdir also answers null at the end of the directory; only the errno set here tells a
    // failure from that end.
    fail(*f);
    return nullptr;
  }
  return realCalls().readdir(dir);
}

int faultyClosedir(DIR* dir) {
  const auto f = strike(Call::close);
  const int rc = realCalls().closedir(dir);  // the stream goes in any case
  if (rc == 0) --gState.openObjects;
  if (f) return fail(*f);
  return rc;
}

// The real table with every call that can fail replaced (dirfd cannot).
posix::SystemCalls faultyCalls() {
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
  return t;
}

}  // namespace

// Tells which faults a kind of call can suffer on this system. Call::status and Call::listNext,
// for instance, admit ioError alone.
bool fits(Call call, Fault fault) {
  switch (fault) {
    case Fault::ioError:
      return call != Call::seek;  // a seek is no system call here
    case Fault::diskFull:
      return call == Call::open || call == Call::write ||
             call == Call::truncate || call == Call::flush ||
             call == Call::rename;
    case Fault::accessDenied:
      return call == Call::open || call == Call::remove ||
             call == Call::rename || call == Call::listStart;
    case Fault::interrupted:
      return call == Call::open || call == Call::read || call == Call::write ||
             call == Call::truncate || call == Call::flush ||
             call == Call::close || call == Call::listStart;
    case Fault::shortTransfer:
      return call == Call::read || call == Call::write;
  }
  return false;
}

FaultInjector::FaultInjector() {
  if (gState.installed) std::abort();  // one injector at a time
  // The reset also clears installed, so the flag has to be set after it.
  gState = detail::InjectorState{};
  gState.installed = true;
  posix::calls() = faultyCalls();
}

FaultInjector::~FaultInjector() {
  posix::calls() = realCalls();
  // Only the flag is cleared; the counts stay in gState until the next injector resets them.
  gState.installed = false;
}

}  // namespace kiv::sys::faults
