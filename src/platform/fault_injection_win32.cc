// SPDX-License-Identifier: MIT
// The fault injector over the Win32 call table.
#include <cstdlib>

#include "platform/fault_injection.h"
#include "platform/fault_injection_state.h"
#include "platform/win32_calls.h"

namespace kiv::sys::faults {
namespace {

using detail::gState;
using detail::strike;
using win32::realCalls;

// Puts a wrapper in front of each replaced Win32 call: strike counts the call and may name a
// fault, which the wrapper reports through the last error and that call's own failure value;
// otherwise the real call runs with unchanged arguments. FaultInjector swaps the whole table in at
// construction, after resetting gState, and restores the real one at destruction. File and search
// handles share one count, gState.openObjects, raised by a successful open or listing start and
// lowered by a successful close.
DWORD codeOf(Fault fault) {
  switch (fault) {
    case Fault::diskFull:
      return ERROR_DISK_FULL;
    case Fault::accessDenied:
      return ERROR_ACCESS_DENIED;
    // Covers ioError and the two faults without a code of their own here. The answer is never
    // zero, which matters to callers that tell failure by the last error alone.
    default:
      return ERROR_IO_DEVICE;
  }
}

// Sets the last error and answers FALSE for the BOOL calls. Wrappers that return a handle or a
// DWORD drop this answer and return their own failure value.
BOOL fail(Fault fault) {
  SetLastError(codeOf(fault));
  return FALSE;
}

// Halves the request but never turns a non-empty one into zero: 4096 becomes 2048, 3 becomes 1,
// and 1 stays 1. A successful read of zero bytes would mean the end of the file.
DWORD shortened(DWORD count) { return count > 1 ? count / 2 : count; }

HANDLE WINAPI faultyCreateFileW(LPCWSTR path, DWORD access, DWORD share,
                                LPSECURITY_ATTRIBUTES security,
                                DWORD disposition, DWORD flags,
                                HANDLE templateFile) {
  if (const auto f = strike(Call::open)) {
    fail(*f);
    return INVALID_HANDLE_VALUE;
  }
  const HANDLE h = realCalls().CreateFileW(path, access, share, security,
                                           disposition, flags, templateFile);
  // Only a real success counts, so a refused open needs no matching close.
  if (h != INVALID_HANDLE_VALUE) ++gState.openObjects;
  return h;
}

HANDLE WINAPI faultyCreateFileA(LPCSTR path, DWORD access, DWORD share,
                                LPSECURITY_ATTRIBUTES security,
                                DWORD disposition, DWORD flags,
                                HANDLE templateFile) {
  if (const auto f = strike(Call::open)) {
    fail(*f);
    return INVALID_HANDLE_VALUE;
  }
  const HANDLE h = realCalls().CreateFileA(path, access, share, security,
                                           disposition, flags, templateFile);
  if (h != INVALID_HANDLE_VALUE) ++gState.openObjects;
  return h;
}

BOOL WINAPI faultyReadFile(HANDLE h, LPVOID buffer, DWORD count, LPDWORD done,
                           LPOVERLAPPED overlapped) {
  if (const auto f = strike(Call::read)) {
    if (*f != Fault::shortTransfer) {
      // No byte has moved, so the count is cleared lest the caller use a stale one. The pointer
      // may be null, as Win32 allows for overlapped calls.
      if (done != nullptr) *done = 0;
      return fail(*f);
    }
    // The real call stores the shortened count in done and succeeds, so the caller can notice the
    // short read only by comparing done with what it asked for.
    return realCalls().ReadFile(h, buffer, shortened(count), done, overlapped);
  }
  return realCalls().ReadFile(h, buffer, count, done, overlapped);
}

BOOL WINAPI faultyWriteFile(HANDLE h, LPCVOID buffer, DWORD count, LPDWORD done,
                            LPOVERLAPPED overlapped) {
  if (const auto f = strike(Call::write)) {
    if (*f != Fault::shortTransfer) {
      if (done != nullptr) *done = 0;
      return fail(*f);
    }
    return realCalls().WriteFile(h, buffer, shortened(count), done, overlapped);
  }
  return realCalls().WriteFile(h, buffer, count, done, overlapped);
}

DWORD WINAPI faultySetFilePointer(HANDLE h, LONG low, PLONG high,
                                  DWORD method) {
  if (const auto f = strike(Call::seek)) {
    fail(*f);
    // This value can also be the low half of a valid position, so the non-zero last error set by
    // fail is what marks the failure. The real call is skipped and the position stays.
    return INVALID_SET_FILE_POINTER;
  }
  return realCalls().SetFilePointer(h, low, high, method);
}

DWORD WINAPI faultyGetFileSize(HANDLE h, LPDWORD high) {
  if (const auto f = strike(Call::status)) {
    fail(*f);
    // As with the seek, a file's size may have this low half; the last error decides. The high
    // half is left unwritten.
    return INVALID_FILE_SIZE;
  }
  return realCalls().GetFileSize(h, high);
}

BOOL WINAPI faultySetEndOfFile(HANDLE h) {
  if (const auto f = strike(Call::truncate)) return fail(*f);
  return realCalls().SetEndOfFile(h);
}

BOOL WINAPI faultyFlushFileBuffers(HANDLE h) {
  if (const auto f = strike(Call::flush)) return fail(*f);
  return realCalls().FlushFileBuffers(h);
}

BOOL WINAPI faultyCloseHandle(HANDLE h) {
  const auto f = strike(Call::close);
  const BOOL ok = realCalls().CloseHandle(h);  // the handle goes in any case
  // Counts the real result, not the injected one: a close that is made to fail still lowers the
  // count if the handle was released.
  if (ok) --gState.openObjects;
  if (f) return fail(*f);
  return ok;
}

BOOL WINAPI faultyDeleteFileW(LPCWSTR path) {
  if (const auto f = strike(Call::remove)) return fail(*f);
  return realCalls().DeleteFileW(path);
}

BOOL WINAPI faultyMoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags) {
  // Struck before anything moves, so source and target are both intact after an injected failure.
  if (const auto f = strike(Call::rename)) return fail(*f);
  return realCalls().MoveFileExW(from, to, flags);
}

HANDLE WINAPI faultyFindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
  if (const auto f = strike(Call::listStart)) {
    fail(*f);
    // A listing fails with INVALID_HANDLE_VALUE, not null, and no handle exists then for the
    // caller to close.
    return INVALID_HANDLE_VALUE;
  }
  const HANDLE h = realCalls().FindFirstFileW(pattern, data);
  if (h != INVALID_HANDLE_VALUE) ++gState.openObjects;
  return h;
}

HANDLE WINAPI faultyFindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data) {
  if (const auto f = strike(Call::listStart)) {
    fail(*f);
    return INVALID_HANDLE_VALUE;
  }
  const HANDLE h = realCalls().FindFirstFileA(pattern, data);
  if (h != INVALID_HANDLE_VALUE) ++gState.openObjects;
  return h;
}

BOOL WINAPI faultyFindNextFileW(HANDLE h, LPWIN32_FIND_DATAW data) {
  // The code set by fail is never ERROR_NO_MORE_FILES, so a caller that checks the last error can
  // tell a broken listing from a finished one.
  if (const auto f = strike(Call::listNext)) return fail(*f);
  return realCalls().FindNextFileW(h, data);
}

BOOL WINAPI faultyFindNextFileA(HANDLE h, LPWIN32_FIND_DATAA data) {
  if (const auto f = strike(Call::listNext)) return fail(*f);
  return realCalls().FindNextFileA(h, data);
}

BOOL WINAPI faultyFindClose(HANDLE h) {
  // Search handles are counted under Call::close together with file handles, so a fault armed for
  // a close may strike either.
  const auto f = strike(Call::close);
  const BOOL ok = realCalls().FindClose(h);
  if (ok) --gState.openObjects;
  if (f) return fail(*f);
  return ok;
}

DWORD WINAPI faultyGetFileAttributesW(LPCWSTR path) {
  if (const auto f = strike(Call::status)) {
    fail(*f);
    return INVALID_FILE_ATTRIBUTES;
  }
  return realCalls().GetFileAttributesW(path);
}

win32::SystemCalls faultyCalls() {
  // Starts from a copy of the real table, so an entry not assigned below would keep its real call.
  win32::SystemCalls t = realCalls();
  t.CreateFileW = faultyCreateFileW;
  t.CreateFileA = faultyCreateFileA;
  t.ReadFile = faultyReadFile;
  t.WriteFile = faultyWriteFile;
  t.SetFilePointer = faultySetFilePointer;
  t.GetFileSize = faultyGetFileSize;
  t.SetEndOfFile = faultySetEndOfFile;
  t.FlushFileBuffers = faultyFlushFileBuffers;
  t.CloseHandle = faultyCloseHandle;
  t.DeleteFileW = faultyDeleteFileW;
  t.MoveFileExW = faultyMoveFileExW;
  t.FindFirstFileW = faultyFindFirstFileW;
  t.FindNextFileW = faultyFindNextFileW;
  t.FindFirstFileA = faultyFindFirstFileA;
  t.FindNextFileA = faultyFindNextFileA;
  t.FindClose = faultyFindClose;
  t.GetFileAttributesW = faultyGetFileAttributesW;
  return t;
}

}  // namespace

bool fits(Call call, Fault fault) {
  switch (fault) {
    // Seeks are included, since SetFilePointer is a call in this table and has a wrapper.
    case Fault::ioError:
      return true;
    case Fault::diskFull:
      return call == Call::open || call == Call::write ||
             call == Call::truncate || call == Call::flush ||
             call == Call::rename;
    case Fault::accessDenied:
      return call == Call::open || call == Call::remove ||
             call == Call::rename || call == Call::listStart;
    case Fault::interrupted:
      return false;  // no Win32 call is interrupted by a signal
    case Fault::shortTransfer:
      return call == Call::read || call == Call::write;
  }
  return false;
}

FaultInjector::FaultInjector() {
  if (gState.installed) std::abort();  // one injector at a time
  // Assigning a fresh state drops the earlier counts and any armed fault, and clears installed,
  // which is therefore set afterwards.
  gState = detail::InjectorState{};
  gState.installed = true;
  win32::calls() = faultyCalls();
}

FaultInjector::~FaultInjector() {
  // The real table returns before the flag is cleared, so installed stays true as long as the
  // wrappers can be reached.
  win32::calls() = realCalls();
  gState.installed = false;
}

}  // namespace kiv::sys::faults
