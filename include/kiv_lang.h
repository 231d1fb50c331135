// SPDX-License-Identifier: MIT
/*
 * kiv_lang: language files for an application's user interface.
 *
 * A host creates a language manager over a directory of ".kivLang" files,
 * learns which languages the directory holds, selects one of them as the
 * current language and then asks for its strings by string identifier.
 *
 * Text: every string argument and result is a zero-terminated sequence of
 * UTF-16 units of type kivChar: wchar_t on Windows, char16_t elsewhere;
 * KIV_TEXT("...") writes a literal of either (L"..." or u"...").
 *
 * File names on POSIX systems are bytes: a byte that is not part of
 * well-formed UTF-8 stands in paths the library answers, and is taken in
 * paths given to it, as the lone surrogate U+DC80 + byte; a path holding
 * any other lone surrogate names no file.
 *
 * Ownership: the host frees nothing the library returns. Each function
 * below says how long its result stays valid.
 *
 * Threads: separate managers share nothing: each may be used from its own
 * thread while others are created, used and destroyed on other threads,
 * over the same directory too. The calls that change a manager need it to
 * themselves, and the host orders each of them against every other call on
 * that manager: kivLangMan_setCurrentLang, kivLangMan_setFallbackLangs,
 * kivLangMan_findLocalFile (it writes its result buffer),
 * kivLangMan_destroy, and each later extension that says so. Every other
 * call only reads the manager (the lookups in both text forms,
 * kivLangMan_getLocalString and kivLangMan_getPluralString among them,
 * kivLangMan_getDefaultString, kivLangMan_findLangWithMatchingID,
 * kivLangMan_getCurrentLang, kivLangMan_getLangCount and the entry
 * getters): while none of the changing calls runs, any number of threads
 * may make them on one manager at once, and their results stay valid as
 * each function says.
 *
 * The fifteen functions (ordinals 1 to 15) are grouped below by task: the
 * manager, its catalog, the current language and its strings, matching and
 * companion files. The extensions follow, from ordinal 16 on.
 *
 * Misuse: a null handle, an index outside the catalog or a null string where
 * one is required is answered with the function's failure result (null, -1,
 * 0 or the empty string). A handle that was already destroyed cannot be
 * detected: passing one is undefined behaviour.
 */
#ifndef KIV_LANG_H
#define KIV_LANG_H

#include <stdint.h>

/* The version of this header and of the library built with it. A library
 * of the same major version keeps every export this header declares. */
#define KIV_LANG_VERSION_MAJOR 1
#define KIV_LANG_VERSION_MINOR 0
#define KIV_LANG_VERSION_PATCH 0
#define KIV_LANG_VERSION_STRING "1.0.0"

#if defined(_WIN32)
#include <stddef.h>
typedef wchar_t kivChar;
#elif defined(__cplusplus)
typedef char16_t kivChar;
#else
#include <uchar.h>
typedef char16_t kivChar;
#endif

/* KIV_TEXT("...") is a literal of kivChar units on every platform:
 * L"..." on Windows, u"..." elsewhere. */
#if defined(_WIN32)
#define KIV_TEXT(s) L##s
#else
#define KIV_TEXT(s) u##s
#endif

/* The calling convention of every export: the Windows standard convention
 * on 32-bit Windows (the callee removes its arguments), the platform's
 * default elsewhere. */
#if defined(_WIN32) && !defined(_WIN64)
#define KIV_LANG_CALL __stdcall
#else
#define KIV_LANG_CALL
#endif

/* KIV_LANG_BUILDING is defined only while the library itself is built;
 * KIV_LANG_STATIC by hosts of the static library (the CMake target
 * kiv_lang::kiv_lang of a static build defines it for them). */
#if defined(KIV_LANG_STATIC)
#define KIV_LANG_API
#elif defined(_WIN32)
#if defined(KIV_LANG_BUILDING)
#define KIV_LANG_API __declspec(dllexport)
#else
#define KIV_LANG_API __declspec(dllimport)
#endif
#elif defined(__GNUC__) && defined(KIV_LANG_BUILDING)
#define KIV_LANG_API __attribute__((visibility("default")))
#else
#define KIV_LANG_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- The manager ------------------------------------------------------- */

/* The language manager; opaque to the host. */
typedef struct kivLangManOpaque* kivLangManHandle;

/* Creates a manager over the language files in `directory` (empty: the
 * current directory) whose names start with `namePrefix` and end in
 * ".kivLang". With a non-null `applicationId` only files carrying exactly
 * that application identifier (case counts) are listed. Unreadable or
 * damaged files are left out; a directory that cannot be listed to its end
 * gives the languages listed before the error. Returns null only when the
 * manager cannot be made (or `directory` or `namePrefix` is null); a directory
 * without language files gives a manager with no languages. */
KIV_LANG_API kivLangManHandle KIV_LANG_CALL
kivLangMan_create(const kivChar* directory, const kivChar* namePrefix,
                  const kivChar* applicationId);

/* Frees the manager and everything it owns; every pointer obtained from it
 * becomes invalid. A null handle is ignored. */
KIV_LANG_API void KIV_LANG_CALL kivLangMan_destroy(kivLangManHandle handle);

/* ---- The catalog: the languages of the directory, fixed at creation ---- */

/* The number of languages in the catalog, fixed at creation. */
KIV_LANG_API int32_t KIV_LANG_CALL
kivLangMan_getLangCount(kivLangManHandle handle);

/* Catalog entry `index`: the language tag as the file stores it. Never
 * null; valid until the manager is destroyed. */
KIV_LANG_API const kivChar* KIV_LANG_CALL
kivLangMan_getLangID(kivLangManHandle handle, int32_t index);

/* Catalog entry `index` (0 to count - 1): English language name (from the
 * built-in ISO 639 table). Never null; valid until the manager is
 * destroyed. */
KIV_LANG_API const kivChar* KIV_LANG_CALL
kivLangMan_getEnglishLangName(kivLangManHandle handle, int32_t index);

/* Catalog entry `index`: English country name (from the built-in ISO 3166
 * table; empty for a one-subtag tag). Never null; valid until the manager
 * is destroyed. */
KIV_LANG_API const kivChar* KIV_LANG_CALL
kivLangMan_getEnglishSubLangName(kivLangManHandle handle, int32_t index);

/* Catalog entry `index`: the native language name from the file. Never
 * null; valid until the manager is destroyed. */
KIV_LANG_API const kivChar* KIV_LANG_CALL
kivLangMan_getNativeLangName(kivLangManHandle handle, int32_t index);

/* Catalog entry `index`: the native country name from the file. Never
 * null; valid until the manager is destroyed. */
KIV_LANG_API const kivChar* KIV_LANG_CALL
kivLangMan_getNativeSubLangName(kivLangManHandle handle, int32_t index);

/* Catalog entry `index`: the file's comment. Never null; valid until the
 * manager is destroyed. */
KIV_LANG_API const kivChar* KIV_LANG_CALL
kivLangMan_getLangComment(kivLangManHandle handle, int32_t index);

/* ---- The current language and its strings ------------------------------ */

/* Selects catalog entry `index` as the current language and loads its
 * strings, or selects no language for -1. The strings of the previous
 * language are dropped first. Returns 1 on success; 0 when the file could
 * not be loaded (kivLangMan_getCurrentLang still reports `index`, and the
 * lookups answer from whatever was read before the failure, usually
 * nothing), or when `index` lies outside -1 to count - 1 (then nothing
 * changes). */
KIV_LANG_API int32_t KIV_LANG_CALL
kivLangMan_setCurrentLang(kivLangManHandle handle, int32_t index);

/* The index most recently passed to a kivLangMan_setCurrentLang that was
 * accepted (even if loading its file failed), or -1 for none. */
KIV_LANG_API int32_t KIV_LANG_CALL
kivLangMan_getCurrentLang(kivLangManHandle handle);

/* The current language's local string for `stringId` (compared unit for
 * unit), or `fallbackString` itself, the very pointer passed (null
 * included), when there is none. A string from the language file stays
 * valid until the next kivLangMan_setCurrentLang on the same manager or its
 * destruction. */
KIV_LANG_API const kivChar* KIV_LANG_CALL
kivLangMan_getLocalString(kivLangManHandle handle, const kivChar* stringId,
                          const kivChar* fallbackString);

/* The current language's default string for `stringId`, or null when the
 * identifier is unknown or has no default string. Valid until the next
 * kivLangMan_setCurrentLang on the same manager or its destruction. */
KIV_LANG_API const kivChar* KIV_LANG_CALL
kivLangMan_getDefaultString(kivLangManHandle handle, const kivChar* stringId);

/* ---- Matching a tag, and companion files (manuals, help) --------------- */

/* The catalog index of the language whose tag best matches `languageTag`
 * (such as L"en-us"; case counts), or -1 when none shares its first
 * subtag. */
KIV_LANG_API int32_t KIV_LANG_CALL kivLangMan_findLangWithMatchingID(
    kivLangManHandle handle, const kivChar* languageTag);

/* The full path of the companion file named `namePrefix`, a language tag,
 * `nameSuffix` (compared without regard to case) in `directory` that best
 * fits, in this order of preference, the current language, the user's
 * locale (on POSIX systems taken from LC_ALL, LC_MESSAGES or LANG),
 * `fallbackTag` (may be null) and "en-us". Null when no file is
 * found, and when the directory cannot be listed (an I/O error, memory
 * running out) rather than a worse candidate's file. The result stays valid
 * until the next call of this function on the same manager that finds a file,
 * or until the manager is destroyed; a call that finds nothing leaves an
 * earlier result valid. */
KIV_LANG_API const kivChar* KIV_LANG_CALL
kivLangMan_findLocalFile(kivLangManHandle handle, const kivChar* directory,
                         const kivChar* namePrefix, const kivChar* nameSuffix,
                         const kivChar* fallbackTag);

/* ---- Extensions (exported from ordinal 16 on) ---------------------------
 * A library that lacks an extension lacks its export: a host that must run
 * with older libraries looks it up at run time (GetProcAddress, dlsym). */

/* Plural forms. A plural message keeps every form of the current language
 * in its local string, each form followed by a zero unit; the language
 * file's plural rule (a gettext "Plural-Forms" value: nplurals=N;
 * plural=EXPR;, evaluated in unsigned 64-bit arithmetic; "n != 1" with two
 * forms when the file has none or it does not parse) maps the count `n` to
 * a form index. When the current language has `stringId` as a plural
 * message (a record whose default string is msgid, 0, msgid_plural, or, in
 * a file that has a plural rule, whose local string has zero units inside),
 * returns form `index`, and form 0, as gettext does, when the index is not
 * below nplurals or the number of stored forms. A record of one text
 * answers its text for index 0. Otherwise, as gettext does for a message it
 * lacks, `n == 1 ? fallbackSingular : fallbackPlural`, the very pointer
 * passed (null included): for a null handle or `stringId`, no current
 * language, an unknown identifier, an absent local string or a record of
 * one text asked for another index. A string from
 * the language file stays valid until the next kivLangMan_setCurrentLang
 * on the same manager or its destruction. Ordinal 16. */
KIV_LANG_API const kivChar* KIV_LANG_CALL kivLangMan_getPluralString(
    kivLangManHandle handle, const kivChar* stringId, uint64_t n,
    const kivChar* fallbackSingular, const kivChar* fallbackPlural);

/* Messages. A message pattern holds the places where arguments go, in one
 * of two syntaxes (see docs/messages.md):
 *   KIV_FORMAT_PRINTF: C's conversions d i u o x X c s f F e E g G a A and
 *     %%, with flags, width, precision (also * and *n$), every length
 *     modifier (hh h l ll j z t L q, and I I32 I64 on every platform) and
 *     positions %n$ (all or none in one message). Numbers are written as
 *     the GNU C library writes them, on every platform. Integer lengths
 *     convert the value as C does: hh to 8 bits, h to 16, none and I32 to
 *     32, all others to 64.
 *   KIV_FORMAT_BRACES: {0} (position from 0), {name}, and
 *     {name, select, female {...} male {...} other {...}} (nested; other
 *     required); {{ and }} are literal braces outside a select's branch.
 * Arguments a pattern does not use are allowed, so that a translation may
 * leave one out or put them in any order. */
#define KIV_FORMAT_PRINTF 1
#define KIV_FORMAT_BRACES 2

/* kivFormatArg.type: which member of `value` holds the argument. */
#define KIV_ARG_INT 1    /* value.i, signed */
#define KIV_ARG_UINT 2   /* value.u, unsigned */
#define KIV_ARG_DOUBLE 3 /* value.d */
#define KIV_ARG_UTF8 4   /* value.text: UTF-8 bytes */
#define KIV_ARG_UTF16 5  /* value.text: kivChar units */
#define KIV_ARG_CHAR 6   /* value.u: one Unicode code point */

/* kivFormatArg.flags: KIV_ARG_COUNT marks the plural count of
 * kivLangMan_getFormattedString (an integer argument). */
#define KIV_ARG_COUNT 1

/* One argument of a message. `name` (ASCII letters, digits and '_',
 * zero-terminated; may be null) is what a brace placeholder may call it
 * by; every argument is also reached by its position. A text's `length`
 * counts its units; -1 means up to its terminating zero; a null `units`
 * writes "(null)". */
typedef struct kivFormatArg {
  const char* name;
  int32_t type;
  int32_t flags;
  union {
    int64_t i;
    uint64_t u;
    double d;
    struct {
      const void* units;
      int64_t length;
    } text;
  } value;
} kivFormatArg;

/* Why a format failed, and where: `offset` counts code units of the
 * pattern. */
#define KIV_FORMAT_ERROR_SYNTAX 1      /* the pattern does not parse */
#define KIV_FORMAT_ERROR_MISSING_ARG 2 /* no such argument */
#define KIV_FORMAT_ERROR_WRONG_TYPE 3  /* the argument does not fit */
#define KIV_FORMAT_ERROR_MIXED 4       /* numbered and unnumbered */
#define KIV_FORMAT_ERROR_NO_OTHER 5    /* a select without `other` */
#define KIV_FORMAT_ERROR_TOO_LARGE   \
  6 /* a number beyond INT32_MAX, or \
       nesting too deep */
#define KIV_FORMAT_ERROR_BAD_CALL     \
  7 /* a null pattern, a bad count or \
       size, more than 64 arguments,  \
       an unknown syntax or type */
#define KIV_FORMAT_ERROR_NO_TEXT        \
  8 /* nothing to format: no string and \
       a null fallback */
typedef struct kivFormatError {
  int32_t code;
  int32_t reserved;
  int64_t offset;
} kivFormatError;

/* Formats the zero-terminated `pattern` in `syntax` from `argCount` (0 to
 * 64) arguments into `buffer` (`bufferSize` units, terminator included)
 * and returns the length of the whole message in units, terminator not
 * counted: a return of bufferSize or more means the buffer was too short;
 * it then holds the message's beginning, cut at a character's boundary,
 * and a terminator. A null buffer with size 0 only measures. Nothing is
 * allocated. On an error returns -1, leaves the empty string in the buffer
 * and fills `*error` when `error` is not null. Ordinal 17. */
KIV_LANG_API int64_t KIV_LANG_CALL kivLangMan_formatMessage(
    int32_t syntax, const kivChar* pattern, const kivFormatArg* args,
    int32_t argCount, kivChar* buffer, int64_t bufferSize,
    kivFormatError* error);

/* Looks `stringId` up in the current language and formats what it finds
 * as kivLangMan_formatMessage does. When an argument carries
 * KIV_ARG_COUNT, the plural form for its value is taken, as
 * kivLangMan_getPluralString does (fallbackPlural may then be null for
 * fallbackSingular); without one, the local string or fallbackSingular.
 * A translation that does not format (a translator's error) gives way to
 * the fallback's message, so that the user still reads a sentence; the
 * error is answered only when the fallback fails too. Ordinal 18. */
KIV_LANG_API int64_t KIV_LANG_CALL kivLangMan_getFormattedString(
    kivLangManHandle handle, const kivChar* stringId,
    const kivChar* fallbackSingular, const kivChar* fallbackPlural,
    int32_t syntax, const kivFormatArg* args, int32_t argCount, kivChar* buffer,
    int64_t bufferSize, kivFormatError* error);

/* kivLangMan_formatMessage for a UTF-8 pattern into a UTF-8 buffer
 * (lengths in bytes). Ordinal 19. */
KIV_LANG_API int64_t KIV_LANG_CALL kivLangMan_formatMessageUtf8(
    int32_t syntax, const char* pattern, const kivFormatArg* args,
    int32_t argCount, char* buffer, int64_t bufferSize, kivFormatError* error);

/* kivLangMan_getFormattedString for UTF-8 hosts: the id, the fallbacks and
 * the buffer in UTF-8 (lengths in bytes), the text looked up as
 * kivLangMan_getLocalStringUtf8 and kivLangMan_getPluralStringUtf8 do
 * (the current language, then the fallback languages; on a manager of
 * kivLangMan_create, always the fallback). Ordinal 30. */
KIV_LANG_API int64_t KIV_LANG_CALL kivLangMan_getFormattedStringUtf8(
    kivLangManHandle handle, const char* stringId, const char* fallbackSingular,
    const char* fallbackPlural, int32_t syntax, const kivFormatArg* args,
    int32_t argCount, char* buffer, int64_t bufferSize, kivFormatError* error);

/* Fallback languages. Sets, after the current language, an ordered list of
 * catalog entries whose strings answer what the current language lacks,
 * message by message: kivLangMan_getLocalString, kivLangMan_getPluralString
 * and their UTF-8 forms ask the current language's file, then each listed
 * one in turn, then answer the caller's fallback (a plural message is
 * answered by the first file that has it, with that file's plural rule).
 * `indexes` holds `count` catalog indexes; each file is loaded once, here
 * (an index listed twice counts once; the current language's strings are
 * shared when it is listed), and a miss costs one lookup per file. An index
 * that is also the current language keeps its place in the list but is not
 * asked twice while it is current; kivLangMan_setCurrentLang keeps the list
 * and takes a listed language's strings without loading its file again.
 * Returns 1 when every listed index is a catalog entry whose file loaded
 * completely; 0 otherwise, the files that loaded forming the list all the
 * same. Count 0 clears the list; a negative count, or a null `indexes` with
 * a positive count, answers 0 and changes nothing. The files of the previous
 * list that the new one drops are released, with the strings taken from
 * them. kivLangMan_getCurrentLang, kivLangMan_findLocalFile and
 * kivLangMan_getDefaultString consider the current language only. Like
 * kivLangMan_setCurrentLang, this call needs the manager to itself.
 * Ordinal 20. */
KIV_LANG_API int32_t KIV_LANG_CALL kivLangMan_setFallbackLangs(
    kivLangManHandle handle, const int32_t* indexes, int32_t count);

/* UTF-8 hosts. kivLangMan_createUtf8 makes a manager as kivLangMan_create
 * does from UTF-8 arguments (a byte of `directory` or `namePrefix` that is
 * not part of well-formed UTF-8 is taken as the file name's byte, as the
 * UTF-16 call's escape says; on Windows such a name matches no file). That
 * manager keeps the UTF-8 form of every text it may answer: the entries'
 * texts, made at creation, and each loaded language file's local strings,
 * made at its load (an unpaired surrogate in a file becomes U+FFFD). The
 * UTF-8 calls below then answer as their UTF-16 counterparts do, the
 * identifier compared byte for byte with its UTF-8 form; they allocate
 * nothing, and their results stay valid as the UTF-16 ones do. On a miss
 * the caller's own pointer comes back (null included). Managers made by
 * kivLangMan_create keep no UTF-8 texts and pay nothing for them: on such
 * a manager the UTF-8 lookups answer the caller's fallback and the UTF-8
 * getters the empty string. Every other function takes either kind of
 * manager. The cost (docs/performance.md): per loaded file, the UTF-8 texts
 * take about 0.9 bytes of heap per byte of the file beside the 1.1 of the
 * strings themselves, and the load takes about four to five times as long
 * (a 17 MB file of 100,000 strings: 25 to 30 ms instead of 5 to 7 ms); a
 * UTF-8 lookup costs about what a UTF-16 one does.
 * Ordinals 21 (create), 22, 23 and 24-29 (the six getters, in the order of
 * their UTF-16 counterparts' ordinals). */
KIV_LANG_API kivLangManHandle KIV_LANG_CALL kivLangMan_createUtf8(
    const char* directory, const char* namePrefix, const char* applicationId);

KIV_LANG_API const char* KIV_LANG_CALL kivLangMan_getLocalStringUtf8(
    kivLangManHandle handle, const char* stringId, const char* fallbackString);

KIV_LANG_API const char* KIV_LANG_CALL kivLangMan_getPluralStringUtf8(
    kivLangManHandle handle, const char* stringId, uint64_t n,
    const char* fallbackSingular, const char* fallbackPlural);

KIV_LANG_API const char* KIV_LANG_CALL
kivLangMan_getEnglishLangNameUtf8(kivLangManHandle handle, int32_t index);
KIV_LANG_API const char* KIV_LANG_CALL
kivLangMan_getEnglishSubLangNameUtf8(kivLangManHandle handle, int32_t index);
KIV_LANG_API const char* KIV_LANG_CALL
kivLangMan_getLangCommentUtf8(kivLangManHandle handle, int32_t index);
KIV_LANG_API const char* KIV_LANG_CALL
kivLangMan_getLangIDUtf8(kivLangManHandle handle, int32_t index);
KIV_LANG_API const char* KIV_LANG_CALL
kivLangMan_getNativeLangNameUtf8(kivLangManHandle handle, int32_t index);
KIV_LANG_API const char* KIV_LANG_CALL
kivLangMan_getNativeSubLangNameUtf8(kivLangManHandle handle, int32_t index);

#ifdef __cplusplus
}
#endif

#endif /* KIV_LANG_H */
