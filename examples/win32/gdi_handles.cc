// SPDX-License-Identifier: MIT
#include "gdi_handles.h"

#include <cwchar>
#include <string>
#include <vector>

namespace kivnotes {
namespace {

// Collects the horizontal faces of the enumerated character set ("@"
// names the vertical variants of East Asian fonts).
int CALLBACK collectFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD,
                         LPARAM faces) {
  if (font->lfFaceName[0] != L'@') {
    reinterpret_cast<std::vector<std::wstring>*>(faces)->emplace_back(
        font->lfFaceName);
  }
  return 1;
}

// True when `font` has a glyph for every character of `sample`.
bool covers(HDC screen, const LOGFONTW& font, const wchar_t* sample) {
  const HFONT made = CreateFontIndirectW(&font);
  if (made == nullptr) return false;
  const HGDIOBJ old = SelectObject(screen, made);
  const int length = static_cast<int>(std::wcslen(sample));
  std::vector<WORD> glyphs(static_cast<size_t>(length));
  const bool all = GetGlyphIndicesW(screen, sample, length, glyphs.data(),
                                    GGI_MARK_NONEXISTING_GLYPHS) ==
                       static_cast<DWORD>(length) &&
                   [&] {
                     for (WORD g : glyphs) {
                       if (g == 0xFFFF) return false;
                     }
                     return true;
                   }();
  SelectObject(screen, old);
  DeleteObject(made);
  return all;
}

}  // namespace

Font makeUiFont(BYTE charset, const wchar_t* sample) {
  LOGFONTW font = {};
  if (GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font) == 0) {
    return Font();
  }
  // A size a reader of CJK glyphs can read (DEFAULT_GUI_FONT is 8 points).
  if (const HDC screen = GetDC(nullptr)) {
    font.lfHeight = -MulDiv(10, GetDeviceCaps(screen, LOGPIXELSY), 72);
    if (charset != DEFAULT_CHARSET) {
      LOGFONTW wanted = {};
      wanted.lfCharSet = charset;
      std::vector<std::wstring> faces;
      EnumFontFamiliesExW(screen, &wanted, collectFace,
                          reinterpret_cast<LPARAM>(&faces), 0);
      font.lfCharSet = charset;
      for (const std::wstring& face : faces) {
        LOGFONTW candidate = font;
        std::wcsncpy(candidate.lfFaceName, face.c_str(), LF_FACESIZE - 1);
        candidate.lfFaceName[LF_FACESIZE - 1] = 0;
        if (covers(screen, candidate, sample)) {
          font = candidate;
          break;
        }
      }
    }
    ReleaseDC(nullptr, screen);
  }
  return Font(CreateFontIndirectW(&font));
}

}  // namespace kivnotes
