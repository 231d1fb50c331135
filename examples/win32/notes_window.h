// SPDX-License-Identifier: MIT
// The main window of Kiv Notes: a menu bar (File, Edit, Language, Help), a
// text area, a status bar and the About dialog, every text taken from the
// current language and changed at once when the Language menu selects
// another one.
#ifndef KIVNOTES_WIN32_NOTES_WINDOW_H
#define KIVNOTES_WIN32_NOTES_WINDOW_H

#include <windows.h>

#include <string>

#include "about_dialog.h"
#include "gdi_handles.h"
#include "kiv_lang.h"

namespace kivnotes {

class NotesWindow {
 public:
  // `man` must outlive the window; `manualsDir` holds manual_TAG.txt files.
  NotesWindow(HINSTANCE instance, kivLangManHandle man,
              std::wstring manualsDir);
  NotesWindow(const NotesWindow&) = delete;
  NotesWindow& operator=(const NotesWindow&) = delete;
  ~NotesWindow();

  // Makes the window in catalog entry `language` (the text area gets the
  // sample notes of that language) and shows it. False on failure.
  bool create(int32_t language, int show);

  // Runs a menu command through WM_COMMAND, as a click on the item does.
  void command(UINT id);

  HWND hwnd() const { return hwnd_; }
  HWND statusBar() const { return status_; }
  HWND aboutDialog() const { return about_.hwnd(); }
  // The manual Help opens for the current language, empty when none.
  std::wstring manualPath() const;
  // True when the window is mirrored (WS_EX_LAYOUTRTL).
  bool isMirrored() const;

 private:
  static LRESULT CALLBACK windowProc(HWND, UINT, WPARAM, LPARAM);
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
  void onCommand(UINT id);
  // Loads catalog entry `index` and shows every text in it.
  void selectLanguage(int32_t index);
  void showTexts();
  bool makeControls();
  void layout();
  void updateStatus();
  void openManual();

  HINSTANCE instance_;
  kivLangManHandle man_;
  std::wstring manualsDir_;
  HWND hwnd_ = nullptr;
  HWND edit_ = nullptr;
  HWND status_ = nullptr;
  Font font_;
  bool rightToLeft_ = false;
  AboutDialog about_;
};

}  // namespace kivnotes

#endif
