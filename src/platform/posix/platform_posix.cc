// SPDX-License-Identifier: MIT
// The POSIX stand-in for the Win32 services: last error, platform test,
// user's locale, code pages, delete and rename, the memory hint. Files are in
// posix_file.cc, the directory listing in posix_find.cc.
//
// The "ANSI" code page here is UTF-8, the platform test answers NT (wide
// paths work everywhere), and the user's locale comes from the environment.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/posix/posix_calls.h"
#include "platform/posix/posix_support.h"
#include "platform/utf_convert.h"

namespace kiv::sys {
namespace {

// Win32's per-thread last-error value has no POSIX counterpart; this is
// the one piece of mutable state of the library, per thread as on Win32.
// Every service sets it, so its access must be cheap: the initial-exec
// model reaches it through the thread pointer instead of a call into the
// dynamic loader (4 bytes of the static TLS space the loader keeps spare
// for libraries, also when the library is opened at run time).
#if defined(__GNUC__) && defined(__ELF__)
#define KIV_FAST_TLS __attribute__((tls_model("initial-exec")))
#else
#define KIV_FAST_TLS
#endif
KIV_FAST_TLS thread_local std::uint32_t tLastError = 0;

// The value getUserDefaultLCID answers: Win32's LOCALE_USER_DEFAULT. The
// locale queries answer for this one token only.
constexpr std::uint32_t kUserLocaleToken = 0x0400;

// Longest part that a locale query answers (Win32 allows 9 bytes with the
// terminator for the ISO names).
constexpr std::size_t kMaxLocalePart = 8;

}  // namespace

namespace posix {

void setLastErrorFromErrno(int err) {
  std::uint32_t code;
  switch (err) {
    case ENOENT:
      code = kErrorFileNotFound;
      break;
    case ENOTDIR:
      code = kErrorPathNotFound;
      break;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      code = kErrorAccessDenied;
      break;
    case EBADF:
      code = kErrorInvalidHandle;
      break;
    case EEXIST:
      code = kErrorFileExists;
      break;
    case EINVAL:
      code = kErrorInvalidParameter;
      break;
    case EMFILE:
    case ENFILE:
      code = kErrorTooManyOpenFiles;
      break;
    case ENOMEM:
      code = kErrorNotEnoughMemory;
      break;
    case EXDEV:
      code = kErrorNotSameDevice;
      break;
    case ENOSPC:
      code = kErrorDiskFull;
      break;
    case ENOTEMPTY:
      code = kErrorDirNotEmpty;
      break;
    case ENAMETOOLONG:
      code = kErrorFileNameTooLong;
      break;
    case EFBIG:
      code = kErrorFileTooLarge;
      break;
    case EIO:
      code = kErrorIoDevice;
      break;
    case 0:
      code = kErrorGenFailure;
      break;
    default:
      // In the application range: never 0, never a real code.
      code = kErrorApplicationBit | static_cast<std::uint32_t>(err);
      break;
  }
  tLastError = code;
}

namespace {

// A UTF-8 path with every "\" turned into "/".
std::string withSlashes(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

}  // namespace

std::string systemPathA(const char* path) { return withSlashes(path); }

bool systemPath(const WChar* path, std::string& out) {
  if (!fileNameFromUtf16(path, out)) {
    tLastError = kErrorInvalidName;
    return false;
  }
  // Most paths hold no "\": one search (memchr) spares them the rewrite.
  const std::size_t first = out.find('\\');
  if (first != std::string::npos) {
    std::replace(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
                 '\\', '/');
  }
  return true;
}

}  // namespace posix

// --- Last error --------------------------------------------------------------

std::uint32_t getLastError() { return tLastError; }
void setLastError(std::uint32_t code) { tLastError = code; }

// --- Platform test
// ---------------------------------------------------------------

std::uint32_t getVersionPlatformId() {
  tLastError = 0;
  return kPlatformWin32NT;
}

// --- Delete and rename ------------------------------------------------------

bool deleteFileW(const WChar* path) {
  if (path == nullptr) {
    tLastError = kErrorInvalidParameter;
    return false;
  }
  std::string name;
  if (!posix::systemPath(path, name)) return false;
  if (posix::calls().unlinkat(AT_FDCWD, name.c_str(), 0) != 0) {
    posix::setLastErrorFromErrno(errno);
    return false;
  }
  tLastError = 0;
  return true;
}

bool moveFileReplaceW(const WChar* from, const WChar* to) {
  if (from == nullptr || to == nullptr) {
    tLastError = kErrorInvalidParameter;
    return false;
  }
  std::string source, target;
  if (!posix::systemPath(from, source) || !posix::systemPath(to, target)) {
    return false;
  }
  if (posix::calls().rename(source.c_str(), target.c_str()) != 0) {
    posix::setLastErrorFromErrno(errno);
    return false;
  }
  tLastError = 0;
  return true;
}

bool flushDirectoryOf(const WChar* path) {
  if (path == nullptr) {
    tLastError = kErrorInvalidParameter;
    return false;
  }
  std::string directory;
  try {
    if (!posix::systemPath(path, directory)) return false;
  } catch (const std::bad_alloc&) {
    tLastError = kErrorNotEnoughMemory;
    return false;
  }
  const std::size_t slash = directory.find_last_of('/');
  if (slash == std::string::npos) {
    directory = ".";
  } else {
    directory.resize(slash == 0 ? 1 : slash);
  }
  int fd;
  do {
    fd = posix::calls().openat(AT_FDCWD, directory.c_str(),
                               O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    posix::setLastErrorFromErrno(errno);
    return false;
  }
  int rc;
  do {
    rc = posix::calls().fsync(fd);
  } while (rc != 0 && errno == EINTR);
  const int err = errno;
  posix::calls().close(fd);
  if (rc != 0 && err != EINVAL) {
    posix::setLastErrorFromErrno(err);
    return false;
  }
  tLastError = 0;
  return true;
}

// --- User's locale
// ------------------------------------------------------------

std::uint32_t getUserDefaultLCID() {
  tLastError = 0;
  return kUserLocaleToken;
}

namespace {

// The language and country parts of the user's message locale, taken from
// the first non-empty of LC_ALL, LC_MESSAGES and LANG in the form
// language_COUNTRY.codeset@modifier. Empty parts mean "not known". "C" and
// "POSIX" name no language at all. A part is used only when it is 1 to
// kMaxLocalePart ASCII letters or digits: anything else is no ISO code.
struct LocaleParts {
  std::string language;
  std::string country;
};

bool isPlausiblePart(std::string_view part) {
  if (part.empty() || part.size() > kMaxLocalePart) return false;
  for (char c : part) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                       (c >= '0' && c <= '9');
    if (!alnum) return false;
  }
  return true;
}

LocaleParts readUserLocale() {
  const char* value = nullptr;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(name);
    if (v != nullptr && *v != '\0') {
      value = v;
      break;
    }
  }
  LocaleParts parts;
  if (value == nullptr) return parts;
  std::string_view text(value);
  text = text.substr(0, text.find_first_of(".@"));  // drop codeset, modifier
  const std::size_t underscore = text.find('_');
  const std::string_view language = text.substr(0, underscore);
  if (language == "C" || language == "POSIX") return parts;
  if (isPlausiblePart(language)) parts.language = std::string(language);
  if (underscore != std::string_view::npos) {
    const std::string_view country = text.substr(underscore + 1);
    if (isPlausiblePart(country)) parts.country = std::string(country);
  }
  return parts;
}

}  // namespace

int getLocaleInfoA(std::uint32_t locale, std::uint32_t type, char* buffer,
                   int size) {
  if (locale != kUserLocaleToken || size < 0 ||
      (size > 0 && buffer == nullptr)) {
    tLastError = kErrorInvalidParameter;
    return 0;
  }
  const LocaleParts parts = readUserLocale();
  const std::string* answer = nullptr;
  if (type == kLocaleIso639LangName) {
    answer = &parts.language;
  } else if (type == kLocaleIso3166CtryName) {
    answer = &parts.country;
  }
  // The abbreviated names (and every other type) have no source here.
  if (answer == nullptr || answer->empty()) {
    tLastError = kErrorInvalidFlags;  // nothing known for this type
    return 0;
  }
  const int needed = static_cast<int>(answer->size()) + 1;
  if (size == 0) {  // a size query, as on Win32
    tLastError = 0;
    return needed;
  }
  if (needed > size) {
    tLastError = kErrorInsufficientBuffer;
    return 0;
  }
  std::memcpy(buffer, answer->c_str(), static_cast<std::size_t>(needed));
  tLastError = 0;
  return needed;
}

// --- Code pages --------------------------------------------------------------

namespace {

bool isUtf8CodePage(std::uint32_t codePage) {
  return codePage == kCodePageAnsi || codePage == kCodePageUtf8;
}

// The argument check of both conversions: what the stand-in refuses with
// kErrorInvalidParameter.
template <typename Src, typename Dst>
bool validConversion(std::uint32_t codePage, std::uint32_t flags,
                     const Src* src, int srcLength, const Dst* dst,
                     int dstSize) {
  return isUtf8CodePage(codePage) && flags == 0 && src != nullptr &&
         srcLength != 0 && srcLength >= -1 && dstSize >= 0 &&
         (dstSize == 0 || dst != nullptr);
}

// Shared tail of both conversions: the size query, the buffer check, the copy.
template <typename Unit, typename Text>
int deliver(const Text& converted, Unit* dst, int dstSize) {
  const std::size_t n = converted.size();
  if (n > static_cast<std::size_t>(INT32_MAX)) {
    tLastError = kErrorInvalidParameter;
    return 0;
  }
  if (dstSize == 0) {
    tLastError = 0;
    return static_cast<int>(n);
  }
  if (n > static_cast<std::size_t>(dstSize)) {
    tLastError = kErrorInsufficientBuffer;
    return 0;
  }
  std::memcpy(dst, converted.data(), n * sizeof(Unit));
  tLastError = 0;
  return static_cast<int>(n);
}

}  // namespace

int wideCharToMultiByte(std::uint32_t codePage, std::uint32_t flags,
                        const WChar* src, int srcLength, char* dst,
                        int dstSize) {
  if (!validConversion(codePage, flags, src, srcLength, dst, dstSize)) {
    tLastError = kErrorInvalidParameter;
    return 0;
  }
  // With length -1 the terminator is converted too, and so counted.
  const std::u16string_view source =
      srcLength == -1
          ? std::u16string_view(src, std::char_traits<WChar>::length(src) + 1)
          : std::u16string_view(src, static_cast<std::size_t>(srcLength));
  return deliver(utf16ToUtf8(source), dst, dstSize);
}

int multiByteToWideChar(std::uint32_t codePage, std::uint32_t flags,
                        const char* src, int srcLength, WChar* dst,
                        int dstSize) {
  if (!validConversion(codePage, flags, src, srcLength, dst, dstSize)) {
    tLastError = kErrorInvalidParameter;
    return 0;
  }
  const std::string_view source =
      srcLength == -1
          ? std::string_view(src, std::strlen(src) + 1)
          : std::string_view(src, static_cast<std::size_t>(srcLength));
  return deliver(utf8ToUtf16(source), dst, dstSize);
}

}  // namespace kiv::sys
