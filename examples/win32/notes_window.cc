// SPDX-License-Identifier: MIT
#include "notes_window.h"

#include <commctrl.h>
#include <shellapi.h>

#include <utility>

#include "resource.h"
#include "ui_text.h"

namespace kivnotes {
namespace {

constexpr wchar_t kClassName[] = L"KivNotesWindow";
// Child ids, given to the controls in makeControls; handle compares this one to recognize the text
// area's notifications.
constexpr int kEditId = 1;
constexpr int kStatusId = 2;

// Appends an item (or, with `popup`, a submenu) to `menu`. Right-to-left
// menus cascade to the left and put their items in right-to-left order.
bool appendItem(HMENU menu, UINT id, const wchar_t* text, bool rtl,
                HMENU popup = nullptr, bool checked = false) {
  MENUITEMINFOW item = {};
  item.cbSize = sizeof item;
  item.fMask = MIIM_ID | MIIM_STRING | MIIM_FTYPE | MIIM_STATE |
               (popup != nullptr ? MIIM_SUBMENU : 0);
  item.fType = (rtl ? MFT_RIGHTORDER : 0) | (checked ? MFT_RADIOCHECK : 0);
  item.fState = checked ? MFS_CHECKED : MFS_UNCHECKED;
  item.wID = id;
  item.hSubMenu = popup;
  // The cast only satisfies the field's type: inserting reads the string and the menu keeps its
  // own copy, so the caller's text may be temporary.
  item.dwTypeData = const_cast<wchar_t*>(text);
  // TRUE makes the second argument a position, and the item count is the position after the last
  // item: a menu with two items gets the new one at 2.
  return InsertMenuItemW(menu, GetMenuItemCount(menu), TRUE, &item) != 0;
}

// One submenu of the bar: its title's id and its items.
struct MenuItemText {
  UINT id;
  const wchar_t* text;
};

// The menu bar in the current language: File, Edit, Language (every
// catalog entry, the current one checked) and Help. Null on failure.
Menu makeMenuBar(kivLangManHandle man, bool rtl) {
  // Until it is returned the bar is owned here, so each early return below destroys it with the
  // submenus already attached, and the loop's own popup as well.
  Menu bar(CreateMenu());
  if (!bar) return Menu();
  // The texts are the English strings that tr looks up, so a changed wording here needs the same
  // change in the catalogs.
  const MenuItemText file[] = {{IDM_NEW, L"New"}, {IDM_QUIT, L"Quit"}};
  const MenuItemText edit[] = {{IDM_CUT, L"Cut"},
                               {IDM_COPY, L"Copy"},
                               {IDM_PASTE, L"Paste"},
                               {IDM_SELECT_ALL, L"Select all"}};
  const MenuItemText help[] = {{IDM_MANUAL, L"Manual"},
                               {IDM_ABOUT, L"About Kiv Notes"}};
  struct Popup {
    const wchar_t* title;
    const MenuItemText* items;
    size_t count;
  };
  // The counts must match the arrays above. Null items mark the Language menu, which is filled
  // from the catalog instead.
  const Popup popups[] = {{L"File", file, 2},
                          {L"Edit", edit, 4},
                          {L"Language", nullptr, 0},
                          {L"Help", help, 2}};
  // A negative index, when no language is current, equals no entry below, so no item gets checked.
  const int32_t current = kivLangMan_getCurrentLang(man);
  for (const Popup& p : popups) {
    Menu popup(CreatePopupMenu());
    if (!popup) return Menu();
    for (size_t i = 0; i < p.count; ++i) {
      if (!appendItem(popup.get(), p.items[i].id, tr(man, p.items[i].text),
                      rtl)) {
        return Menu();
      }
    }
    if (p.items == nullptr) {
      const int32_t count = kivLangMan_getLangCount(man);
      // Item ids are IDM_LANGUAGE_FIRST plus the catalog index, which onCommand subtracts again.
      // The second condition keeps them within the reserved range, so catalog entries past its end
      // get no item.
      for (int32_t i = 0;
           i < count && i <= IDM_LANGUAGE_LAST - IDM_LANGUAGE_FIRST; ++i) {
        const std::wstring label = languageLabel(man, i);
        if (!appendItem(popup.get(), IDM_LANGUAGE_FIRST + i, label.c_str(), rtl,
                        nullptr, i == current)) {
          return Menu();
        }
      }
    }
    // The bar owns the submenu once it is attached.
    if (!appendItem(bar.get(), 0, tr(man, p.title), false, popup.get())) {
      return Menu();
    }
    popup.release();
  }
  return bar;
}

// The number of notes: the text area's lines that hold more than blanks.
unsigned countNotes(const std::wstring& text) {
  // For "a\r\n \r\nb" the first \r counts a, the \n after it finds filled already false, the blank
  // line adds nothing, and b is added at the end: 2.
  unsigned count = 0;
  bool filled = false;
  for (wchar_t c : text) {
    if (c == L'\n' || c == L'\r') {
      if (filled) ++count;
      filled = false;
    } else if (c != L' ' && c != L'\t') {
      filled = true;
    }
  }
  // The last line has no line end to count it in the loop.
  return filled ? count + 1 : count;
}

std::wstring windowText(HWND hwnd) {
  // The extra character is room for the terminator. GetWindowTextW returns the length without it,
  // and the resize cuts the string to that; an empty window gives an empty string.
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(static_cast<size_t>(
      GetWindowTextW(hwnd, &text[0], static_cast<int>(text.size()))));
  return text;
}

}  // namespace

NotesWindow::NotesWindow(HINSTANCE instance, kivLangManHandle man,
                         std::wstring manualsDir)
    : instance_(instance), man_(man), manualsDir_(std::move(manualsDir)) {}

NotesWindow::~NotesWindow() {
  // The windows go before the members are destroyed, so font_ is freed after the controls that use
  // it. hwnd_ is already null here when the user closed the window, since WM_DESTROY clears it.
  about_.close();
  if (hwnd_ != nullptr) DestroyWindow(hwnd_);
}

bool NotesWindow::create(int32_t language, int show) {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = windowProc;
  windowClass.hInstance = instance_;
  windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  windowClass.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(32512));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = kClassName;
  // A class left registered by an earlier window is used as it is.
  if (RegisterClassExW(&windowClass) == 0 &&
      GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    return false;
  }
  // A negative index keeps whatever language the manager already has.
  if (language >= 0) kivLangMan_setCurrentLang(man_, language);
  const int32_t current = kivLangMan_getCurrentLang(man_);
  // The direction must be known before the window is made, because both its extended style and
  // makeControls depend on it.
  rightToLeft_ =
      current >= 0 && isRightToLeft(kivLangMan_getLangID(man_, current));
  // The last argument comes back in WM_NCCREATE, where windowProc stores it with the window.
  hwnd_ = CreateWindowExW(rightToLeft_ ? WS_EX_LAYOUTRTL : 0, kClassName,
                          tr(man_, L"Untitled - Kiv Notes"),
                          WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                          640, 420, nullptr, nullptr, instance_, this);
  if (hwnd_ == nullptr || !makeControls()) return false;
  // The sample notes are the document: written once in the first language,
  // then the user's, so a switch leaves them as they are.
  const std::wstring notes =
      std::wstring(tr(man_, L"Welcome to Kiv Notes")) + L"\r\n" +
      tr(man_, L"Switch the language in the Language menu.") + L"\r\n" +
      tr(man_, L"Help opens the manual in your language.");
  SetWindowTextW(edit_, notes.c_str());
  // Comes after the notes are in place, because updateStatus counts them.
  showTexts();
  ShowWindow(hwnd_, show);
  UpdateWindow(hwnd_);
  return true;
}

void NotesWindow::command(UINT id) {
  // SendMessageW returns only after the command has been handled. The zero high word marks a menu
  // item, so handle cannot take it for EN_CHANGE.
  SendMessageW(hwnd_, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

std::wstring NotesWindow::manualPath() const {
  // The result is copied into a string of our own; null becomes the empty string, which openManual
  // treats as no manual.
  const kivChar* path = kivLangMan_findLocalFile(man_, manualsDir_.c_str(),
                                                 L"manual_", L".txt", L"en-us");
  return path != nullptr ? std::wstring(path) : std::wstring();
}

bool NotesWindow::isMirrored() const {
  // Asks the window itself instead of rightToLeft_, so the answer is the style really in force.
  return (GetWindowLongPtrW(hwnd_, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
}

LRESULT CALLBACK NotesWindow::windowProc(HWND hwnd, UINT message, WPARAM wParam,
                                         LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self =
      reinterpret_cast<NotesWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // hwnd_ is still null while CreateWindowExW runs and null again after WM_DESTROY, so the
  // earliest and the last messages get the default handling and handle can rely on hwnd_.
  if (self == nullptr || self->hwnd_ == nullptr) {
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  return self->handle(message, wParam, lParam);
}

LRESULT NotesWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == kEditId && HIWORD(wParam) == EN_CHANGE) {
        updateStatus();
      } else {
        onCommand(LOWORD(wParam));
      }
      return 0;
    case WM_SIZE:
      layout();
      return 0;
    case WM_SETFOCUS:
      if (edit_ != nullptr) SetFocus(edit_);
      return 0;
    case WM_DESTROY:
      about_.close();
      // Tells the destructor that there is no window left to destroy, and sends the messages that
      // still follow to DefWindowProcW.
      hwnd_ = nullptr;
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd_, message, wParam, lParam);
  }
}

void NotesWindow::onCommand(UINT id) {
  if (id >= IDM_LANGUAGE_FIRST && id <= IDM_LANGUAGE_LAST) {
    selectLanguage(static_cast<int32_t>(id - IDM_LANGUAGE_FIRST));
    return;
  }
  switch (id) {
    case IDM_NEW:
      SetWindowTextW(edit_, L"");
      break;
    case IDM_QUIT:
      // This reenters handle with WM_DESTROY, so hwnd_ is null when the call returns.
      DestroyWindow(hwnd_);
      break;
    case IDM_CUT:
      SendMessageW(edit_, WM_CUT, 0, 0);
      break;
    case IDM_COPY:
      SendMessageW(edit_, WM_COPY, 0, 0);
      break;
    case IDM_PASTE:
      SendMessageW(edit_, WM_PASTE, 0, 0);
      break;
    case IDM_SELECT_ALL:
      SendMessageW(edit_, EM_SETSEL, 0, -1);
      break;
    case IDM_MANUAL:
      openManual();
      break;
    case IDM_ABOUT:
      about_.open(instance_, hwnd_, man_, font_.get(), rightToLeft_);
      break;
    default:
      break;
  }
}

void NotesWindow::selectLanguage(int32_t index) {
  // The reserved id range may be wider than the catalog, so an id in range can still name no
  // entry.
  if (index < 0 || index >= kivLangMan_getLangCount(man_)) return;
  // A file that fails to load leaves the lookups empty: every text then
  // falls back to English, which the window shows rather than nothing.
  kivLangMan_setCurrentLang(man_, index);
  const bool rtl = isRightToLeft(kivLangMan_getLangID(man_, index));
  if (rtl != rightToLeft_) {
    // Controls take their mirroring when they are made: the window's style
    // changes, and the text area and status bar are made again.
    rightToLeft_ = rtl;
    // Only the mirroring bit is changed; the other extended styles are kept.
    LONG_PTR style = GetWindowLongPtrW(hwnd_, GWL_EXSTYLE);
    style = rtl ? (style | WS_EX_LAYOUTRTL) : (style & ~WS_EX_LAYOUTRTL);
    SetWindowLongPtrW(hwnd_, GWL_EXSTYLE, style);
    // The notes exist only in the control, so they must be read before it is destroyed.
    const std::wstring notes = windowText(edit_);
    DestroyWindow(edit_);
    DestroyWindow(status_);
    // With null handles layout and updateStatus return early should a message reach them before
    // both new controls exist.
    edit_ = status_ = nullptr;
    if (makeControls()) SetWindowTextW(edit_, notes.c_str());
    // Moves and resizes nothing: SWP_FRAMECHANGED makes Windows apply the changed style to the
    // frame.
    SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  }
  showTexts();
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void NotesWindow::showTexts() {
  const int32_t current = kivLangMan_getCurrentLang(man_);
  const wchar_t* tag = current >= 0 ? kivLangMan_getLangID(man_, current) : L"";
  // The old font is freed only once no control uses it any more.
  const ScriptFont script = scriptFontFor(tag);
  // Held in a local at first, while font_ keeps the old font alive for the controls that still
  // have it.
  Font font = makeUiFont(script.charset, script.sample);
  for (HWND control : {edit_, status_}) {
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()),
                 TRUE);
  }
  SetWindowTextW(hwnd_, tr(man_, L"Untitled - Kiv Notes"));
  Menu bar = makeMenuBar(man_, rightToLeft_);
  if (bar) {
    // SetMenu does not destroy the menu it replaces, so the old one is fetched first and destroyed
    // once the new bar is attached. If building or attaching fails, the old menu stays.
    const HMENU old = GetMenu(hwnd_);
    if (SetMenu(hwnd_, bar.get())) {
      bar.release();
      if (old != nullptr) DestroyMenu(old);
    }
    DrawMenuBar(hwnd_);
  }
  updateStatus();
  // An open dialog compares this direction with the one it was made in and is reopened when they
  // differ.
  about_.languageChanged(man_, font.get(), rightToLeft_);
  // The assignment frees the former font, so it has to follow the WM_SETFONT messages above.
  font_ = std::move(font);
  layout();
}

bool NotesWindow::makeControls() {
  // Mirroring places the controls; right-to-left reading orders their
  // text (a Latin name inside an Arabic sentence stays where it belongs).
  const DWORD reading = rightToLeft_ ? WS_EX_RTLREADING : 0;
  // Both controls start with no size; layout gives them their places. The id travels in the menu
  // parameter, as it does for child windows.
  edit_ = CreateWindowExW(WS_EX_CLIENTEDGE | reading, L"EDIT", L"",
                          WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE |
                              ES_AUTOVSCROLL | ES_WANTRETURN,
                          0, 0, 0, 0, hwnd_, reinterpret_cast<HMENU>(kEditId),
                          instance_, nullptr);
  status_ = CreateWindowExW(
      reading, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0,
      0, 0, 0, hwnd_, reinterpret_cast<HMENU>(kStatusId), instance_, nullptr);
  if (edit_ == nullptr || status_ == nullptr) return false;
  // Null on the first call from create, where showTexts sets the font soon after. When a switch
  // makes the controls again, they get the old font until showTexts replaces it.
  if (font_) {
    for (HWND control : {edit_, status_}) {
      SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()),
                   FALSE);
    }
  }
  layout();
  return true;
}

void NotesWindow::layout() {
  // WM_SIZE can arrive while the controls are missing.
  if (edit_ == nullptr || status_ == nullptr) return;
  // The status bar places itself along the parent's bottom edge on WM_SIZE and ignores the
  // parameters. It goes first because its height is needed below.
  SendMessageW(status_, WM_SIZE, 0, 0);
  RECT area = {};
  GetClientRect(hwnd_, &area);
  // Each number is the right edge of a part and -1 means the bar's end: a client width of 600
  // gives 0 to 300 and 300 to the end.
  int parts[2] = {area.right / 2, -1};
  SendMessageW(status_, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
  RECT client = {};
  RECT bar = {};
  GetClientRect(hwnd_, &client);
  GetWindowRect(status_, &bar);
  // The rectangle is in screen coordinates, but only its height is used, so it needs no
  // conversion.
  const int barHeight = bar.bottom - bar.top;
  MoveWindow(edit_, 0, 0, client.right, client.bottom - barHeight, TRUE);
}

void NotesWindow::updateStatus() {
  if (status_ == nullptr || edit_ == nullptr) return;
  // Two parts: the count of notes, and a greeting with the user's name.
  RECT client = {};
  GetClientRect(hwnd_, &client);
  int parts[2] = {client.right / 2, -1};
  SendMessageW(status_, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
  const std::wstring count =
      plural(man_, L"%d note", L"%d notes", countNotes(windowText(edit_)));
  SendMessageW(status_, SB_SETTEXTW, 0,
               reinterpret_cast<LPARAM>(count.c_str()));
  wchar_t user[257] = {};
  // On input the size is the buffer's capacity in characters, terminator included.
  DWORD size = 257;
  const std::wstring greeting =
      GetUserNameW(user, &size)
          ? formatWithName(man_, L"Hello, {name}!", "name", user)
          : std::wstring();
  // Sent even when the name could not be read: the empty text then clears the part.
  SendMessageW(status_, SB_SETTEXTW, 1,
               reinterpret_cast<LPARAM>(greeting.c_str()));
}

void NotesWindow::openManual() {
  const std::wstring path = manualPath();
  // ShellExecuteW reports success with a value above 32. An empty path skips the call and goes
  // straight to the message.
  if (path.empty() || reinterpret_cast<INT_PTR>(
                          ShellExecuteW(hwnd_, L"open", path.c_str(), nullptr,
                                        nullptr, SW_SHOWNORMAL)) <= 32) {
    MessageBoxW(hwnd_, tr(man_, L"No manual was found."),
                tr(man_, L"Untitled - Kiv Notes"),
                MB_OK | MB_ICONINFORMATION |
                    (rightToLeft_ ? MB_RTLREADING | MB_RIGHT : 0));
  }
}

}  // namespace kivnotes
