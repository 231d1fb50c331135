// SPDX-License-Identifier: MIT
/* A host of kiv_lang built as an MSVC project builds one: compiled for the
 * MSVC ABI (clang --target=ARCH-pc-windows-msvc) and linked by an MSVC-style
 * linker (lld-link) against kiv_lang.lib alone, without a C runtime: the
 * few kernel32 calls it makes are declared here. On 32-bit Windows the
 * exports are __stdcall, so every call below refers to a decorated name
 * (_kivLangMan_create@12) that kiv_lang.lib must map to the DLL's plain one.
 *
 * Run in a directory whose subdirectory "fixture" holds the files that
 * kiv_lang_fixture_gen writes. Prints which kind of system the library
 * sees (NT or the 9x family, whose file calls take ANSI names), every wrong
 * answer, and exits 0 only when every answer is right. */
#include <kiv_lang.h>

__declspec(dllimport) void* __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(void* file, const void* data,
                                              unsigned long size,
                                              unsigned long* written,
                                              void* overlapped);
__declspec(dllimport) unsigned long __stdcall GetVersion(void);
__declspec(dllimport) void __stdcall ExitProcess(unsigned status);

static int failures = 0;

static void say(const char* text) {
  unsigned long n = 0, written = 0;
  while (text[n] != 0) ++n;
  WriteFile(GetStdHandle((unsigned long)-11), text, n, &written, 0);
}

static void check(int ok, const char* what) {
  if (!ok) {
    say("msvc_host: wrong answer: ");
    say(what);
    say("\n");
    ++failures;
  }
}

static int sameText(const kivChar* a, const kivChar* b) {
  if (a == 0 || b == 0) return a == b;
  while (*a != 0 && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

static int endsWith(const kivChar* s, const kivChar* tail) {
  int n = 0, m = 0;
  while (s[n] != 0) ++n;
  while (tail[m] != 0) ++m;
  return n >= m && sameText(s + (n - m), tail);
}

static int run(void) {
  const kivChar* fallback = L"fallback";
  const kivChar* path;
  kivLangManHandle man;
  int32_t count, de, en;

  /* GetVersion's top bit is set on the 9x family. */
  say((GetVersion() & 0x80000000u) != 0 ? "msvc_host: system: 9x (ANSI)\n"
                                        : "msvc_host: system: NT\n");

  man = kivLangMan_create(L"fixture", L"app_", L"HostApp");
  check(man != 0, "create gives a handle");
  if (man == 0) return 1;

  count = kivLangMan_getLangCount(man);
  check(count == 2, "two languages of HostApp");
  check(kivLangMan_getCurrentLang(man) == -1, "no current language at first");
  de = kivLangMan_findLangWithMatchingID(man, L"de-de");
  en = kivLangMan_findLangWithMatchingID(man, L"en");
  check(de >= 0 && de < count, "de-de is found");
  check(en >= 0 && en < count && en != de, "en finds en-us");
  check(kivLangMan_findLangWithMatchingID(man, L"fr") == -1,
        "fr is another application's");
  if (de < 0 || en < 0) return 1;

  check(sameText(kivLangMan_getLangID(man, de), L"de-de"), "de langId");
  check(sameText(kivLangMan_getEnglishLangName(man, de), L"German"),
        "de English name");
  check(sameText(kivLangMan_getEnglishSubLangName(man, de), L"Germany"),
        "de English country");
  check(sameText(kivLangMan_getNativeLangName(man, de), L"Deutsch"),
        "de native name");
  check(sameText(kivLangMan_getNativeSubLangName(man, de), L"Deutschland"),
        "de native country");
  check(sameText(kivLangMan_getLangComment(man, de), L"German strings"),
        "de comment");

  check(kivLangMan_getLocalString(man, L"greeting", fallback) == fallback,
        "before a selection the fallback pointer comes back");
  check(kivLangMan_setCurrentLang(man, de) == 1, "select de");
  check(kivLangMan_getCurrentLang(man) == de, "de is current");
  check(
      sameText(kivLangMan_getLocalString(man, L"greeting", fallback), L"Hallo"),
      "de local string");
  check(sameText(kivLangMan_getDefaultString(man, L"greeting"), L"Hello"),
        "de default string");
  check(kivLangMan_getDefaultString(man, L"missing") == 0,
        "an unknown id has no default string");

  path = kivLangMan_findLocalFile(man, L"fixture", L"manual_", L".txt", 0);
  check(path != 0 && endsWith(path, L"manual_de.txt"),
        "the German manual for de-de");

  check(kivLangMan_setCurrentLang(man, count) == 0, "an index past the end");
  check(kivLangMan_getCurrentLang(man) == de,
        "a refused index changes nothing");
  kivLangMan_destroy(man);

  if (failures != 0) return 1;
  say("msvc_host: all answers right\n");
  return 0;
}

/* The entry point (lld-link /entry:hostMain): there is no C runtime to
 * call main and end the process. */
void hostMain(void) { ExitProcess((unsigned)run()); }
