// SPDX-License-Identifier: MIT
#include "self_test.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <commctrl.h>

#include <string>

#include "resource.h"
#include "user_language.h"

namespace kivnotes {
namespace {

// Collects the report and the first failure.
class Report {
 public:
  // A line "label: text"; an empty text is a failure.
  void line(const char* label, const std::wstring& text) {
    // An empty text still gets its line below, so the report keeps its full shape and shows where
    // the gap is.
    if (text.empty()) fail(std::string("empty ") + label);
    out_ += label;
    out_ += ": ";
    out_ += utf8(text);
    out_ += '\n';
  }
  void fail(const std::string& why) {
    // The first reason wins; later calls leave it alone, so the message names the earliest check
    // that failed.
    if (failure_.empty()) failure_ = why;
  }
  // Writes the report; the exit status.
  int finish() {
    // The report goes out before the failure is looked at, so a failed run still shows what the
    // window held.
    if (!write(STD_OUTPUT_HANDLE, out_)) return 1;
    if (failure_.empty()) return 0;
    write(STD_ERROR_HANDLE, "kivnotes_win32: self-test: " + failure_ + "\n");
    return 1;
  }

 private:
  static std::string utf8(const std::wstring& text) {
    // This first call only measures. The length is passed explicitly, so no terminator is counted;
    // an empty text yields 0 and skips the second call.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(),
                                         static_cast<int>(text.size()), nullptr,
                                         0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) {
      WideCharToMultiByte(CP_UTF8, 0, text.data(),
                          static_cast<int>(text.size()), &out[0], size, nullptr,
                          nullptr);
    }
    return out;
  }
  static bool write(DWORD which, const std::string& bytes) {
    const HANDLE h = GetStdHandle(which);
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // A short write counts as a failure too.
    return WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()),
                     &written, nullptr) &&
           written == bytes.size();
  }

  std::string out_;
  std::string failure_;
};

std::wstring windowText(HWND hwnd) {
  // A null window reads as empty text, which line() records as a failure, so callers can pass
  // GetDlgItem's result unchecked.
  if (hwnd == nullptr) return std::wstring();
  wchar_t buffer[512] = {};
  GetWindowTextW(hwnd, buffer, 512);
  return buffer;
}

std::wstring menuString(HMENU menu, UINT position) {
  wchar_t buffer[512] = {};
  // Looked up by position because the bar's titles open popups and have no command id of their
  // own.
  GetMenuStringW(menu, position, buffer, 512, MF_BYPOSITION);
  return buffer;
}

std::wstring fileName(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace

int runSelfTest(NotesWindow& window, kivLangManHandle man, const wchar_t* tag) {
  Report report;
  const int32_t target = findLanguage(man, tag);
  if (target < 0) {
    report.fail("no language matches the tag");
    return report.finish();
  }
  // About opens before the switch, so the dialog lines further down are read after the language
  // changed under it.
  window.command(IDM_ABOUT);
  // Index 3, for example, sends command 1003.
  window.command(IDM_LANGUAGE_FIRST + static_cast<UINT>(target));
  if (kivLangMan_getCurrentLang(man) != target) {
    report.fail("the Language menu did not select the language");
  }

  report.line("title", windowText(window.hwnd()));
  const HMENU bar = GetMenu(window.hwnd());
  // The -1 for a missing bar fails the count check and also keeps the loop from running.
  const int titles = bar != nullptr ? GetMenuItemCount(bar) : -1;
  if (titles != 4) report.fail("the menu bar does not hold four menus");
  for (int i = 0; i < titles; ++i) {
    report.line("menu", menuString(bar, static_cast<UINT>(i)));
    const HMENU popup = GetSubMenu(bar, i);
    const int items = popup != nullptr ? GetMenuItemCount(popup) : -1;
    if (items <= 0) report.fail("an empty menu");
    // The Language menu is known only by its place, third on the bar; moving it means changing
    // this index.
    const bool languages = i == 2;
    for (int k = 0; k < items; ++k) {
      const std::wstring text = menuString(popup, static_cast<UINT>(k));
      if (!languages) {
        // Every item outside the Language menu must have text: a separator would read as empty and
        // fail the run.
        report.line("menu", text);
        continue;
      }
      const bool checked =
          (GetMenuState(popup, static_cast<UINT>(k), MF_BYPOSITION) &
           MF_CHECKED) != 0;
      report.line("language", (checked ? L"[x] " : L"[ ] ") + text);
    }
  }

  // The status bar's two parts: the plural count and the greeting.
  const HWND status = window.statusBar();
  for (WPARAM part : {0, 1}) {
    std::wstring text;
    if (status != nullptr) {
      const LRESULT length = SendMessageW(status, SB_GETTEXTLENGTHW, part, 0);
      // The low word is the length without the terminator, which SB_GETTEXTW also writes. A text
      // of 7 characters gets room for 8 and is then cut back to 7.
      text.assign(static_cast<size_t>(LOWORD(length)) + 1, L'\0');
      SendMessageW(status, SB_GETTEXTW, part,
                   reinterpret_cast<LPARAM>(&text[0]));
      text.resize(LOWORD(length));
    }
    report.line(part == 0 ? "status" : "greeting", text);
  }

  const HWND about = window.aboutDialog();
  // Recorded before the dialog lines, so that the reason names the missing dialog and not an empty
  // text.
  if (about == nullptr) report.fail("the About dialog did not open");
  report.line("dialog", windowText(about));
  report.line("dialog", windowText(GetDlgItem(about, IDC_ABOUT_TEXT)));
  report.line("dialog", windowText(GetDlgItem(about, IDOK)));

  report.line("manual", fileName(window.manualPath()));
  report.line("rtl", window.isMirrored() ? L"yes" : L"no");
  // GetVersion has no manifest-dependent answer and exists on every
  // Windows: the high bit says 95/98/Me.
  const DWORD version = GetVersion();
  // The low byte is the major version and the next one the minor: a low word of 0x0105 prints as
  // 5.1.
  report.line("windows", std::to_wstring(LOBYTE(LOWORD(version))) + L"." +
                             std::to_wstring(HIBYTE(LOWORD(version))) +
                             ((version & 0x80000000u) != 0 ? L" 9x" : L" NT"));
  return report.finish();
}

}  // namespace kivnotes
