// SPDX-License-Identifier: MIT
#include "lang/lang_dir_scan.h"

#include <cstddef>
#include <new>
#include <string>
#include <string_view>

#include "platform/code_page.h"
#include "platform/dir_listing.h"
#include "platform/path_join.h"
#include "resfile/lang_file_header.h"
#include "tags/iso_tables.h"

namespace kiv {

namespace {

constexpr WChar kExtension[] = u".kivLang";
constexpr std::size_t kExtensionLength = 8;

// hasLangFileExtension for a name whose length is known.
bool endsWithLangFileExtension(std::u16string_view name) {
  if (name.size() < kExtensionLength) return false;
  const WChar* tail = name.data() + (name.size() - kExtensionLength);
  for (std::size_t i = 0; i < kExtensionLength; ++i) {
    if (asciiLower(tail[i]) != asciiLower(kExtension[i])) return false;
  }
  return true;
}

}  // namespace

bool hasLangFileExtension(const WChar* name) {
  return endsWithLangFileExtension(name);
}

bool loadLangEntry(LangEntry& entry, const WChar* path,
                   const WChar* applicationId) {
  FileLocation location;
  location.path = path;
  return loadLangEntry(entry, location, applicationId);
}

bool loadLangEntry(LangEntry& entry, const FileLocation& location,
                   const WChar* applicationId) {
  const WChar* path = location.path;
  try {
    // The header alone: the scan reads no table and no plural rule.
    LangFileHeader file;
    file.open(location);
    // getAppId() is the empty string for a file without an identifier, so
    // an empty applicationId admits those files too.
    if (applicationId != nullptr && std::u16string_view(applicationId) !=
                                        std::u16string_view(file.getAppId())) {
      return false;
    }
    // The entry takes the header's tag over (no copy): the file goes next.
    file.swapLangTag(entry.tag);
    entry.langId = entry.tag.getText();
    // The scan builds the path in the entry itself (one allocation less
    // per file); a caller's own path is copied.
    if (entry.filePath.c_str() != path) entry.filePath = path;
    entry.nativeLangName = file.getNativeLangName();
    entry.nativeSubLangName = file.getNativeSubLangName();
    entry.comment = file.getComment();

    // The tables are 8-bit: a subtag keeps the low byte of each unit, and
    // the ISO 8859-1 names widen byte by byte.
    const std::int32_t language =
        findIsoLanguage(wideToBytes(entry.tag.getPrimarySubtag()).c_str());
    if (language >= 0) {
      entry.englishLangName = bytesToWide(isoLanguageName(language));
    }
    if (entry.tag.getCount() >= 2) {
      const std::int32_t country =
          findIsoCountry(wideToBytes(entry.tag.getSubtag(1)).c_str());
      if (country >= 0) {
        entry.englishSubLangName = bytesToWide(isoCountryName(country));
      }
    }
    return true;
  } catch (...) {
    // A damaged or unreadable file, or memory running out while reading
    // it: the file is simply not in the catalog.
    return false;
  }
}

void scanLangDir(std::vector<std::unique_ptr<LangEntry>>& entries,
                 const WChar* directory, const WChar* namePrefix,
                 const WChar* applicationId) {
  const WString dir = directoryPrefix(directory, JoinRule::kEmptyIsCurrent);
  WString pattern = dir;
  pattern += namePrefix;
  pattern += u"*";
  pattern += kExtension;

  // The files open by name in the directory, opened once for all of them.
  const DirectoryHandle opened(dir.empty() ? u"." : dir.c_str());
  try {
    listDirectory(pattern.c_str(), [&](const WChar* name, bool isDirectory) {
      // The name's length is taken once, for the test and the path.
      const std::u16string_view listed(name);
      if (isDirectory || !endsWithLangFileExtension(listed)) return;
      // Memory running out for this one file leaves it out of the catalog,
      // as a damaged file would be; the next file may still fit.
      try {
        auto entry = std::make_unique<LangEntry>();
        entry->filePath.reserve(dir.size() + listed.size());
        entry->filePath = dir;
        entry->filePath += listed;
        FileLocation location;
        location.path = entry->filePath.c_str();
        location.directory = &opened;
        location.name = name;
        if (loadLangEntry(*entry, location, applicationId)) {
          entries.push_back(std::move(entry));
        }
      } catch (const std::bad_alloc&) {
      }
    });
  } catch (const std::bad_alloc&) {
    // The listing itself ran out of memory: the manager exists, so it keeps
    // the languages accepted so far rather than failing as a whole.
  } catch (const ListingFailed&) {
    // The same for a directory that cannot be listed, or not to the end.
  }
}

}  // namespace kiv
