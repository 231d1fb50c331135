// SPDX-License-Identifier: MIT
#include "platform/posix/posix_calls.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>

namespace kiv::sys::posix {
namespace {

// openat and fcntl are variadic; the table takes them with fixed arguments.
int openFile(int dirFd, const char* path, int flags, mode_t mode) {
  return ::openat(dirFd, path, flags, mode);
}
int controlFile(int fd, int command, int argument) {
  return ::fcntl(fd, command, argument);
}
int statFd(int fd, struct stat* st) { return ::fstat(fd, st); }
int statAt(int dirFd, const char* name, struct stat* st, int flags) {
  return ::fstatat(dirFd, name, st, flags);
}

constexpr SystemCalls kReal = {
    openFile,    ::close,     ::pread,     ::pwrite,   statFd,
    statAt,      controlFile, ::ftruncate, ::fsync,    ::unlinkat,
    std::rename, ::opendir,   ::readdir,   ::closedir, ::dirfd,
    ::madvise,   ::mincore,   ::mmap,      ::munmap,
};

}  // namespace

// See posix_calls.h: the one mutable object, changed only by tests.
SystemCalls detail::gSystemCalls = kReal;

const SystemCalls& realCalls() { return kReal; }

}  // namespace kiv::sys::posix
