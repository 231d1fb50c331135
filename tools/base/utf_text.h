// SPDX-License-Identifier: MIT
// Conversion between the UTF-8 of the command line, the terminal and the
// source files, and the UTF-16 that language files hold.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/text.h"
#include "resfile/wbuffer.h"

namespace kiv::tool {

// UTF-8 to UTF-16. Raises std::invalid_argument on malformed UTF-8.
WString utf8ToWide(const std::string& text);

// A command-line argument or path converted with utf8ToWide, for the
// commands: raises ToolError(value, why) on malformed UTF-8, so that the
// failure names the argument.
WString argumentToWide(const std::string& value);

// UTF-16 to UTF-8. Raises std::invalid_argument on a lone surrogate.
std::string wideToUtf8(const WString& text);

// The text of a present WBuffer as UTF-8, every stored unit included.
// REQUIRES: !buffer.isAbsent().
std::string bufferToUtf8(const WBuffer& buffer);

// A present WBuffer holding the UTF-8 text converted to UTF-16.
WBuffer utf8ToBuffer(const std::string& text);

// The position of the first unit of `text` that is a surrogate without its
// partner, or WString::npos when every surrogate is paired.
std::size_t findLoneSurrogate(const WString& text);

// `text` as UTF-8 for a message: every lone surrogate is shown as its JSON
// escape ("\ud800"), so that text the library holds is always named.
std::string displayText(const WString& text);

// The message for a string a PO catalog cannot hold because it has a lone
// surrogate; `what` names the string ("language tag", or fieldOfId's
// answer for a record's string).
// REQUIRES: findLoneSurrogate(text) != WString::npos.
std::string loneSurrogateInPo(const std::string& what, const WString& text);

// `field` ("id", "local string", ...) of the record with `id`, for messages
// ("local string of the id "x"", or for the id itself "id "x"").
std::string fieldOfId(const char* field, const WString& id);

// The length of the longest prefix of `bytes` that does not end inside a
// UTF-8 sequence: what an output that converts text can write now, while
// the rest waits for the bytes that complete it. Ill-formed bytes (a stray
// continuation byte, a byte that starts no sequence) end no prefix early.
std::size_t wholeCharactersPrefix(std::string_view bytes);

}  // namespace kiv::tool
