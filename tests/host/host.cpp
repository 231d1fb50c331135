// SPDX-License-Identifier: MIT
// A C++ host of kiv_lang, built against the installed header and library
// only. Usage: host_cpp FIXTURE_DIR (the files kiv_lang_fixture_gen writes).
// Exits 0 when every answer is right, 1 otherwise.
#include <kiv_lang.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

using Text = std::basic_string<kivChar>;

int failures = 0;

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "host_cpp: wrong answer: %s\n", what);
    ++failures;
  }
}

Text text(const kivChar* s) { return s == nullptr ? Text() : Text(s); }

// The fixture paths are ASCII, so widening each byte is enough.
Text widen(const char* s) {
  Text w;
  for (; *s != 0; ++s)
    w += static_cast<kivChar>(static_cast<unsigned char>(*s));
  return w;
}

struct Destroy {
  void operator()(kivLangManOpaque* man) const { kivLangMan_destroy(man); }
};
using Manager = std::unique_ptr<kivLangManOpaque, Destroy>;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: host_cpp FIXTURE_DIR\n");
    return 2;
  }
  const Text dir = widen(argv[1]);

  // Every application's files: de-de, en-us and fr; the damaged one is
  // left out.
  {
    Manager all(kivLangMan_create(dir.c_str(), KIV_TEXT("app_"), nullptr));
    check(all != nullptr, "create without an application filter");
    check(kivLangMan_getLangCount(all.get()) == 3, "three readable files");
    const int32_t fr =
        kivLangMan_findLangWithMatchingID(all.get(), KIV_TEXT("fr-ca"));
    check(
        fr >= 0 && text(kivLangMan_getLangID(all.get(), fr)) == KIV_TEXT("fr"),
        "fr-ca finds fr");
    check(fr >= 0 &&
              text(kivLangMan_getEnglishSubLangName(all.get(), fr)).empty(),
          "a one-subtag tag has no English country");
    check(text(kivLangMan_getLangID(all.get(), 3)).empty(),
          "an index past the end gives the empty string");
  }

  Manager man(
      kivLangMan_create(dir.c_str(), KIV_TEXT("app_"), KIV_TEXT("HostApp")));
  check(man != nullptr, "create for HostApp");
  if (man == nullptr) return 1;
  check(kivLangMan_getLangCount(man.get()) == 2, "two languages of HostApp");

  const int32_t en =
      kivLangMan_findLangWithMatchingID(man.get(), KIV_TEXT("en-gb"));
  check(
      en >= 0 && text(kivLangMan_getLangID(man.get(), en)) == KIV_TEXT("en-us"),
      "en-gb finds en-us");
  check(
      text(kivLangMan_getEnglishLangName(man.get(), en)) == KIV_TEXT("English"),
      "English name of en-us");
  if (en < 0) return 1;

  check(kivLangMan_setCurrentLang(man.get(), en) == 1, "select en-us");
  const kivChar* fallback = KIV_TEXT("fallback");
  check(text(kivLangMan_getLocalString(man.get(), KIV_TEXT("greeting"),
                                       fallback)) == KIV_TEXT("Hello"),
        "en local string");
  const kivChar* empty =
      kivLangMan_getLocalString(man.get(), KIV_TEXT("empty"), fallback);
  check(empty != nullptr && empty != fallback && empty[0] == 0,
        "a present empty local string is not replaced by the fallback");
  check(kivLangMan_getDefaultString(man.get(), KIV_TEXT("empty")) == nullptr,
        "an absent default string is null");

  // en-us is current, so the English manual wins over the fallback tag.
  const kivChar* path =
      kivLangMan_findLocalFile(man.get(), dir.c_str(), KIV_TEXT("manual_"),
                               KIV_TEXT(".TXT"), KIV_TEXT("de"));
  const Text expected = KIV_TEXT("manual_en-us.txt");
  const Text found = text(path);
  check(found.size() >= expected.size() &&
            found.compare(found.size() - expected.size(), expected.size(),
                          expected) == 0,
        "the English manual for en-us");

  // Misuse is answered, not crashed on.
  check(kivLangMan_getLangCount(nullptr) == 0, "null handle count");
  check(kivLangMan_getLocalString(nullptr, KIV_TEXT("greeting"), fallback) ==
            fallback,
        "null handle lookup");

  if (failures != 0) return 1;
  std::printf("host_cpp: all answers right\n");
  return 0;
}
