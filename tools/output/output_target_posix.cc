// SPDX-License-Identifier: MIT
// writeLangFileTo on POSIX: links followed, devices and FIFOs written in
// place, a replaced file's mode and owner kept.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "base/tool_error.h"
#include "output/lang_file_output.h"
#include "output/output_target.h"

namespace kiv::tool {
namespace {

bool startsWith(const std::string& s, const char* head) {
  return s.compare(0, std::strlen(head), head) == 0;
}

// Links followed before the target counts as a loop (the kernel's limit).
constexpr int kMaxLinks = 40;

// The file a chain of symbolic links at `path` leads to (`path` itself when
// it is no link); the last one need not exist.
std::string followLinks(const std::string& target) {
  std::string path = target;
  for (int i = 0; i < kMaxLinks; ++i) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::vector<char> text(static_cast<std::size_t>(info.st_size) + 256);
    const ssize_t length = readlink(path.c_str(), text.data(), text.size());
    if (length < 0 || static_cast<std::size_t>(length) >= text.size()) {
      throw ToolError(target, "cannot read the symbolic link");
    }
    std::string next(text.data(), static_cast<std::size_t>(length));
    if (next.empty()) throw ToolError(target, "cannot read the symbolic link");
    if (next[0] != '/') {
      const auto slash = path.rfind('/');
      if (slash != std::string::npos) next = path.substr(0, slash + 1) + next;
    }
    path = next;
  }
  throw ToolError(target, "too many levels of symbolic links");
}

// Writes every byte to `fd`; 0, or the errno value of the failure (EIO
// for a write that takes nothing).
int writeAll(int fd, const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return errno;
    if (put == 0) return EIO;
    done += static_cast<std::size_t>(put);
  }
  return 0;
}

void writeInPlace(const std::string& path, const std::string& shownName,
                  const LangFileContent& content) {
  const std::vector<std::uint8_t> bytes =
      builtLangFileBytes(shownName, content);
  const int fd = path == "-"
                     ? STDOUT_FILENO
                     : open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    throw ToolError(
        shownName,
        withSystemReason("cannot open the target for writing", errno));
  }
  int error = writeAll(fd, bytes);
  if (fd != STDOUT_FILENO && close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    throw ToolError(shownName,
                    withSystemReason("cannot write the language file", error));
  }
}

}  // namespace

void writeLangFileTo(const std::string& target,
                     const LangFileContent& content) {
  if (target == "-") {
    writeInPlace(target, "standard output", content);
    return;
  }
  if (target.empty()) throw ToolError("-o", "the target name is empty");
  if (startsWith(target, "/dev/") || startsWith(target, "/proc/")) {
    writeInPlace(target, target, content);
    return;
  }
  const std::string path = followLinks(target);
  struct stat before;
  if (stat(path.c_str(), &before) != 0) {
    writeLangFileAt(path, target, content);
    return;
  }
  if (S_ISDIR(before.st_mode)) throw ToolError(target, "is a directory");
  if (!S_ISREG(before.st_mode)) {
    writeInPlace(path, target, content);
    return;
  }
  writeLangFileAt(path, target, content);
  // The new file was made with the default mode and the user's owner; the
  // old file's owner and permission bits are put back. The set-user-id,
  // set-group-id and sticky bits are not: a language file is data, never
  // run, and new content must not inherit privileges granted to the old
  // (as cp and install drop them). Owner and group are best effort: only a
  // privileged user may give a file away, though a user may keep a group
  // of their own.
  struct stat after;
  if (stat(path.c_str(), &after) == 0 &&
      (after.st_uid != before.st_uid || after.st_gid != before.st_gid) &&
      chown(path.c_str(), before.st_uid, before.st_gid) != 0 &&
      chown(path.c_str(), static_cast<uid_t>(-1), before.st_gid) != 0) {
    // Neither could be kept; the new file stays the user's own.
  }
  if (chmod(path.c_str(), before.st_mode & 0777) != 0) {
    throw ToolError(target,
                    "written, but its permissions could not be restored");
  }
}

}  // namespace kiv::tool
