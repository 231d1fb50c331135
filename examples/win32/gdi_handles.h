// SPDX-License-Identifier: MIT
// Owning handles for the GDI and USER objects the program makes.
#ifndef KIVNOTES_WIN32_GDI_HANDLES_H
#define KIVNOTES_WIN32_GDI_HANDLES_H

#include <windows.h>

#include <memory>
#include <type_traits>

namespace kivnotes {

struct FontDeleter {
  void operator()(HFONT font) const { DeleteObject(font); }
};
using Font = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;

struct MenuDeleter {
  void operator()(HMENU menu) const { DestroyMenu(menu); }
};
// A menu not (yet) attached to a window; SetMenu takes it over (release()).
using Menu = std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDeleter>;

// The message font of the system, 10 points. For a `charset` other than
// DEFAULT_CHARSET its face is the first the system lists for that set
// that has a glyph for every character of `sample` (Latin letters and
// digits belong there too: some CJK faces lack them); the message font's
// own face when none has. Null when no font can be made.
Font makeUiFont(BYTE charset, const wchar_t* sample);

}  // namespace kivnotes

#endif
