// SPDX-License-Identifier: MIT
#include "platform/code_page.h"

#include "platform/platform.h"

namespace kiv {

bool isWindowsNT() {
  return sys::getVersionPlatformId() == sys::kPlatformWin32NT;
}

std::string wideToAnsi(const WChar* text) {
  const int needed =
      sys::wideCharToMultiByte(sys::kCodePageAnsi, 0, text, -1, nullptr, 0);
  if (needed <= 0) return std::string();
  std::string out(static_cast<std::size_t>(needed), '\0');
  const int written = sys::wideCharToMultiByte(sys::kCodePageAnsi, 0, text, -1,
                                               out.data(), needed);
  if (written <= 0) return std::string();
  // The count includes the terminator, which std::string keeps by itself.
  out.resize(static_cast<std::size_t>(written - 1));
  return out;
}

WString ansiToWide(const char* text) {
  const int needed =
      sys::multiByteToWideChar(sys::kCodePageAnsi, 0, text, -1, nullptr, 0);
  if (needed <= 0) return WString();
  WString out(static_cast<std::size_t>(needed), u'\0');
  const int written = sys::multiByteToWideChar(sys::kCodePageAnsi, 0, text, -1,
                                               out.data(), needed);
  if (written <= 0) return WString();
  out.resize(static_cast<std::size_t>(written - 1));
  return out;
}

// Both are sized once from the text's length: a name built unit by unit
// would outgrow its first block on the way.
std::string wideToBytes(const WChar* text) {
  std::string out(std::char_traits<WChar>::length(text), '\0');
  for (char& byte : out) byte = static_cast<char>(*text++ & 0xFF);
  return out;
}

WString bytesToWide(const char* text) {
  WString out(std::char_traits<char>::length(text), u'\0');
  for (WChar& unit : out) {
    unit = static_cast<WChar>(static_cast<unsigned char>(*text++));
  }
  return out;
}

}  // namespace kiv
