// SPDX-License-Identifier: MIT
// The kernel32 calls of the Win32 layer, reached through one table.
//
// Every file, listing and delete or rename call that platform_win32.cc
// makes goes through win32::calls(), never to kernel32 directly. The table
// holds the real calls; a test may put its own in their place (see
// fault_injection.h) to make any call fail, or transfer less, at any step.
//
// Adding a call: add a member below, set it to the real function in
// win32_calls.cc, call it as win32::calls().Name(...), and give the fault
// injector a case for it (fault_injection_win32.cc).
//
// The table is the one process-wide mutable object of the library. It is
// written only by a test, before and after the calls it watches, while no
// other thread uses the library; at all other times it is only read.
#pragma once

#include <windows.h>

namespace kiv::sys::win32 {

struct SystemCalls {
  HANDLE(WINAPI* CreateFileW)
  (LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
  HANDLE(WINAPI* CreateFileA)
  (LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
  BOOL(WINAPI* ReadFile)(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);
  BOOL(WINAPI* WriteFile)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
  DWORD(WINAPI* SetFilePointer)(HANDLE, LONG, PLONG, DWORD);
  DWORD(WINAPI* GetFileSize)(HANDLE, LPDWORD);
  BOOL(WINAPI* SetEndOfFile)(HANDLE);
  BOOL(WINAPI* FlushFileBuffers)(HANDLE);
  BOOL(WINAPI* CloseHandle)(HANDLE);
  BOOL(WINAPI* DeleteFileW)(LPCWSTR);
  BOOL(WINAPI* MoveFileExW)(LPCWSTR, LPCWSTR, DWORD);
  HANDLE(WINAPI* FindFirstFileW)(LPCWSTR, LPWIN32_FIND_DATAW);
  BOOL(WINAPI* FindNextFileW)(HANDLE, LPWIN32_FIND_DATAW);
  HANDLE(WINAPI* FindFirstFileA)(LPCSTR, LPWIN32_FIND_DATAA);
  BOOL(WINAPI* FindNextFileA)(HANDLE, LPWIN32_FIND_DATAA);
  BOOL(WINAPI* FindClose)(HANDLE);
  DWORD(WINAPI* GetFileAttributesW)(LPCWSTR);
};

namespace detail {
extern SystemCalls gSystemCalls;  // defined in win32_calls.cc
}

// The table in force.
inline SystemCalls& calls() { return detail::gSystemCalls; }

// The real calls, as the table holds them at start.
const SystemCalls& realCalls();

}  // namespace kiv::sys::win32
