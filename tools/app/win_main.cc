// SPDX-License-Identifier: MIT
// kivlang's entry point on Windows.
//
// Arguments: taken as UTF-16 (wmain), whatever the ANSI code page, and
// handed on as UTF-8, the text the tool works in.
//
// Output: a redirected stream gets the bytes the POSIX tool writes (UTF-8,
// "\n" line ends): the standard streams are put in binary mode. A console
// gets text: std::cout and std::cerr, when they are consoles, write through
// the console's wide API (ConsoleBuf), whole characters at a time, which
// shows every script whatever the console's code page. What goes through C
// stdio instead (dump's output, written by libgettextpo for PO; a few
// whole-message error lines) is shown right because the console's output
// code page is UTF-8 while the tool runs (the console gets its own back at
// the end) and because stdout then gathers 64 KiB per write: a console may
// show a character cut between two writes as two unknown ones, which can
// now happen only at the end of such a block.
//
// File names: the program's manifest (kivlang.manifest) makes UTF-8 the
// process's ANSI code page on Windows 10 1903 and later, so that names
// passed to the C library's narrow calls (fopen, std::ifstream and those of
// libgettextpo) keep their non-ASCII characters.
#include <cstddef>
#include <cstdio>
#include <iostream>
#include <memory>
#include <new>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "app/kivlang_entry.h"
#include "base/tool_error.h"
#include "base/utf_text.h"
#include "platform/utf_convert.h"

// The few system calls used, declared here: kernel32 and the C runtime.
extern "C" {
__declspec(dllimport) void* __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall GetConsoleMode(void* console,
                                                   unsigned long* mode);
__declspec(dllimport) unsigned __stdcall GetConsoleOutputCP();
__declspec(dllimport) int __stdcall SetConsoleOutputCP(unsigned codePage);
__declspec(dllimport) int __stdcall WriteConsoleW(void* console,
                                                  const void* units,
                                                  unsigned long count,
                                                  unsigned long* written,
                                                  void* reserved);
int __cdecl _setmode(int fd, int mode);
}

namespace {

constexpr unsigned long kStdOutput = static_cast<unsigned long>(-11);
constexpr unsigned long kStdError = static_cast<unsigned long>(-12);
constexpr unsigned kUtf8CodePage = 65001;
constexpr int kBinaryMode = 0x8000;
constexpr std::size_t kStdioBuffer = std::size_t{1} << 16;

bool isConsole(unsigned long which) {
  unsigned long mode = 0;
  return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

// A stream buffer writing UTF-8 text to a console through WriteConsoleW.
// Held bytes are written on flush (and when many have gathered), up to the
// last whole character; ill-formed bytes show as U+FFFD.
class ConsoleBuf final : public std::streambuf {
 public:
  explicit ConsoleBuf(void* console) : console_(console) {}
  ~ConsoleBuf() override { write(pending_.size()); }
  ConsoleBuf(const ConsoleBuf&) = delete;
  ConsoleBuf& operator=(const ConsoleBuf&) = delete;

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) {
      return traits_type::not_eof(c);
    }
    pending_.push_back(traits_type::to_char_type(c));
    if (pending_.size() >= kChunk && !writeWhole()) return traits_type::eof();
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    pending_.append(s, static_cast<std::size_t>(n));
    if (pending_.size() >= kChunk && !writeWhole()) return 0;
    return n;
  }
  int sync() override { return writeWhole() ? 0 : -1; }

 private:
  static constexpr std::size_t kChunk = 4096;

  // Writes the held bytes up to the last whole character.
  bool writeWhole() {
    return write(kiv::tool::wholeCharactersPrefix(pending_));
  }

  // Writes the first `count` held bytes; false when the console refuses.
  bool write(std::size_t count) {
    if (count == 0) return true;
    const kiv::WString units =
        kiv::sys::utf8ToUtf16(std::string_view(pending_.data(), count));
    pending_.erase(0, count);
    std::size_t done = 0;
    while (done < units.size()) {
      unsigned long written = 0;
      const std::size_t left = units.size() - done;
      const unsigned long ask =
          static_cast<unsigned long>(left < 16384 ? left : 16384);
      if (WriteConsoleW(console_, units.data() + done, ask, &written,
                        nullptr) == 0 ||
          written == 0) {
        return false;
      }
      done += written;
    }
    return true;
  }

  void* console_;
  std::string pending_;
};

// std::cout or std::cerr through a ConsoleBuf while the object lives, when
// the stream's handle is a console.
class ConsoleStream {
 public:
  ConsoleStream(std::ostream& stream, unsigned long which) : stream_(stream) {
    if (!isConsole(which)) return;
    stream_.flush();
    buffer_ = std::make_unique<ConsoleBuf>(GetStdHandle(which));
    previous_ = stream_.rdbuf(buffer_.get());
  }
  ~ConsoleStream() {
    if (!buffer_) return;
    stream_.flush();
    stream_.rdbuf(previous_);
  }
  ConsoleStream(const ConsoleStream&) = delete;
  ConsoleStream& operator=(const ConsoleStream&) = delete;

 private:
  std::ostream& stream_;
  std::unique_ptr<ConsoleBuf> buffer_;
  std::streambuf* previous_ = nullptr;
};

// The console's output code page set to UTF-8 for the object's lifetime.
class Utf8Console {
 public:
  Utf8Console() {
    if (!isConsole(kStdOutput) && !isConsole(kStdError)) return;
    previous_ = GetConsoleOutputCP();
    changed_ =
        previous_ != kUtf8CodePage && SetConsoleOutputCP(kUtf8CodePage) != 0;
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
  // C stdio to a console: large writes (see above).
  if (isConsole(kStdOutput)) {
    std::setvbuf(stdout, nullptr, _IOFBF, kStdioBuffer);
  }
  const ConsoleStream out(std::cout, kStdOutput);
  const ConsoleStream err(std::cerr, kStdError);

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
