// SPDX-License-Identifier: MIT
#include "platform/win32/win32_calls.h"

namespace kiv::sys::win32 {
namespace {

const SystemCalls kReal = {
    ::CreateFileW,        ::CreateFileA,    ::ReadFile,      ::WriteFile,
    ::SetFilePointer,     ::GetFileSize,    ::SetEndOfFile,  ::FlushFileBuffers,
    ::CloseHandle,        ::DeleteFileW,    ::MoveFileExW,   ::FindFirstFileW,
    ::FindNextFileW,      ::FindFirstFileA, ::FindNextFileA, ::FindClose,
    ::GetFileAttributesW,
};

}  // namespace

// See win32_calls.h: the one mutable object, changed only by tests.
SystemCalls detail::gSystemCalls = kReal;

const SystemCalls& realCalls() { return kReal; }

}  // namespace kiv::sys::win32
