// SPDX-License-Identifier: MIT
// The fault injector over the Win32 call table.
#include "platform/testing/fault_injection.h"
#include "platform/testing/fault_injection_state.h"
#include "platform/win32/win32_calls.h"

namespace kiv::sys::faults {
namespace detail {
namespace {

using win32::realCalls;

// Gives each replaced Win32 call a wrapper with the same signature and calling convention that
// passes the real call, as a lambda, to a shared run helper. The helper counts the call through
// strike and, when a fault hits, sets the last error from the mapping here and answers that call's
// own failure value: FALSE, an invalid handle or an invalid size, position or attribute value.
// Faults without a code of their own become ERROR_IO_DEVICE. Wrappers go through realCalls(), so
// the swapped table never leads back into them.
DWORD codeOf(Fault fault) {
  switch (fault) {
    case Fault::diskFull:
      return ERROR_DISK_FULL;
    case Fault::accessDenied:
      return ERROR_ACCESS_DENIED;
    default:
      return ERROR_IO_DEVICE;
  }
}

BOOL fail(Fault fault) {
  SetLastError(codeOf(fault));
  return FALSE;
}

// Win32 reports success as any nonzero BOOL, the reverse of the zero that POSIX closes answer.
bool closedOk(BOOL ok) { return ok != FALSE; }

// A read or write that fails moves nothing.
auto failTransfer(LPDWORD done) {
  // The real call is skipped on a fault, so the byte count must be cleared here or the caller
  // would see a stale one. The pointer may be null, as Win32 allows for overlapped transfers.
  return [done](Fault fault) {
    if (done != nullptr) *done = 0;
    return fail(fault);
  };
}

// The failure result of a call that answers a handle, a position or a size.
template <typename Result>
auto failWith(Result result) {
  // The result keeps the type it was passed in, which has to convert to what the real call
  // returns, since runPlain takes its return type from there.
  return [result](Fault fault) {
    fail(fault);
    return result;
  };
}

// CreateFileW and CreateFileA, which differ only in the path's units.
template <auto kReal, typename Char>
HANDLE WINAPI faultyCreateFile(const Char* path, DWORD access, DWORD share,
                               LPSECURITY_ATTRIBUTES security,
                               DWORD disposition, DWORD flags,
                               HANDLE templateFile) {
  return runOpen(Call::open, INVALID_HANDLE_VALUE, fail, [&] {
    // kReal is a pointer to a member of the call table, so one body serves both entries; the
    // parentheses are needed because a call binds tighter than the member access.
    return (realCalls().*kReal)(path, access, share, security, disposition,
                                flags, templateFile);
  });
}

// On a short transfer the real ReadFile gets the halved count and fills done itself: asked for
// 4096 bytes, it reads at most 2048 and reports success.
BOOL WINAPI faultyReadFile(HANDLE h, LPVOID buffer, DWORD count, LPDWORD done,
                           LPOVERLAPPED overlapped) {
  return runTransfer(Call::read, count, failTransfer(done), [&](DWORD n) {
    return realCalls().ReadFile(h, buffer, n, done, overlapped);
  });
}

BOOL WINAPI faultyWriteFile(HANDLE h, LPCVOID buffer, DWORD count, LPDWORD done,
                            LPOVERLAPPED overlapped) {
  return runTransfer(Call::write, count, failTransfer(done), [&](DWORD n) {
    return realCalls().WriteFile(h, buffer, n, done, overlapped);
  });
}

// The failure value can also be the low half of a valid position, so callers need the last error
// to tell them apart; failWith sets it. The high part is left untouched when a fault strikes.
DWORD WINAPI faultySetFilePointer(HANDLE h, LONG low, PLONG high,
                                  DWORD method) {
  return runPlain(Call::seek, failWith(INVALID_SET_FILE_POINTER), [&] {
    return realCalls().SetFilePointer(h, low, high, method);
  });
}

DWORD WINAPI faultyGetFileSize(HANDLE h, LPDWORD high) {
  return runPlain(Call::status, failWith(INVALID_FILE_SIZE),
                  [&] { return realCalls().GetFileSize(h, high); });
}

// The end is set at the current file position, so a seek made beforehand is counted apart, under
// Call::seek.
BOOL WINAPI faultySetEndOfFile(HANDLE h) {
  return runPlain(Call::truncate, fail,
                  [&] { return realCalls().SetEndOfFile(h); });
}

BOOL WINAPI faultyFlushFileBuffers(HANDLE h) {
  return runPlain(Call::flush, fail,
                  [&] { return realCalls().FlushFileBuffers(h); });
}

// Shares the close count with FindClose, so a k-th close may fall on a file or on a listing.
BOOL WINAPI faultyCloseHandle(HANDLE h) {
  return runClose(closedOk, fail, [&] { return realCalls().CloseHandle(h); });
}

BOOL WINAPI faultyDeleteFileW(LPCWSTR path) {
  return runPlain(Call::remove, fail,
                  [&] { return realCalls().DeleteFileW(path); });
}

BOOL WINAPI faultyMoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags) {
  return runPlain(Call::rename, fail,
                  [&] { return realCalls().MoveFileExW(from, to, flags); });
}

// This call also delivers the first item, so listNext counts begin with the second. A search that
// answers INVALID_HANDLE_VALUE adds no open object.
HANDLE WINAPI faultyFindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
  return runOpen(Call::listStart, INVALID_HANDLE_VALUE, fail,
                 [&] { return realCalls().FindFirstFileW(pattern, data); });
}

HANDLE WINAPI faultyFindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data) {
  return runOpen(Call::listStart, INVALID_HANDLE_VALUE, fail,
                 [&] { return realCalls().FindFirstFileA(pattern, data); });
}

// A real end of the listing also answers FALSE, with ERROR_NO_MORE_FILES; a struck call differs
// only in its error code.
BOOL WINAPI faultyFindNextFileW(HANDLE h, LPWIN32_FIND_DATAW data) {
  return runPlain(Call::listNext, fail,
                  [&] { return realCalls().FindNextFileW(h, data); });
}

BOOL WINAPI faultyFindNextFileA(HANDLE h, LPWIN32_FIND_DATAA data) {
  return runPlain(Call::listNext, fail,
                  [&] { return realCalls().FindNextFileA(h, data); });
}

BOOL WINAPI faultyFindClose(HANDLE h) {
  return runClose(closedOk, fail, [&] { return realCalls().FindClose(h); });
}

// Counted as a status call together with GetFileSize.
DWORD WINAPI faultyGetFileAttributesW(LPCWSTR path) {
  return runPlain(Call::status, failWith(INVALID_FILE_ATTRIBUTES),
                  [&] { return realCalls().GetFileAttributesW(path); });
}

win32::SystemCalls faultyCalls() {
  win32::SystemCalls t = realCalls();
  // The wide and narrow entries are separate instances, yet both count under Call::open.
  t.CreateFileW = faultyCreateFile<&win32::SystemCalls::CreateFileW, WCHAR>;
  t.CreateFileA = faultyCreateFile<&win32::SystemCalls::CreateFileA, CHAR>;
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

// Lets fits allow an I/O error on a seek, unlike the POSIX side, and refuse it for memory, which
// no wrapper here counts.
bool isSystemCall(Call call) {
  return call != Call::memory;  // no request about memory is made here
}

bool isInterruptible(Call) {
  return false;  // no Win32 call is interrupted by a signal
}

void installCalls(bool faulty) {
  win32::calls() = faulty ? faultyCalls() : realCalls();
}

}  // namespace detail
}  // namespace kiv::sys::faults
