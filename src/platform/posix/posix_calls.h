// SPDX-License-Identifier: MIT
// The system calls of the POSIX stand-in, reached through one table.
//
// Every system call that posix_file.cc, posix_find.cc and platform_posix.cc
// make goes through posix::calls(), never to the system directly. The table
// holds the real calls; a test may put its own in their place (see
// fault_injection.h) to make any call fail, or transfer less, at any step.
// Reaching a call through a pointer costs one indirect jump beside a system
// call: nothing measurable (docs/performance.md).
//
// Adding a system call: add a member below, set it to the real call in
// posix_calls.cc (a small wrapper where the call is variadic or a macro),
// call it as posix::calls().name(...), and give the fault injector a case
// for it (fault_injection_posix.cc), so that the new step can fail in tests.
//
// The table is the one process-wide mutable object of the library. It is
// written only by a test, before and after the calls it watches, while no
// other thread uses the library; at all other times it is only read.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace kiv::sys::posix {

struct SystemCalls {
  // Paths relative to a directory descriptor (AT_FDCWD: the current
  // directory), so that one entry serves both kinds of open.
  int (*openat)(int dirFd, const char* path, int flags, mode_t mode);
  int (*close)(int fd);
  ssize_t (*pread)(int fd, void* buffer, size_t count, off_t offset);
  ssize_t (*pwrite)(int fd, const void* buffer, size_t count, off_t offset);
  int (*fstat)(int fd, struct stat* st);
  int (*fstatat)(int dirFd, const char* name, struct stat* st, int flags);
  int (*fcntl)(int fd, int command, int argument);
  int (*ftruncate)(int fd, off_t length);
  int (*fsync)(int fd);
  int (*unlinkat)(int dirFd, const char* path, int flags);
  int (*rename)(const char* from, const char* to);
  DIR* (*opendir)(const char* path);
  dirent* (*readdir)(DIR* dir);
  int (*closedir)(DIR* dir);
  int (*dirfd)(DIR* dir);
  int (*madvise)(void* address, size_t length, int advice);
  int (*mincore)(void* address, size_t length, unsigned char* resident);
  void* (*mmap)(void* address, size_t length, int protection, int flags, int fd,
                off_t offset);
  int (*munmap)(void* address, size_t length);
};

namespace detail {
extern SystemCalls gSystemCalls;  // defined in posix_calls.cc
}

// The table in force.
inline SystemCalls& calls() { return detail::gSystemCalls; }

// The real system calls, as the table holds them at start.
const SystemCalls& realCalls();

}  // namespace kiv::sys::posix
