// SPDX-License-Identifier: MIT
// The platform services over kernel32: each function is the Win32 call of
// the same name, with the library's types converted to the system's.
#include <windows.h>

#include <cstring>
#include <new>

#include "platform/platform.h"
#include "platform/win32/win32_calls.h"

namespace kiv::sys {
namespace {

// Carries file, search, locale and text requests to Windows and hands back results in the
// library's own types. File and search calls go through the table that win32::calls() returns;
// version, last-error, locale and conversion calls go straight to the system. A failure shows in
// the return value, with the reason mostly in the thread's last-error code, which must be read
// before another call replaces it. Directory handles are heap objects holding a path:
// openDirectoryW makes one, createFileInDirectoryW puts names after its prefix, and closeDirectory
// frees it.
static_assert(sizeof(wchar_t) == sizeof(WChar), "wchar_t is UTF-16 here");
// Five DWORDs and a 128-byte text make 148, the size getVersionPlatformId writes into the record.
static_assert(sizeof(OSVERSIONINFOA) == 148, "version record of 148 bytes");
// cFileName holds MAX_PATH units, so copyItem's terminator at kMaxPath - 1 falls on the last unit
// of a full name.
static_assert(MAX_PATH == kMaxPath, "find records hold MAX_PATH units");
// getFileSize lets the system write a DWORD through a uint32_t pointer, so the widths must agree;
// setFilePointer needs the same of LONG.
static_assert(sizeof(DWORD) == sizeof(std::uint32_t), "DWORD is 32 bits");
static_assert(sizeof(LONG) == sizeof(std::int32_t), "LONG is 32 bits");
static_assert(sizeof(HANDLE) == sizeof(Handle), "handles are pointer-sized");

// The last-error values callers test for are kernel32's own.
static_assert(kErrorInvalidFunction == ERROR_INVALID_FUNCTION &&
                  kErrorFileNotFound == ERROR_FILE_NOT_FOUND &&
                  kErrorPathNotFound == ERROR_PATH_NOT_FOUND &&
                  kErrorTooManyOpenFiles == ERROR_TOO_MANY_OPEN_FILES &&
                  kErrorAccessDenied == ERROR_ACCESS_DENIED &&
                  kErrorInvalidHandle == ERROR_INVALID_HANDLE &&
                  kErrorNotEnoughMemory == ERROR_NOT_ENOUGH_MEMORY &&
                  kErrorOutOfMemory == ERROR_OUTOFMEMORY &&
                  kErrorNotSameDevice == ERROR_NOT_SAME_DEVICE &&
                  kErrorNoMoreFiles == ERROR_NO_MORE_FILES &&
                  kErrorGenFailure == ERROR_GEN_FAILURE &&
                  kErrorFileExists == ERROR_FILE_EXISTS &&
                  kErrorInvalidParameter == ERROR_INVALID_PARAMETER &&
                  kErrorDiskFull == ERROR_DISK_FULL &&
                  kErrorInsufficientBuffer == ERROR_INSUFFICIENT_BUFFER &&
                  kErrorInvalidName == ERROR_INVALID_NAME &&
                  kErrorNegativeSeek == ERROR_NEGATIVE_SEEK &&
                  kErrorDirNotEmpty == ERROR_DIR_NOT_EMPTY &&
                  kErrorBadPathName == ERROR_BAD_PATHNAME &&
                  kErrorFileNameTooLong == ERROR_FILENAME_EXCED_RANGE &&
                  kErrorFileTooLarge == ERROR_FILE_TOO_LARGE &&
                  kErrorDirectoryName == ERROR_DIRECTORY &&
                  kErrorAlreadyExists == ERROR_ALREADY_EXISTS &&
                  kErrorInvalidFlags == ERROR_INVALID_FLAGS &&
                  kErrorIoDevice == ERROR_IO_DEVICE,
              "the error codes are kernel32's");

HANDLE toSystem(Handle h) { return reinterpret_cast<HANDLE>(h); }
Handle fromSystem(HANDLE h) { return reinterpret_cast<Handle>(h); }
// Reinterprets the pointer without copying, so the text must stay alive for the whole system call.
const wchar_t* toSystem(const WChar* s) {
  return reinterpret_cast<const wchar_t*>(s);
}

// Keeps only the attributes and the long name of a find record. The last unit is forced to zero,
// so the name is terminated whatever the record held; a name of 259 units or fewer is unchanged by
// this.
void copyItem(const WIN32_FIND_DATAW& from, FindDataW* to) {
  to->attributes = from.dwFileAttributes;
  std::memcpy(to->fileName, from.cFileName, sizeof(to->fileName));
  to->fileName[kMaxPath - 1] = 0;
}

void copyItem(const WIN32_FIND_DATAA& from, FindDataA* to) {
  to->attributes = from.dwFileAttributes;
  std::memcpy(to->fileName, from.cFileName, sizeof(to->fileName));
  to->fileName[kMaxPath - 1] = 0;
}

}  // namespace

// A failed query gives 0, so a caller can't tell failure from a platform id of 0.
std::uint32_t getVersionPlatformId() {
  OSVERSIONINFOA info;
  std::memset(&info, 0, sizeof(info));
  // The system reads this field to learn which record layout it was given, so it must be set
  // before the call.
  info.dwOSVersionInfoSize = 148;
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
  const BOOL ok = GetVersionExA(&info);
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
  return ok ? info.dwPlatformId : 0;
}

std::uint32_t getLastError() { return GetLastError(); }
void setLastError(std::uint32_t code) { SetLastError(code); }

// Failure comes back as INVALID_HANDLE_VALUE, not null. A non-null security argument must point to
// a SECURITY_ATTRIBUTES.
Handle createFileW(const WChar* path, std::uint32_t access, std::uint32_t share,
                   void* security, std::uint32_t disposition,
                   std::uint32_t flags, Handle templateFile) {
  return fromSystem(
      win32::calls().CreateFileW(toSystem(path), access, share,
                                 static_cast<LPSECURITY_ATTRIBUTES>(security),
                                 disposition, flags, toSystem(templateFile)));
}

Handle createFileA(const char* path, std::uint32_t access, std::uint32_t share,
                   void* security, std::uint32_t disposition,
                   std::uint32_t flags, Handle templateFile) {
  return fromSystem(win32::calls().CreateFileA(
      path, access, share, static_cast<LPSECURITY_ATTRIBUTES>(security),
      disposition, flags, toSystem(templateFile)));
}

namespace {

// What openDirectoryW hands out: the directory's path, ready for a name.
struct DirectoryObject {
  // Either empty or ending in a separator, so a name can be appended directly.
  WString prefix;
};

}  // namespace

// Checks that the path names a directory but keeps no system handle on it. The result is a
// DirectoryObject address, good only for createFileInDirectoryW and closeDirectory.
Handle openDirectoryW(const WChar* path) {
  if (path == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return kInvalidHandle;
  }
  // An empty path stands for the current directory, which the system must be asked about as ".";
  // the stored prefix stays empty.
  const DWORD attributes =
      win32::calls().GetFileAttributesW(toSystem(path[0] == 0 ? u"." : path));
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = GetLastError();
    // A missing file or directory is "path not found", as for a listing.
    SetLastError(code == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : code);
    return kInvalidHandle;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return kInvalidHandle;
  }
  // The nothrow form turns a failed allocation into an error code; the string work below can still
  // throw and is caught for the same reason.
  auto* object = new (std::nothrow) DirectoryObject;
  if (object == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return kInvalidHandle;
  }
  try {
    object->prefix = path;
    // "C:\data" becomes "C:\data\", while "C:\data/" stays as it is. An empty prefix must stay
    // empty: a lone backslash would mean the root of the drive.
    if (!object->prefix.empty() && object->prefix.back() != u'\\' &&
        object->prefix.back() != u'/') {
      object->prefix += u'\\';
    }
  } catch (...) {
    delete object;
    // Set after the delete, so that freeing the object can't disturb the code.
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return kInvalidHandle;
  }
  SetLastError(0);
  return reinterpret_cast<Handle>(object);
}

Handle createFileInDirectoryW(Handle directory, const WChar* name,
                              std::uint32_t access, std::uint32_t share,
                              void* security, std::uint32_t disposition,
                              std::uint32_t flags, Handle templateFile) {
  // Both values must be turned away before the handle is used as a pointer.
  if (directory == kInvalidHandle || directory == 0 || name == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return kInvalidHandle;
  }
  const auto* d = reinterpret_cast<const DirectoryObject*>(directory);
  WString path;
  try {
    path = d->prefix;
    path += name;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return kInvalidHandle;
  }
  return createFileW(path.c_str(), access, share, security, disposition, flags,
                     templateFile);
}

// Call exactly once for each handle from openDirectoryW; the handle dangles afterwards.
bool closeDirectory(Handle directory) {
  if (directory == kInvalidHandle || directory == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  delete reinterpret_cast<DirectoryObject*>(directory);
  SetLastError(0);
  return true;
}

// Reads at the file pointer and moves it on. At the end of a file this returns true with *done at
// 0, so callers must look at the count as well as the result.
bool readFile(Handle h, void* buffer, std::uint32_t count,
              std::uint32_t* done) {
  DWORD n = 0;
  const BOOL ok =
      win32::calls().ReadFile(toSystem(h), buffer, count, &n, nullptr);
  // The system needs a place for the count when no OVERLAPPED is given, so n is always passed and
  // done may be null.
  if (done != nullptr) *done = n;
  return ok != 0;
}

bool writeFile(Handle h, const void* buffer, std::uint32_t count,
               std::uint32_t* done) {
  DWORD n = 0;
  const BOOL ok =
      win32::calls().WriteFile(toSystem(h), buffer, count, &n, nullptr);
  if (done != nullptr) *done = n;
  return ok != 0;
}

// Returns the low half of the new position and puts the high half in *high: position 0x140000000
// gives 0x40000000 and 1. With high given, 0xFFFFFFFF can be a valid low half, and only the last
// error tells it from failure. With high null, low alone is the signed distance.
std::uint32_t setFilePointer(Handle h, std::int32_t low, std::int32_t* high,
                             std::uint32_t method) {
  return win32::calls().SetFilePointer(toSystem(h), low,
                                       reinterpret_cast<PLONG>(high), method);
}

// As with setFilePointer, a result of 0xFFFFFFFF needs the last error to decide whether it is a
// size or a failure.
std::uint32_t getFileSize(Handle h, std::uint32_t* high) {
  return win32::calls().GetFileSize(toSystem(h),
                                    reinterpret_cast<LPDWORD>(high));
}

// Cuts or extends the file at its current pointer, so setFilePointer has to come first.
bool setEndOfFile(Handle h) {
  return win32::calls().SetEndOfFile(toSystem(h)) != 0;
}

bool closeHandle(Handle h) {
  return win32::calls().CloseHandle(toSystem(h)) != 0;
}

bool flushFileBuffers(Handle h) {
  return win32::calls().FlushFileBuffers(toSystem(h)) != 0;
}

// Makes no file system call and ignores the path, so it succeeds even for null.
bool flushDirectoryOf(const WChar*) {
  SetLastError(0);
  return true;
}

bool deleteFileW(const WChar* path) {
  return win32::calls().DeleteFileW(toSystem(path)) != 0;
}

// Without MOVEFILE_COPY_ALLOWED, moving a file to another volume fails with ERROR_NOT_SAME_DEVICE
// instead of copying it.
bool moveFileReplaceW(const WChar* from, const WChar* to) {
  return win32::calls().MoveFileExW(toSystem(from), toSystem(to),
                                    MOVEFILE_REPLACE_EXISTING) != 0;
}

// Success already delivers the first entry, so process item before calling findNextFileW. On
// failure item is left untouched. Close the handle with findClose, not closeHandle.
Handle findFirstFileW(const WChar* pattern, FindDataW* item) {
  WIN32_FIND_DATAW data;
  const HANDLE h = win32::calls().FindFirstFileW(toSystem(pattern), &data);
  if (h != INVALID_HANDLE_VALUE) copyItem(data, item);
  return fromSystem(h);
}

// False means either the end or an error; ERROR_NO_MORE_FILES as the last error marks the end.
bool findNextFileW(Handle h, FindDataW* item) {
  WIN32_FIND_DATAW data;
  if (!win32::calls().FindNextFileW(toSystem(h), &data)) return false;
  copyItem(data, item);
  return true;
}

Handle findFirstFileA(const char* pattern, FindDataA* item) {
  WIN32_FIND_DATAA data;
  const HANDLE h = win32::calls().FindFirstFileA(pattern, &data);
  if (h != INVALID_HANDLE_VALUE) copyItem(data, item);
  return fromSystem(h);
}

bool findNextFileA(Handle h, FindDataA* item) {
  WIN32_FIND_DATAA data;
  if (!win32::calls().FindNextFileA(toSystem(h), &data)) return false;
  copyItem(data, item);
  return true;
}

bool findClose(Handle h) { return win32::calls().FindClose(toSystem(h)) != 0; }

std::uint32_t getUserDefaultLCID() { return GetUserDefaultLCID(); }

int getLocaleInfoA(std::uint32_t locale, std::uint32_t type, char* buffer,
                   int size) {
  return GetLocaleInfoA(locale, type, buffer, size);
}

// A srcLength of -1 takes src up to and including its zero, and a dstSize of 0 only returns the
// bytes needed. The two null arguments are required for UTF-8, where the system accepts no default
// character.
int wideCharToMultiByte(std::uint32_t codePage, std::uint32_t flags,
                        const WChar* src, int srcLength, char* dst,
                        int dstSize) {
  return WideCharToMultiByte(codePage, flags, toSystem(src), srcLength, dst,
                             dstSize, nullptr, nullptr);
}

// Here dstSize counts UTF-16 units, not bytes.
int multiByteToWideChar(std::uint32_t codePage, std::uint32_t flags,
                        const char* src, int srcLength, WChar* dst,
                        int dstSize) {
  return MultiByteToWideChar(codePage, flags, src, srcLength,
                             reinterpret_cast<wchar_t*>(dst), dstSize);
}

bool prefaultMemory(void*, std::size_t) {
  // Private pages come at their first touch; there is nothing to ask for.
  SetLastError(ERROR_INVALID_FUNCTION);
  return false;
}

MappedBlock mapBlock(std::size_t) {
  // Private pages come at their first touch from any allocation alike; a
  // mapping of its own would only cost a system call.
  SetLastError(ERROR_INVALID_FUNCTION);
  return {};
}

// Leaves the block and the last error as they were.
bool resizeBlock(MappedBlock&, std::size_t) { return false; }

// Nothing to release, since mapBlock only returns an empty block.
void unmapBlock(const MappedBlock&) noexcept {}

}  // namespace kiv::sys
