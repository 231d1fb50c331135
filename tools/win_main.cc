// SPDX-License-Identifier: MIT
// kivlang's entry point on Windows.
//
// Arguments: taken as UTF-16 (wmain), whatever the ANSI code page, and
// handed on as UTF-8, the text the tool works in.
//
// Output: the standard streams are put in binary mode, so that a console
// and a redirected file get the bytes the POSIX tool writes (UTF-8, "\n"
// line ends); while the tool runs, a console's output code page is UTF-8,
// so that it shows those bytes as the text they are, and the console gets
// its own code page back at the end.
//
// File names: the program's manifest (kivlang.manifest) makes UTF-8 the
// process's ANSI code page on Windows 10 1903 and later, so that names
// passed to the C library's narrow calls (fopen, std::ifstream and those of
// libgettextpo) keep their non-ASCII characters.
#include <cstddef>
#include <iostream>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "kivlang_entry.h"
#include "tool_error.h"
#include "utf_text.h"

// The few system calls used, declared here: kernel32 and the C runtime.
extern "C" {
__declspec(dllimport) void* __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall GetConsoleMode(void* console,
                                                   unsigned long* mode);
__declspec(dllimport) unsigned __stdcall GetConsoleOutputCP();
__declspec(dllimport) int __stdcall SetConsoleOutputCP(unsigned codePage);
int __cdecl _setmode(int fd, int mode);
}

namespace {

constexpr unsigned long kStdOutput = static_cast<unsigned long>(-11);
constexpr unsigned long kStdError = static_cast<unsigned long>(-12);
constexpr unsigned kUtf8CodePage = 65001;
constexpr int kBinaryMode = 0x8000;

bool isConsole(unsigned long which) {
  unsigned long mode = 0;
  return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

// The console's output code page set to UTF-8 for the object's lifetime.
class Utf8Console {
 public:
  Utf8Console() {
    if (!isConsole(kStdOutput) && !isConsole(kStdError)) return;
    previous_ = GetConsoleOutputCP();
    changed_ = previous_ != kUtf8CodePage &&
               SetConsoleOutputCP(kUtf8CodePage) != 0;
  }
  ~Utf8Console() {
    if (changed_) SetConsoleOutputCP(previous_);
  }
  Utf8Console(const Utf8Console&) = delete;
  Utf8Console& operator=(const Utf8Console&) = delete;

 private:
  unsigned previous_ = 0;
  bool changed_ = false;
};

}  // namespace

extern "C" int wmain(int argc, wchar_t** argv) {
  _setmode(0, kBinaryMode);
  _setmode(1, kBinaryMode);
  _setmode(2, kBinaryMode);
  const Utf8Console console;

  std::vector<std::string> args;
  std::vector<char*> pointers;
  try {
    args.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i) {
      kiv::WString units;
      for (const wchar_t* p = argv[i]; *p != 0; ++p) {
        units.push_back(static_cast<char16_t>(*p));
      }
      try {
        args.push_back(kiv::tool::wideToUtf8(units));
      } catch (const std::invalid_argument&) {
        std::cerr << "kivlang: argument " << i
                  << ": not valid UTF-16 (a lone surrogate)\n";
        return kiv::tool::kExitUsage;
      }
    }
    pointers.reserve(args.size() + 1);
  } catch (const std::bad_alloc&) {
    std::cerr << "kivlang: memory: out of memory\n";
    return kiv::tool::kExitUsage;
  }
  for (std::string& arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  return kiv::tool::kivlangMain(argc, pointers.data());
}
