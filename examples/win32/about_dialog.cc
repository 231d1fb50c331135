// SPDX-License-Identifier: MIT
#include "about_dialog.h"

#include <cstring>
#include <vector>

#include "resource.h"
#include "ui_text.h"

namespace kivnotes {
namespace {

// The dialog template IDD_ABOUT, copied so that its extended style can be
// set: mirroring must be in the template for the controls to be mirrored.
// Empty when the resource is missing or is no DIALOGEX template.
std::vector<unsigned char> aboutTemplate(HINSTANCE instance, bool rtl) {
  std::vector<unsigned char> out;
  const HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(IDD_ABOUT),
                                    MAKEINTRESOURCEW(5));  // RT_DIALOG
  if (found == nullptr) return out;
  const HGLOBAL loaded = LoadResource(instance, found);
  const DWORD size = SizeofResource(instance, found);
  const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
  // DLGTEMPLATEEX: dlgVer 1, signature 0xFFFF, helpID, then exStyle.
  constexpr DWORD kExStyleAt = 8;
  // The extended style fills bytes 8 to 11, so at least 12 bytes must be there before it is read
  // and written below.
  if (data == nullptr || size < kExStyleAt + 4) return out;
  // Resource memory is read-only, so the style is changed in this copy.
  out.assign(static_cast<const unsigned char*>(data),
             static_cast<const unsigned char*>(data) + size);
  WORD version = 0;
  WORD signature = 0;
  std::memcpy(&version, out.data(), 2);
  std::memcpy(&signature, out.data() + 2, 2);
  if (version != 1 || signature != 0xFFFF) {
    out.clear();
    return out;
  }
  DWORD exStyle = 0;
  std::memcpy(&exStyle, out.data() + kExStyleAt, 4);
  if (rtl) exStyle |= WS_EX_LAYOUTRTL;
  std::memcpy(out.data() + kExStyleAt, &exStyle, 4);
  return out;
}

}  // namespace

bool AboutDialog::open(HINSTANCE instance, HWND owner, kivLangManHandle man,
                       HFONT font, bool rightToLeft) {
  // An open dialog is only activated: the language, font and direction passed in are not applied
  // here, which is the work of languageChanged.
  if (hwnd_ != nullptr) {
    SetActiveWindow(hwnd_);
    return true;
  }
  const std::vector<unsigned char> dialog =
      aboutTemplate(instance, rightToLeft);
  if (dialog.empty()) return false;
  // Kept so that languageChanged can compare the direction and call open again with the same
  // instance and owner.
  instance_ = instance;
  owner_ = owner;
  rightToLeft_ = rightToLeft;
  // DLGTEMPLATEEX is read as DLGTEMPLATE's pointer type, as Windows does.
  hwnd_ = CreateDialogIndirectParamW(
      instance, reinterpret_cast<const DLGTEMPLATE*>(dialog.data()), owner,
      dialogProc, reinterpret_cast<LPARAM>(this));
  if (hwnd_ == nullptr) return false;
  showTexts(man, font);
  // Over the owner's lower corner on the side text ends, so that the
  // notes stay readable beside it.
  RECT ownerRect = {};
  RECT own = {};
  if (GetWindowRect(owner, &ownerRect) && GetWindowRect(hwnd_, &own)) {
    const int width = own.right - own.left;
    const int height = own.bottom - own.top;
    // For a dialog 300 wide and an owner reaching from 100 to 1000, x is 676 left-to-right and 124
    // right-to-left.
    const int x =
        rightToLeft ? ownerRect.left + 24 : ownerRect.right - width - 24;
    SetWindowPos(hwnd_, nullptr, x, ownerRect.bottom - height - 48, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
  }
  ShowWindow(hwnd_, SW_SHOW);
  return true;
}

void AboutDialog::languageChanged(kivLangManHandle man, HFONT font,
                                  bool rightToLeft) {
  if (hwnd_ == nullptr) return;
  if (rightToLeft != rightToLeft_) {
    RECT place = {};
    // The place must be read before close destroys the window.
    GetWindowRect(hwnd_, &place);
    close();
    if (!open(instance_, owner_, man, font, rightToLeft)) return;
    // Replaces the corner position that open has just chosen, so the dialog stays where the user
    // had it.
    SetWindowPos(hwnd_, nullptr, place.left, place.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
    return;
  }
  showTexts(man, font);
}

void AboutDialog::close() {
  if (hwnd_ != nullptr) {
    // The member is cleared before the window goes, so a close reached from messages sent during
    // destruction finds nothing left to do.
    const HWND dialog = hwnd_;
    hwnd_ = nullptr;
    DestroyWindow(dialog);
  }
}

void AboutDialog::showTexts(kivLangManHandle man, HFONT font) {
  SetWindowTextW(hwnd_, tr(man, L"About Kiv Notes"));
  SetDlgItemTextW(
      hwnd_, IDC_ABOUT_TEXT,
      tr(man, L"Kiv Notes shows kiv_lang switching languages while it runs."));
  // Character 4 separates the context "button" from the text. The literal is in two pieces because
  // C is a hex digit: joined, the escape would swallow the first letter of "Close".
  SetDlgItemTextW(hwnd_, IDOK,
                  tr(man,
                     L"button\x0004"
                     L"Close"));
  // The font is only borrowed, so the caller must keep it alive while the dialog uses it. Null
  // leaves the template's font in place.
  if (font != nullptr) {
    for (int id : {IDC_ABOUT_TEXT, IDOK}) {
      SendDlgItemMessageW(hwnd_, id, WM_SETFONT, reinterpret_cast<WPARAM>(font),
                          TRUE);
    }
  }
}

INT_PTR CALLBACK AboutDialog::dialogProc(HWND hwnd, UINT message, WPARAM wParam,
                                         LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
    return TRUE;
  }
  auto* self =
      reinterpret_cast<AboutDialog*>(GetWindowLongPtrW(hwnd, DWLP_USER));
  // Messages that arrive before WM_INITDIALOG has stored the pointer get the default handling.
  if (self == nullptr) return FALSE;
  // IDCANCEL also comes from the Esc key, through IsDialogMessageW in the message loop.
  if ((message == WM_COMMAND &&
       (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) ||
      message == WM_CLOSE) {
    self->close();
    return TRUE;
  }
  return FALSE;
}

}  // namespace kivnotes
