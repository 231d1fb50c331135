// SPDX-License-Identifier: MIT
// The About dialog: modeless, so that the Language menu stays usable while
// it is open and a switch changes its texts too.
#ifndef KIVNOTES_WIN32_ABOUT_DIALOG_H
#define KIVNOTES_WIN32_ABOUT_DIALOG_H

#include <windows.h>

#include "kiv_lang.h"

namespace kivnotes {

class AboutDialog {
 public:
  AboutDialog() = default;
  AboutDialog(const AboutDialog&) = delete;
  AboutDialog& operator=(const AboutDialog&) = delete;
  ~AboutDialog() { close(); }

  // Opens the dialog over `owner` (or brings it forward when open), in the
  // current language of `man`, mirrored when `rightToLeft`. False when the
  // dialog cannot be made.
  bool open(HINSTANCE instance, HWND owner, kivLangManHandle man, HFONT font,
            bool rightToLeft);
  // Shows the texts of the current language again; reopens the dialog in
  // the same place when the direction changed (a window's mirroring is
  // fixed when its controls are made).
  void languageChanged(kivLangManHandle man, HFONT font, bool rightToLeft);
  void close();
  // The open dialog, or null.
  HWND hwnd() const { return hwnd_; }

 private:
  static INT_PTR CALLBACK dialogProc(HWND, UINT, WPARAM, LPARAM);
  void showTexts(kivLangManHandle man, HFONT font);

  HINSTANCE instance_ = nullptr;
  HWND owner_ = nullptr;
  HWND hwnd_ = nullptr;
  bool rightToLeft_ = false;
};

}  // namespace kivnotes

#endif
