// SPDX-License-Identifier: MIT
#include "cxx_fixture.h"

#include <cstdint>

#include "resfile/lang_file_content.h"
#include "resfile/lang_file_writer.h"

namespace cxx_test {

void writeFixtureLang(const std::filesystem::path& file,
                      const FixtureLang& lang) {
  kiv::LangFileContent content;
  content.hasLang = true;
  content.lang.tagText.assign(lang.tag.c_str());
  content.lang.nativeLangName.assign(lang.nativeName.c_str());
  content.lang.nativeSubLangName.assign(lang.nativeSubName.c_str());
  content.hasAppId = true;
  content.appId.appId.assign(u"cxxapp");
  content.hasComment = true;
  content.comment.assign(lang.comment.c_str());
  content.tables.emplace_back();
  for (const auto& [id, local] : lang.strings) {
    kiv::StringRecord record;
    record.id.assign(id.c_str());
    // All the units, zeros within included (a plural message's forms).
    record.localString.assignUnits(local.data(),
                                   static_cast<std::uint32_t>(local.size()));
    if (local.find(u'\0') == std::u16string::npos) {
      record.defaultString.assign(id.c_str());
    } else {
      // A plural message's default is msgid, 0, msgid_plural (here the id
      // twice), which marks it as one in a file without a plural rule.
      const std::u16string pair = id + u'\0' + id;
      record.defaultString.assignUnits(pair.data(),
                                       static_cast<std::uint32_t>(pair.size()));
    }
    content.tables.back().records.push_back(std::move(record));
  }
  kiv::writeLangFile(file.u16string().c_str(), content);
}

}  // namespace cxx_test
