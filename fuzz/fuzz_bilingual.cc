// SPDX-License-Identifier: MIT
// The XLIFF and TS readers and writers.
//
// Any input is either refused with the tool's error (not well-formed, an
// entity declared, nested too deep, not XLIFF or TS, two messages of one
// id, text that is not valid UTF-8) or reads as a catalog; what the XLIFF
// 2.0 and TS writers make of that catalog must read back as the same
// records (TS: but the header), and a writer may refuse only with
// std::invalid_argument.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "base/tool_error.h"
#include "formats/bilingual.h"
#include "formats/bilingual_writers.h"
#include "formats/ts_reader.h"
#include "formats/xliff_reader.h"
#include "formats/xml_tree.h"

namespace {

using kiv::LangFileContent;
using kiv::tool::PoCatalog;

// TS holds the PO header field by field (a field given twice, or a line
// that is no field, does not come back), so its header record is not
// compared; every other record is.
bool sameRecords(const LangFileContent& a, const LangFileContent& b,
                 bool header) {
  const auto& x = a.tables.back().records;
  const auto& y = b.tables.back().records;
  if (x.size() != y.size()) return false;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (!header && x[i].id.length() == 0) continue;
    if (!(x[i].id == y[i].id) || !(x[i].localString == y[i].localString) ||
        !(x[i].defaultString == y[i].defaultString)) {
      return false;
    }
  }
  return true;
}

PoCatalog read(const std::string& text) {
  const kiv::tool::XmlElement root = kiv::tool::parseXml(text, "fuzz.xml");
  const bool ts = root.localName() == "TS";
  return kiv::tool::catalogOfBilingual(
      ts ? kiv::tool::tsMessages(root, "fuzz.xml")
         : kiv::tool::xliffMessages(root, "fuzz.xml"),
      "", "fuzz.xml");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  PoCatalog catalog;
  try {
    catalog = read(text);
  } catch (const kiv::tool::ToolError&) {
    return 0;
  }
  for (int format = 0; format < 2; ++format) {
    std::string written;
    try {
      written = format == 0 ? kiv::tool::formatXliff2(catalog.content, nullptr)
                            : kiv::tool::formatTs(catalog.content, nullptr);
    } catch (const std::invalid_argument&) {
      continue;
    }
    PoCatalog back;
    try {
      back = read(written);
    } catch (const kiv::tool::ToolError&) {
      std::abort();  // a writer's file that its reader refuses
    }
    if (!sameRecords(catalog.content, back.content, format == 0)) std::abort();
  }
  return 0;
}
