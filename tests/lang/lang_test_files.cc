#include "lang_test_files.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "platform/platform.h"
#include "resfile/lang_file_writer.h"

namespace kiv::testing {

namespace fs = std::filesystem;

LangFileContent langContent(const WChar* tag, const WChar* nativeName,
                            const WChar* nativeSubName, const WChar* appId,
                            const WChar* comment) {
  LangFileContent content;
  content.hasLang = true;
  content.lang.tagText.assign(tag);
  content.lang.nativeLangName.assign(nativeName);
  content.lang.nativeSubLangName.assign(nativeSubName);
  content.hasAppId = appId != nullptr;
  content.appId.appId.assign(appId);
  content.hasComment = comment != nullptr;
  content.comment.assign(comment);
  content.tables.emplace_back();
  return content;
}

void addString(LangFileContent& content, const WChar* id, const WChar* local,
               const WChar* fallback) {
  if (content.tables.empty()) content.tables.emplace_back();
  StringRecord record;
  record.id.assign(id);
  record.localString.assign(local);
  record.defaultString.assign(fallback);
  content.tables.back().records.push_back(std::move(record));
}

TestDir::TestDir() {
  static std::atomic<unsigned> serial{0};
  const auto stamp = static_cast<unsigned long long>(
      std::chrono::steady_clock::now().time_since_epoch().count());
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path candidate =
        fs::temp_directory_path() /
        ("kiv_lang_test_" + std::to_string(stamp) + "_" +
         std::to_string(serial++));
    if (fs::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a test directory");
}

TestDir::~TestDir() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

WString TestDir::wide() const { return path_.u16string(); }

WString TestDir::joined(const WChar* name) const {
  WString result = wide();
  result += sys::kPathSeparator;
  result += name;
  return result;
}

void TestDir::writeLang(const std::string& name,
                        const LangFileContent& content) const {
  writeLangFile((path_ / name).u16string().c_str(), content);
}

void TestDir::writeBytes(const std::string& name,
                         const std::string& bytes) const {
  std::ofstream out(path_ / name, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + name);
}

void TestDir::makeDir(const std::string& name) const {
  fs::create_directories(path_ / name);
}

void TestDir::remove(const std::string& name) const {
  fs::remove(path_ / name);
}

CurrentDir::CurrentDir(const fs::path& dir) : previous_(fs::current_path()) {
  fs::current_path(dir);
}

CurrentDir::~CurrentDir() {
  std::error_code ignored;
  fs::current_path(previous_, ignored);
}

int openDescriptorCount() {
#if defined(__linux__)
  std::error_code error;
  int count = 0;
  for (fs::directory_iterator it("/proc/self/fd", error), end;
       !error && it != end; it.increment(error)) {
    ++count;
  }
  return error ? -1 : count;
#else
  return -1;
#endif
}

std::string show(const WChar* text) {
  if (text == nullptr) return "(null)";
  std::string out = "\"";
  for (; *text != 0; ++text) {
    if (*text >= 0x20 && *text < 0x7F) {
      out += static_cast<char>(*text);
    } else {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04X",
                    static_cast<unsigned>(*text));
      out += buffer;
    }
  }
  return out + "\"";
}

}  // namespace kiv::testing
