// SPDX-License-Identifier: MIT
// Files for the manager's tests: a per-test directory, language files
// written through the library's writer, raw bytes for damaged files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/text.h"
#include "resfile/lang_file_content.h"
#include "support/temp_dir.h"

namespace kiv::test {

// A language file's content with the usual header: tag, native names,
// optionally an application id and a comment (null: the chunk is left
// out), and one "STMP" part without records.
LangFileContent langContent(const WChar* tag, const WChar* nativeName = u"",
                            const WChar* nativeSubName = u"",
                            const WChar* appId = nullptr,
                            const WChar* comment = nullptr);

// Adds a record to the content's last "STMP" part (adding a part first when
// there is none). Null strings are stored absent.
void addString(LangFileContent& content, const WChar* id, const WChar* local,
               const WChar* fallback);

// A directory of its own for one test (TempDir), with the paths and
// writers the manager's tests need.
class TestDir {
 public:
  TestDir() = default;
  TestDir(const TestDir&) = delete;
  TestDir& operator=(const TestDir&) = delete;

  const std::filesystem::path& path() const { return dir_.path(); }
  // The directory as the library takes it, without a trailing separator.
  WString wide() const;
  // The directory followed by the separator the library joins with.
  WString joined(const WChar* name) const;

  // Writes a language file through the library's writer.
  void writeLang(const std::string& name, const LangFileContent& content) const;
  // Writes the bytes as they stand (a damaged file, a companion file).
  void writeBytes(const std::string& name, const std::string& bytes) const;
  void makeDir(const std::string& name) const;
  void remove(const std::string& name) const;

 private:
  TempDir dir_;
};

// Changes the current directory for the object's life.
class CurrentDir {
 public:
  explicit CurrentDir(const std::filesystem::path& dir);
  ~CurrentDir();
  CurrentDir(const CurrentDir&) = delete;
  CurrentDir& operator=(const CurrentDir&) = delete;

 private:
  std::filesystem::path previous_;
};

// UTF-16 text as a std::string for test messages (ASCII kept, other units
// as \uXXXX).
std::string show(const WChar* text);

}  // namespace kiv::test
