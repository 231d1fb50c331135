// SPDX-License-Identifier: MIT
// The kivlang JSON form: any text either is refused with the tool's error
// or reads as content whose dump reads back as the same content (the dump
// of the dump is the dump itself). Lone-surrogate escapes, the noncharacter
// the reader carries them with, numbers out of range and keys given twice
// are where it is easy to get wrong.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "json_format.h"
#include "tool_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  kiv::LangFileContent content;
  try {
    content = kiv::tool::parseJsonContent(text, "fuzz.json");
  } catch (const kiv::tool::ToolError&) {
    return 0;
  }
  const std::string dump = kiv::tool::formatJsonContent(content);
  // A dump is always read back, and says the same again.
  const kiv::LangFileContent again = kiv::tool::parseJsonContent(dump, "dump.json");
  if (kiv::tool::formatJsonContent(again) != dump) std::abort();
  return 0;
}
