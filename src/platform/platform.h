// SPDX-License-Identifier: MIT
// The narrow layer through which the library reaches the operating system.
//
// The services mirror the Win32 calls the library is written against, one
// function each, with the same arguments and the same answers: a failure is
// reported the way the Win32 call reports it (kInvalidHandle, 0 or false,
// with getLastError() telling why), never by an exception. Two
// implementations exist: platform_win32.cc over kernel32, and
// platform_posix.cc, a stand-in that gives each service the behaviour the
// library relies on. Nothing outside src/platform/ includes a system header.
//
// What the POSIX stand-in does where Win32 leaves room:
// - Paths are UTF-16 here and bytes for the system: UTF-8, with each byte
//   that is not part of well-formed UTF-8 standing as the lone surrogate
//   U+DC80 + byte (see fileNameToUtf16), so every listed name opens again.
//   A wide path holding any other lone surrogate names no file: the call
//   fails with kErrorInvalidName. "\" and "/" both separate. The "ANSI" code
//   page is UTF-8, and the platform test answers kPlatformWin32NT.
// - Every call sets the per-thread last error: 0 after success (except that
//   createFile* leaves kErrorAlreadyExists when kCreateAlways/kOpenAlways
//   found the file, as Win32 does), the Win32 code of the errno where one
//   fits, some other non-zero value otherwise.
// - File handles keep their position themselves (a seek is no system call).
//   A handle opened with kGenericRead alone and a share mode without
//   kFileShareWrite reads through a 64 KiB read-ahead window: one system
//   read per window, reads of a window or more go to the file directly.
//   Under the Win32 sharing rules no other handle may write such a file
//   meanwhile; on POSIX share modes are not enforced, so a write made
//   through another handle may stay unseen by it until its window moves,
//   and its size is the one it first learnt. Opening an existing file
//   that way reads the window's first bytes at once: a directory or a FIFO
//   refuses the read and so never opens; a read that comes back short tells
//   the size, and only a longer file has its size and type asked of the
//   system, at the first question about its size (a device that reads like
//   a file is refused then). Every other handle checks the type at the
//   open, reads and writes the file directly and sees every write at once.
//   Only regular files open; a directory never does.
// - The listing hands its items out in a fixed order (see findFirstFileW).
// - The user's locale is read from LC_ALL, LC_MESSAGES or LANG.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/text.h"

namespace kiv::sys {

// --- Handles ---------------------------------------------------------------

// A file or listing handle: pointer-sized, opaque.
using Handle = std::intptr_t;
inline constexpr Handle kInvalidHandle = -1;

// --- Constants, with the Win32 values ---------------------------------------

inline constexpr std::uint32_t kGenericRead = 0x80000000u;
inline constexpr std::uint32_t kGenericWrite = 0x40000000u;
inline constexpr std::uint32_t kFileShareRead = 1;
inline constexpr std::uint32_t kFileShareWrite = 2;
inline constexpr std::uint32_t kFileShareDelete = 4;
inline constexpr std::uint32_t kCreateNew = 1;
inline constexpr std::uint32_t kCreateAlways = 2;
inline constexpr std::uint32_t kOpenExisting = 3;
inline constexpr std::uint32_t kOpenAlways = 4;
inline constexpr std::uint32_t kTruncateExisting = 5;
inline constexpr std::uint32_t kFileAttributeDirectory = 0x10;
inline constexpr std::uint32_t kFileAttributeNormal = 0x80;
inline constexpr std::uint32_t kFileBegin = 0;
inline constexpr std::uint32_t kFileCurrent = 1;
inline constexpr std::uint32_t kFileEnd = 2;
inline constexpr std::uint32_t kPlatformWin32NT = 2;   // VER_PLATFORM_WIN32_NT
inline constexpr std::uint32_t kCodePageAnsi = 0;      // CP_ACP
inline constexpr std::uint32_t kCodePageUtf8 = 65001;  // CP_UTF8
inline constexpr std::uint32_t kLocaleIso639LangName = 0x59;
inline constexpr std::uint32_t kLocaleAbbrevLangName = 3;
inline constexpr std::uint32_t kLocaleIso3166CtryName = 0x5A;
inline constexpr std::uint32_t kLocaleAbbrevCtryName = 7;
inline constexpr std::uint32_t kMaxPath = 260;
inline constexpr std::uint32_t kInvalidSetFilePointer = 0xFFFFFFFFu;
inline constexpr std::uint32_t kInvalidFileSize = 0xFFFFFFFFu;

// Last-error values (the Win32 codes) that callers and tests may test for.
// The POSIX stand-in maps errno onto these where one fits and answers some
// other non-zero value otherwise.
inline constexpr std::uint32_t kErrorSuccess = 0;
inline constexpr std::uint32_t kErrorInvalidFunction = 1;
inline constexpr std::uint32_t kErrorFileNotFound = 2;
inline constexpr std::uint32_t kErrorPathNotFound = 3;
inline constexpr std::uint32_t kErrorTooManyOpenFiles = 4;
inline constexpr std::uint32_t kErrorAccessDenied = 5;
inline constexpr std::uint32_t kErrorInvalidHandle = 6;
inline constexpr std::uint32_t kErrorNotEnoughMemory = 8;
inline constexpr std::uint32_t kErrorOutOfMemory = 14;
inline constexpr std::uint32_t kErrorNotSameDevice = 17;
inline constexpr std::uint32_t kErrorNoMoreFiles = 18;
inline constexpr std::uint32_t kErrorGenFailure = 31;
inline constexpr std::uint32_t kErrorFileExists = 80;
inline constexpr std::uint32_t kErrorInvalidParameter = 87;
inline constexpr std::uint32_t kErrorDiskFull = 112;
inline constexpr std::uint32_t kErrorInsufficientBuffer = 122;
inline constexpr std::uint32_t kErrorInvalidName = 123;
inline constexpr std::uint32_t kErrorNegativeSeek = 131;
inline constexpr std::uint32_t kErrorDirNotEmpty = 145;
inline constexpr std::uint32_t kErrorBadPathName = 161;
inline constexpr std::uint32_t kErrorFileNameTooLong = 206;
inline constexpr std::uint32_t kErrorFileTooLarge = 223;
inline constexpr std::uint32_t kErrorDirectoryName = 267;
inline constexpr std::uint32_t kErrorAlreadyExists = 183;
inline constexpr std::uint32_t kErrorInvalidFlags = 1004;
inline constexpr std::uint32_t kErrorIoDevice = 1117;
// Bit 29, which Win32 leaves to applications (the customer bit): no
// system error has it, so a code with it set is never mistaken for one.
inline constexpr std::uint32_t kErrorApplicationBit = 0x20000000u;

// The separator the library puts between a directory and a file name when it
// joins them. Both "\" and "/" in paths given to the library act as
// separators on every platform.
#ifdef _WIN32
inline constexpr WChar kPathSeparator = u'\\';
#else
inline constexpr WChar kPathSeparator = u'/';
#endif

// --- Platform test
// -------------------------------------------------------------

// GetVersionExA with a version record of size 148: the platform identifier,
// or 0 when the query fails. kPlatformWin32NT means that the wide file and
// listing functions take wide paths.
std::uint32_t getVersionPlatformId();

// --- Last error -------------------------------------------------------------

// The calling thread's last-error value; 0 after a service that succeeded.
std::uint32_t getLastError();
void setLastError(std::uint32_t code);

// --- File access ------------------------------------------------------------

// CreateFileW / CreateFileA. A failed open answers kInvalidHandle with the
// reason in getLastError() (kErrorFileNotFound, kErrorPathNotFound when the
// directory is missing, kErrorFileExists for kCreateNew, ...). The caller
// owns the handle and closes it with closeHandle.
Handle createFileW(const WChar* path, std::uint32_t access, std::uint32_t share,
                   void* security, std::uint32_t disposition,
                   std::uint32_t flags, Handle templateFile);
Handle createFileA(const char* path, std::uint32_t access, std::uint32_t share,
                   void* security, std::uint32_t disposition,
                   std::uint32_t flags, Handle templateFile);

// A directory handle through which files in the directory open by name,
// so that the system resolves the directory's path once for many files
// (the catalog scan opens every language file of one directory).
// openDirectoryW answers kInvalidHandle when the directory cannot be opened
// (kErrorPathNotFound when it is missing); the caller closes the handle with
// closeDirectory. createFileInDirectoryW is createFileW for the path
// directory + separator + name, with the same arguments and answers.
// POSIX: open(O_DIRECTORY), then openat() relative to it; Win32 (which has
// no such call in kernel32): the handle keeps the directory's path and
// createFileInDirectoryW joins it with the name for CreateFileW.
Handle openDirectoryW(const WChar* path);
Handle createFileInDirectoryW(Handle directory, const WChar* name,
                              std::uint32_t access, std::uint32_t share,
                              void* security, std::uint32_t disposition,
                              std::uint32_t flags, Handle templateFile);
bool closeDirectory(Handle directory);

// ReadFile / WriteFile at the handle's position, which they advance. `done`
// receives the number of bytes moved; a read at the end of the file succeeds
// with fewer bytes than asked.
bool readFile(Handle h, void* buffer, std::uint32_t count, std::uint32_t* done);
bool writeFile(Handle h, const void* buffer, std::uint32_t count,
               std::uint32_t* done);

// SetFilePointer: moves the position (low, *high as a signed 64-bit value
// when high is given; without it, low alone as a signed 32-bit distance)
// relative to `method` (kFileBegin, kFileCurrent, kFileEnd); answers the
// low half of the new position and stores the high half in *high.
// kInvalidSetFilePointer with a non-zero getLastError() is the only failure
// (a negative position, for one); the position then stays. Positions past
// the end are allowed and change nothing until written.
std::uint32_t setFilePointer(Handle h, std::int32_t low, std::int32_t* high,
                             std::uint32_t method);

// GetFileSize: the low half of the size, the high half in *high.
// 0xFFFFFFFF with a non-zero getLastError() is the only failure.
std::uint32_t getFileSize(Handle h, std::uint32_t* high);

// SetEndOfFile: the file ends at the handle's position.
bool setEndOfFile(Handle h);

// CloseHandle for a file handle.
bool closeHandle(Handle h);

// DeleteFileW, and MoveFileExW with MOVEFILE_REPLACE_EXISTING: the target is
// replaced in one step where the system allows it.
bool deleteFileW(const WChar* path);
bool moveFileReplaceW(const WChar* from, const WChar* to);

// FlushFileBuffers: answers once everything written through the handle (and
// what is needed to read it back) is on stable storage. On POSIX fsync,
// retried after an interruption.
bool flushFileBuffers(Handle h);

// Puts the directory entries of the directory that holds `path` (a file
// just created or moved there) on stable storage, so that a rename survives
// a power loss. On POSIX the directory is opened and fsync'd; a file system
// that cannot flush a directory (EINVAL) counts as done. On Win32 the file
// system records a rename in its own journal, and this answers true.
bool flushDirectoryOf(const WChar* path);

// --- Directory listing -----------------------------------------------------

// One listed item: its attributes (kFileAttributeDirectory for a directory,
// following symbolic links) and its bare name, zero-terminated.
struct FindDataW {
  std::uint32_t attributes;
  WChar fileName[kMaxPath];
};
struct FindDataA {
  std::uint32_t attributes;
  char fileName[kMaxPath];
};

// FindFirstFileW / FindFirstFileA: the pattern is a directory, then a name
// pattern in which "*" stands for any run of characters (the empty one
// too) and letters match without regard to case. Answers kInvalidHandle
// when the directory is missing (kErrorPathNotFound) or nothing matches
// (kErrorFileNotFound), else fills the first item; the caller closes the
// handle with findClose. FindNext* fill the next item or answer false at
// the end (kErrorNoMoreFiles). Win32 lists in the file system's order; the
// POSIX stand-in takes every match at the first call and lists them sorted
// by name, unit by unit after a-z are turned into A-Z ("?" matching one
// unit, "." and ".." left out, names too long for the record skipped).
Handle findFirstFileW(const WChar* pattern, FindDataW* item);
bool findNextFileW(Handle h, FindDataW* item);
Handle findFirstFileA(const char* pattern, FindDataA* item);
bool findNextFileA(Handle h, FindDataA* item);
bool findClose(Handle h);

// --- Memory ----------------------------------------------------------------

// Asks the system to back the whole pages within [begin, begin + size) with
// memory now, in one request, their contents unchanged: for a large block
// that a read is about to fill, which would otherwise stop at every page of
// it for the system to supply one. A hint that changes no answer of any
// caller: true when the pages were backed (or none lies wholly within the
// range), false when the system has no such request or refused it, with
// the last error telling why (kErrorInvalidFunction where there is no such
// request). A range whose last whole page is backed already (memory the
// allocator hands out again) is taken as backed: asking would only walk
// its pages. On POSIX mincore, then madvise(MADV_POPULATE_WRITE) (Linux
// 5.14 on); Win32 has no such request for private memory, whose pages come
// at their first touch, and answers false.
bool prefaultMemory(void* begin, std::size_t size);

// A block of memory mapped on its own, for a large payload that a read is
// about to fill whole: its `size` bytes start at `data`; `base` and `span`
// are the mapping, which reaches past the block and lets it grow in place.
// Null members: no block.
struct MappedBlock {
  std::uint8_t* data = nullptr;
  std::size_t size = 0;
  void* base = nullptr;
  std::size_t span = 0;
};

// Maps a block of `size` bytes (at least one), every byte zero, its pages
// backed before it is returned: on POSIX an anonymous mapping placed on a
// 2 MiB boundary and offered to the system for transparent huge pages
// (madvise(MADV_HUGEPAGE), Linux), so that a large block is supplied in a
// few huge pages instead of one fault per 4 KiB page; the memory of the
// last huge page past the block is given back (MADV_DONTNEED), and that
// page no longer offered for huge pages (MADV_NOHUGEPAGE), so that the
// kernel's background collapse does not fill it again. Each of these
// requests is a hint that changes no byte. A block with a null
// `data`, and the last error telling why, when the system refuses the
// mapping or has none to offer (Win32, whose private pages come at their
// first touch from any allocation alike: kErrorInvalidFunction).
MappedBlock mapBlock(std::size_t size);
// Makes a block of mapBlock `size` bytes long (at least one) where it lies,
// for a new payload of that size: the pages past the new size are given
// back as above, new ones backed; the contents are undefined. False, the block
// unchanged, when its mapping cannot hold that many bytes.
bool resizeBlock(MappedBlock& block, std::size_t size);
// Releases a block of mapBlock; a block with null members is left alone.
void unmapBlock(const MappedBlock& block) noexcept;

// --- User's locale ---------------------------------------------------------

// GetUserDefaultLCID. On POSIX a fixed token that stands for "the user's
// locale", the only locale getLocaleInfoA answers for.
std::uint32_t getUserDefaultLCID();

// GetLocaleInfoA: writes the answer for `type` (one of the kLocale*
// constants) with its terminating zero into buffer, at most `size` bytes;
// answers the number of bytes written, terminator included, or 0 on failure
// (kErrorInsufficientBuffer when the answer and its terminator do not fit).
// size 0 asks for the size needed without writing. On POSIX the answers
// come from the first non-empty of LC_ALL, LC_MESSAGES, LANG (read at each
// call) in the form ll_CC.codeset@modifier: ll for kLocaleIso639LangName,
// CC for kLocaleIso3166CtryName, each only when present and 1 to 8 ASCII
// letters or digits; "C" and "POSIX" mean no locale; the abbreviated names
// always fail.
int getLocaleInfoA(std::uint32_t locale, std::uint32_t type, char* buffer,
                   int size);

// --- Code pages ------------------------------------------------------------

// WideCharToMultiByte / MultiByteToWideChar with no flags and no default
// character. srcLength -1 takes the source up to and including its
// terminating zero, which is then converted and counted too. With dstSize 0
// they answer the size needed; otherwise the number of units written, or 0
// on failure (kErrorInsufficientBuffer when the buffer is too small). On
// POSIX kCodePageAnsi and kCodePageUtf8 are both UTF-8; unpaired surrogates
// and ill-formed UTF-8 become U+FFFD.
int wideCharToMultiByte(std::uint32_t codePage, std::uint32_t flags,
                        const WChar* src, int srcLength, char* dst,
                        int dstSize);
int multiByteToWideChar(std::uint32_t codePage, std::uint32_t flags,
                        const char* src, int srcLength, WChar* dst,
                        int dstSize);

}  // namespace kiv::sys
