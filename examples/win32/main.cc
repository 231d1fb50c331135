// SPDX-License-Identifier: MIT
// Kiv Notes for Windows: a Win32 program that shows its whole interface in
// any language of its catalog and switches while it runs.
//
//   kivnotes_win32.exe [--lang-dir DIR] [--manuals DIR] [--lang TAG]
//                      [--about] [--self-test TAG]
//
// The languages come from DIR (default: ..\examples\lang beside the
// program, as the ZIP unpacks), the manuals from --manuals (default:
// ..\examples\manuals). The first language is --lang's, else the user's;
// --about opens the About dialog at once.
// --self-test starts in en-us, switches to TAG through the Language menu
// and prints what the window shows (self_test.h).
#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include <memory>
#include <string>

#include "kiv_lang.h"
#include "notes_window.h"
#include "resource.h"
#include "self_test.h"
#include "user_language.h"

namespace {

struct Options {
  std::wstring langDir;
  std::wstring manualsDir;
  std::wstring lang;
  std::wstring selfTest;
  bool selfTestGiven = false;
  bool about = false;
};

struct ArgvDeleter {
  void operator()(LPWSTR* argv) const { LocalFree(argv); }
};
struct ManDeleter {
  void operator()(kivLangManHandle man) const { kivLangMan_destroy(man); }
};

// The directory the program lies in, with a trailing separator.
std::wstring programDir() {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring dir(path, length < MAX_PATH ? length : 0);
  const size_t slash = dir.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring()
                                     : dir.substr(0, slash + 1);
}

// Reads the command line; false (with the reason in `error`) when it does
// not parse.
bool parseOptions(Options& options, std::wstring& error) {
  int argc = 0;
  std::unique_ptr<LPWSTR, ArgvDeleter> argv(
      CommandLineToArgvW(GetCommandLineW(), &argc));
  if (!argv) {
    error = L"the command line cannot be read";
    return false;
  }
  const std::wstring base = programDir();
  options.langDir = base + L"..\\examples\\lang";
  options.manualsDir = base + L"..\\examples\\manuals";
  for (int i = 1; i < argc; ++i) {
    const std::wstring name = argv.get()[i];
    if (name == L"--about") {
      options.about = true;
      continue;
    }
    std::wstring* value = name == L"--lang-dir"    ? &options.langDir
                          : name == L"--manuals"   ? &options.manualsDir
                          : name == L"--lang"      ? &options.lang
                          : name == L"--self-test" ? &options.selfTest
                                                   : nullptr;
    if (value == nullptr) {
      error = L"unknown argument " + name;
      return false;
    }
    if (i + 1 >= argc) {
      error = name + L" needs a value";
      return false;
    }
    *value = argv.get()[++i];
    if (value == &options.selfTest) options.selfTestGiven = true;
  }
  return true;
}

// Reports a failure where the user sees it: standard error for the
// self-test, a message box otherwise.
int failWith(const Options& options, const std::wstring& message) {
  if (options.selfTestGiven) {
    const std::wstring line = L"kivnotes_win32: " + message + L"\n";
    char bytes[1024] = {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, bytes,
                                         sizeof bytes, nullptr, nullptr);
    DWORD written = 0;
    if (size > 1) {
      WriteFile(GetStdHandle(STD_ERROR_HANDLE), bytes,
                static_cast<DWORD>(size - 1), &written, nullptr);
    }
  } else {
    MessageBoxW(nullptr, message.c_str(), L"Kiv Notes", MB_OK | MB_ICONERROR);
  }
  return 2;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  Options options;
  std::wstring error;
  if (!parseOptions(options, error)) return failWith(options, error);
  std::unique_ptr<kivLangManOpaque, ManDeleter> man(
      kivLangMan_create(options.langDir.c_str(), L"kivnotes_", L"kivnotes"));
  if (!man) return failWith(options, L"no language manager");
  if (kivLangMan_getLangCount(man.get()) <= 0) {
    return failWith(options, L"no language files in " + options.langDir);
  }

  const wchar_t* first = options.selfTestGiven  ? L"en-us"
                         : options.lang.empty() ? nullptr
                                                : options.lang.c_str();
  const int32_t language = first != nullptr
                               ? kivnotes::findLanguage(man.get(), first)
                               : kivnotes::userLanguage(man.get());
  if (language < 0) return failWith(options, L"no language matches");

  kivnotes::NotesWindow window(instance, man.get(), options.manualsDir);
  if (!window.create(language, show)) {
    return failWith(options, L"the window cannot be made");
  }
  if (options.selfTestGiven) {
    return kivnotes::runSelfTest(window, man.get(), options.selfTest.c_str());
  }
  if (options.about) window.command(IDM_ABOUT);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    const HWND about = window.aboutDialog();
    if (about != nullptr && IsDialogMessageW(about, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}
