// SPDX-License-Identifier: MIT
// The exported functions: the fifteen, then the extensions. Each forwards to
// the LangMan operation of the same name and catches everything, so that no
// exception crosses the C interface: a failure, or a call outside the contract
// (null handle, index outside the catalog, null string where one is required),
// gets the function's failure result.
#include <string_view>

#include "kiv_lang.h"
#include "lang/lang_man.h"
#include "platform/text.h"
#include "platform/utf_convert.h"

static_assert(sizeof(kivChar) == sizeof(kiv::WChar),
              "the interface's character must be a 16-bit unit");

namespace {

// What a never-null getter answers when it has no entry to read: an empty
// string that lives as long as the library.
constexpr kivChar kEmpty[] = {0};

kiv::LangMan* toMan(kivLangManHandle handle) {
  return reinterpret_cast<kiv::LangMan*>(handle);
}

const kiv::WChar* in(const kivChar* text) {
  return reinterpret_cast<const kiv::WChar*>(text);
}

const kivChar* out(const kiv::WChar* text) {
  return reinterpret_cast<const kivChar*>(text);
}

// Runs `call` on the manager behind `handle` and answers its result; answers
// `failure` for a null handle and when the call raises anything.
template <typename Result, typename Call>
Result withMan(kivLangManHandle handle, Result failure, Call call) {
  try {
    kiv::LangMan* man = toMan(handle);
    return man == nullptr ? failure : call(*man);
  } catch (...) {
    return failure;
  }
}

// Runs one entry getter of LangMan, answering kEmpty for a null handle or
// an index outside the catalog (the body of the six entry getters below).
template <typename Getter>
const kivChar* entryString(kivLangManHandle handle, int32_t index,
                           Getter getter) {
  return withMan(handle, static_cast<const kivChar*>(kEmpty),
                 [&](const kiv::LangMan& man) {
                   return man.isLangIndex(index) ? out((man.*getter)(index))
                                                 : kEmpty;
                 });
}

// The UTF-8 form of entryString.
template <typename Getter>
const char* entryStringUtf8(kivLangManHandle handle, int32_t index,
                            Getter getter) {
  return withMan(handle, "", [&](const kiv::LangMan& man) {
    return man.isLangIndex(index) ? (man.*getter)(index) : "";
  });
}

}  // namespace

extern "C" {

KIV_LANG_API kivLangManHandle KIV_LANG_CALL
kivLangMan_create(const kivChar* directory, const kivChar* namePrefix,
                  const kivChar* applicationId) {
  if (directory == nullptr || namePrefix == nullptr) return nullptr;
  try {
    return reinterpret_cast<kivLangManHandle>(
        new kiv::LangMan(in(directory), in(namePrefix), in(applicationId)));
  } catch (...) {
    return nullptr;
  }
}

KIV_LANG_API void KIV_LANG_CALL kivLangMan_destroy(kivLangManHandle handle) {
  try {
    delete toMan(handle);
  } catch (...) {
  }
}

KIV_LANG_API int32_t KIV_LANG_CALL kivLangMan_findLangWithMatchingID(
    kivLangManHandle handle, const kivChar* languageTag) {
  if (languageTag == nullptr) return -1;
  return withMan(handle, int32_t{-1}, [&](kiv::LangMan& man) {
    return man.findLangWithMatchingID(in(languageTag));
  });
}

KIV_LANG_API const kivChar* KIV_LANG_CALL
kivLangMan_findLocalFile(kivLangManHandle handle, const kivChar* directory,
                         const kivChar* namePrefix, const kivChar* nameSuffix,
                         const kivChar* fallbackTag) {
  if (directory == nullptr || namePrefix == nullptr || nameSuffix == nullptr) {
    return nullptr;
  }
  return withMan(
      handle, static_cast<const kivChar*>(nullptr), [&](kiv::LangMan& man) {
        return out(man.findLocalFile(in(directory), in(namePrefix),
                                     in(nameSuffix), in(fallbackTag)));
      });
}

KIV_LANG_API int32_t KIV_LANG_CALL
kivLangMan_getCurrentLang(kivLangManHandle handle) {
  return withMan(handle, int32_t{-1},
                 [](kiv::LangMan& man) { return man.getCurrentLang(); });
}

KIV_LANG_API const kivChar* KIV_LANG_CALL
kivLangMan_getDefaultString(kivLangManHandle handle, const kivChar* stringId) {
  if (stringId == nullptr) return nullptr;
  return withMan(handle, static_cast<const kivChar*>(nullptr),
                 [&](kiv::LangMan& man) {
                   return out(man.getDefaultString(in(stringId)));
                 });
}

KIV_LANG_API int32_t KIV_LANG_CALL
kivLangMan_getLangCount(kivLangManHandle handle) {
  return withMan(handle, int32_t{0},
                 [](kiv::LangMan& man) { return man.getLangCount(); });
}

KIV_LANG_API const kivChar* KIV_LANG_CALL
kivLangMan_getLocalString(kivLangManHandle handle, const kivChar* stringId,
                          const kivChar* fallbackString) {
  if (stringId == nullptr) return fallbackString;
  // The casts keep the pointer's value, so a miss answers the very pointer
  // the caller gave.
  return withMan(handle, fallbackString, [&](kiv::LangMan& man) {
    return out(man.getLocalString(in(stringId), in(fallbackString)));
  });
}

KIV_LANG_API const kivChar* KIV_LANG_CALL kivLangMan_getPluralString(
    kivLangManHandle handle, const kivChar* stringId, uint64_t n,
    const kivChar* fallbackSingular, const kivChar* fallbackPlural) {
  // As for getLocalString, a miss answers the very pointer passed.
  const kivChar* fallback = n == 1 ? fallbackSingular : fallbackPlural;
  if (stringId == nullptr) return fallback;
  return withMan(handle, fallback, [&](kiv::LangMan& man) {
    return out(man.getPluralString(in(stringId), n, in(fallbackSingular),
                                   in(fallbackPlural)));
  });
}

KIV_LANG_API int32_t KIV_LANG_CALL
kivLangMan_setCurrentLang(kivLangManHandle handle, int32_t index) {
  return withMan(handle, int32_t{0}, [&](kiv::LangMan& man) {
    return man.setCurrentLang(index) ? int32_t{1} : int32_t{0};
  });
}

// The six entry getters: one export each, the same body for all, so one
// definition serves them (a function cannot give an export its name).
#define KIV_ENTRY_GETTER(exportName, getter)                  \
  KIV_LANG_API const kivChar* KIV_LANG_CALL exportName(       \
      kivLangManHandle handle, int32_t index) {               \
    return entryString(handle, index, &kiv::LangMan::getter); \
  }
KIV_ENTRY_GETTER(kivLangMan_getEnglishLangName, getEnglishLangName)
KIV_ENTRY_GETTER(kivLangMan_getEnglishSubLangName, getEnglishSubLangName)
KIV_ENTRY_GETTER(kivLangMan_getLangComment, getLangComment)
KIV_ENTRY_GETTER(kivLangMan_getLangID, getLangID)
KIV_ENTRY_GETTER(kivLangMan_getNativeLangName, getNativeLangName)
KIV_ENTRY_GETTER(kivLangMan_getNativeSubLangName, getNativeSubLangName)
#undef KIV_ENTRY_GETTER

KIV_LANG_API int32_t KIV_LANG_CALL kivLangMan_setFallbackLangs(
    kivLangManHandle handle, const int32_t* indexes, int32_t count) {
  return withMan(handle, int32_t{0}, [&](kiv::LangMan& man) {
    return man.setFallbackLangs(indexes, count) ? int32_t{1} : int32_t{0};
  });
}

KIV_LANG_API kivLangManHandle KIV_LANG_CALL kivLangMan_createUtf8(
    const char* directory, const char* namePrefix, const char* applicationId) {
  if (directory == nullptr || namePrefix == nullptr) return nullptr;
  try {
    // The directory and the prefix are parts of file names: their bytes
    // are kept as the UTF-16 side's escape (see kiv_lang.h), so that a name
    // that is not UTF-8 opens as it does through the UTF-16 call. The
    // application identifier is text.
    const kiv::WString dir = kiv::sys::fileNameToUtf16(directory);
    const kiv::WString prefix = kiv::sys::fileNameToUtf16(namePrefix);
    kiv::WString appId;
    if (applicationId != nullptr) appId = kiv::sys::utf8ToUtf16(applicationId);
    return reinterpret_cast<kivLangManHandle>(
        new kiv::LangMan(dir.c_str(), prefix.c_str(),
                         applicationId == nullptr ? nullptr : appId.c_str(),
                         kiv::TextForms::kUtf16AndUtf8));
  } catch (...) {
    return nullptr;
  }
}

KIV_LANG_API const char* KIV_LANG_CALL kivLangMan_getLocalStringUtf8(
    kivLangManHandle handle, const char* stringId, const char* fallbackString) {
  if (stringId == nullptr) return fallbackString;
  return withMan(handle, fallbackString, [&](kiv::LangMan& man) {
    return man.getLocalStringUtf8(stringId, fallbackString);
  });
}

KIV_LANG_API const char* KIV_LANG_CALL kivLangMan_getPluralStringUtf8(
    kivLangManHandle handle, const char* stringId, uint64_t n,
    const char* fallbackSingular, const char* fallbackPlural) {
  const char* fallback = n == 1 ? fallbackSingular : fallbackPlural;
  if (stringId == nullptr) return fallback;
  return withMan(handle, fallback, [&](kiv::LangMan& man) {
    return man.getPluralStringUtf8(stringId, n, fallbackSingular,
                                   fallbackPlural);
  });
}

#define KIV_ENTRY_GETTER_UTF8(exportName, getter)                            \
  KIV_LANG_API const char* KIV_LANG_CALL exportName(kivLangManHandle handle, \
                                                    int32_t index) {         \
    return entryStringUtf8(handle, index, &kiv::LangMan::getter);            \
  }
KIV_ENTRY_GETTER_UTF8(kivLangMan_getEnglishLangNameUtf8, getEnglishLangNameUtf8)
KIV_ENTRY_GETTER_UTF8(kivLangMan_getEnglishSubLangNameUtf8,
                      getEnglishSubLangNameUtf8)
KIV_ENTRY_GETTER_UTF8(kivLangMan_getLangCommentUtf8, getLangCommentUtf8)
KIV_ENTRY_GETTER_UTF8(kivLangMan_getLangIDUtf8, getLangIDUtf8)
KIV_ENTRY_GETTER_UTF8(kivLangMan_getNativeLangNameUtf8, getNativeLangNameUtf8)
KIV_ENTRY_GETTER_UTF8(kivLangMan_getNativeSubLangNameUtf8,
                      getNativeSubLangNameUtf8)
#undef KIV_ENTRY_GETTER_UTF8

}  // extern "C"
