// The fifteen exported functions. Each forwards to the LangMan operation of
// the same name and catches everything, so that no exception crosses the C
// interface: a failure, or a call outside the contract (null handle, index
// outside the catalog, null string where one is required), gets the
// function's failure result.
#include "kiv_lang.h"

#include "lang/lang_man.h"
#include "platform/text.h"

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

// Runs one entry getter of LangMan, answering kEmpty for a null handle or
// an index outside the catalog.
template <typename Getter>
const kivChar* entryString(kivLangManHandle handle, int32_t index,
                           Getter getter) {
  try {
    const kiv::LangMan* man = toMan(handle);
    if (man == nullptr || !man->isLangIndex(index)) return kEmpty;
    return out((man->*getter)(index));
  } catch (...) {
    return kEmpty;
  }
}

}  // namespace

extern "C" {

KIV_LANG_API kivLangManHandle KIV_LANG_CALL kivLangMan_create(
    const kivChar* directory, const kivChar* namePrefix,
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
  try {
    kiv::LangMan* man = toMan(handle);
    if (man == nullptr || languageTag == nullptr) return -1;
    return man->findLangWithMatchingID(in(languageTag));
  } catch (...) {
    return -1;
  }
}

KIV_LANG_API const kivChar* KIV_LANG_CALL kivLangMan_findLocalFile(
    kivLangManHandle handle, const kivChar* directory,
    const kivChar* namePrefix, const kivChar* nameSuffix,
    const kivChar* fallbackTag) {
  try {
    kiv::LangMan* man = toMan(handle);
    if (man == nullptr || directory == nullptr || namePrefix == nullptr ||
        nameSuffix == nullptr) {
      return nullptr;
    }
    return out(man->findLocalFile(in(directory), in(namePrefix),
                                  in(nameSuffix), in(fallbackTag)));
  } catch (...) {
    return nullptr;
  }
}

KIV_LANG_API int32_t KIV_LANG_CALL kivLangMan_getCurrentLang(
    kivLangManHandle handle) {
  const kiv::LangMan* man = toMan(handle);
  return man == nullptr ? -1 : man->getCurrentLang();
}

KIV_LANG_API const kivChar* KIV_LANG_CALL kivLangMan_getDefaultString(
    kivLangManHandle handle, const kivChar* stringId) {
  try {
    const kiv::LangMan* man = toMan(handle);
    if (man == nullptr || stringId == nullptr) return nullptr;
    return out(man->getDefaultString(in(stringId)));
  } catch (...) {
    return nullptr;
  }
}

KIV_LANG_API const kivChar* KIV_LANG_CALL kivLangMan_getEnglishLangName(
    kivLangManHandle handle, int32_t index) {
  return entryString(handle, index, &kiv::LangMan::getEnglishLangName);
}

KIV_LANG_API const kivChar* KIV_LANG_CALL kivLangMan_getEnglishSubLangName(
    kivLangManHandle handle, int32_t index) {
  return entryString(handle, index, &kiv::LangMan::getEnglishSubLangName);
}

KIV_LANG_API const kivChar* KIV_LANG_CALL kivLangMan_getLangComment(
    kivLangManHandle handle, int32_t index) {
  return entryString(handle, index, &kiv::LangMan::getLangComment);
}

KIV_LANG_API int32_t KIV_LANG_CALL kivLangMan_getLangCount(
    kivLangManHandle handle) {
  const kiv::LangMan* man = toMan(handle);
  return man == nullptr ? 0 : man->getLangCount();
}

KIV_LANG_API const kivChar* KIV_LANG_CALL kivLangMan_getLangID(
    kivLangManHandle handle, int32_t index) {
  return entryString(handle, index, &kiv::LangMan::getLangID);
}

KIV_LANG_API const kivChar* KIV_LANG_CALL kivLangMan_getLocalString(
    kivLangManHandle handle, const kivChar* stringId,
    const kivChar* fallbackString) {
  try {
    const kiv::LangMan* man = toMan(handle);
    if (man == nullptr || stringId == nullptr) return fallbackString;
    // The casts keep the pointer's value, so a miss answers the very
    // pointer the caller gave.
    return out(man->getLocalString(in(stringId), in(fallbackString)));
  } catch (...) {
    return fallbackString;
  }
}

KIV_LANG_API const kivChar* KIV_LANG_CALL kivLangMan_getNativeLangName(
    kivLangManHandle handle, int32_t index) {
  return entryString(handle, index, &kiv::LangMan::getNativeLangName);
}

KIV_LANG_API const kivChar* KIV_LANG_CALL kivLangMan_getNativeSubLangName(
    kivLangManHandle handle, int32_t index) {
  return entryString(handle, index, &kiv::LangMan::getNativeSubLangName);
}

KIV_LANG_API int32_t KIV_LANG_CALL kivLangMan_setCurrentLang(
    kivLangManHandle handle, int32_t index) {
  try {
    kiv::LangMan* man = toMan(handle);
    if (man == nullptr) return 0;
    return man->setCurrentLang(index) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

}  // extern "C"
