// SPDX-License-Identifier: MIT
// Test-only: injected faults in the platform layer's system calls.
//
// A FaultInjector puts counting wrappers in place of the calls in the
// platform layer's call table (posix_calls.h, win32_calls.h) for its
// lifetime. Each wrapper counts the calls of its kind; an armed fault makes
// the k-th call of one kind fail in the chosen way, the way the system
// reports that failure, and every later call succeed again. The injector
// also counts the files and listings opened through the table and not
// closed yet, so a test sees a leaked handle.
//
// Linked only into tests (library kiv_fault_injection); the shipped library
// holds the table but no injector. One injector at a time, used from the
// thread that runs the library while no other thread uses it.
#pragma once

#include <cstdint>

namespace kiv::sys::faults {

// The kinds of call a fault can hit.
enum class Call {
  open,       // opening or creating a file
  read,       // reading a file
  write,      // writing a file
  status,     // asking a file's size or type (fstat, stat, GetFileSize, ...)
  seek,       // moving a file position (a system call on Win32 only)
  truncate,   // setting a file's end
  flush,      // flushing a file to stable storage
  close,      // closing a file or a listing
  remove,     // deleting a file
  rename,     // moving a file over another
  listStart,  // starting a directory listing
  listNext,   // reading a listing's next item
  memory,     // a request about memory (a block mapped, a hint on pages)
};
inline constexpr Call kAllCalls[] = {
    Call::open,      Call::read,     Call::write, Call::status, Call::seek,
    Call::truncate,  Call::flush,    Call::close, Call::remove, Call::rename,
    Call::listStart, Call::listNext, Call::memory};

// How the call fails.
enum class Fault {
  ioError,        // EIO / ERROR_IO_DEVICE
  diskFull,       // ENOSPC / ERROR_DISK_FULL
  accessDenied,   // EACCES / ERROR_ACCESS_DENIED
  interrupted,    // EINTR: the call did nothing and may be repeated (POSIX)
  shortTransfer,  // the read or write moves half of what was asked (at
                  // least one byte) and reports success
};
inline constexpr Fault kAllFaults[] = {Fault::ioError, Fault::diskFull,
                                       Fault::accessDenied, Fault::interrupted,
                                       Fault::shortTransfer};

const char* name(Call call);
const char* name(Fault fault);

// Whether a call of this kind can fail this way on this platform (EINTR
// only where POSIX lets the call be interrupted, short transfers only for
// reads and writes, a full disk only where the call may allocate, ...).
bool fits(Call call, Fault fault);

class FaultInjector {
 public:
  // Puts the counting wrappers in place; the counts start at zero.
  FaultInjector();
  // Puts the real calls back.
  ~FaultInjector();
  FaultInjector(const FaultInjector&) = delete;
  FaultInjector& operator=(const FaultInjector&) = delete;

  // The k-th call of kind `call` from now on (k >= 1) fails with `fault`;
  // a fault armed before is dropped.
  // REQUIRES: fits(call, fault).
  void arm(Call call, std::uint64_t k, Fault fault);
  void disarm();
  // Whether the fault armed last has struck.
  bool fired() const;

  // Calls of the kind made since the injector was made.
  std::uint64_t count(Call call) const;
  // Files and listings opened through the table and not closed yet.
  std::int64_t openObjects() const;
};

}  // namespace kiv::sys::faults
