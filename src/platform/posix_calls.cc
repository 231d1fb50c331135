// SPDX-License-Identifier: MIT
#include "platform/posix_calls.h"

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace kiv::sys::posix {
namespace {

// open and fcntl are variadic; the table takes them with fixed arguments.
int openFile(const char* path, int flags, mode_t mode) {
  return ::open(path, flags, mode);
}
int controlFile(int fd, int command, int argument) {
  return ::fcntl(fd, command, argument);
}
int statFile(const char* path, struct stat* st) { return ::stat(path, st); }
int statFd(int fd, struct stat* st) { return ::fstat(fd, st); }
int statAt(int dirFd, const char* name, struct stat* st, int flags) {
  return ::fstatat(dirFd, name, st, flags);
}

constexpr SystemCalls kReal = {
    openFile,   ::close,    ::pread,     ::pwrite,  statFd,
    statFile,   statAt,     controlFile, ::ftruncate, ::fsync,
    ::unlink,   std::rename, ::opendir,  ::readdir, ::closedir,
    ::dirfd,
};

}  // namespace

// See posix_calls.h: the one mutable object, changed only by tests.
SystemCalls detail::gSystemCalls = kReal;

const SystemCalls& realCalls() { return kReal; }

}  // namespace kiv::sys::posix
