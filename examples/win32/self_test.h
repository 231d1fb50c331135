// SPDX-License-Identifier: MIT
// --self-test TAG: what the window shows after a switch to TAG, read back
// from the window itself.
#ifndef KIVNOTES_WIN32_SELF_TEST_H
#define KIVNOTES_WIN32_SELF_TEST_H

#include "kiv_lang.h"
#include "notes_window.h"

namespace kivnotes {

// With the window made in en-us: opens the About dialog and selects TAG's
// catalog entry through the Language menu's WM_COMMAND, then prints as
// UTF-8 lines on standard output "title: ", "menu: " (each title and item
// of the bar, the Language items as "language: [x] " or "[ ] "),
// "status: " (the count of notes), "greeting: " (the formatted greeting),
// "dialog: " (the About dialog's title, text and button),
// "manual: " (the name of the file Help opens), "rtl: yes|no" (the
// window's WS_EX_LAYOUTRTL) and "windows: MAJOR.MINOR NT|9x". Returns
// the exit status: 0, or 1 when a call failed or a text is empty (the
// reason on standard error).
int runSelfTest(NotesWindow& window, kivLangManHandle man, const wchar_t* tag);

}  // namespace kivnotes

#endif
