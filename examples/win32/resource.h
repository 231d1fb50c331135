// SPDX-License-Identifier: MIT
// Resource and command identifiers of Kiv Notes for Windows, shared by the
// resource script and the code.
#ifndef KIVNOTES_WIN32_RESOURCE_H
#define KIVNOTES_WIN32_RESOURCE_H

#define IDD_ABOUT 100
#define IDC_ABOUT_TEXT 101

// Menu commands. The Language menu's items are IDM_LANGUAGE_FIRST + the
// catalog index, so one range of WM_COMMAND ids selects any language.
#define IDM_NEW 200
#define IDM_QUIT 201
#define IDM_CUT 210
#define IDM_COPY 211
#define IDM_PASTE 212
#define IDM_SELECT_ALL 213
#define IDM_MANUAL 220
#define IDM_ABOUT 221
#define IDM_LANGUAGE_FIRST 1000
#define IDM_LANGUAGE_LAST 1999

#endif
