// SPDX-License-Identifier: MIT
// The message exports: the C arguments turned into the engine's on the
// stack (nothing is allocated), the pattern formatted into the caller's
// buffer, and every failure answered as -1 with its kind and offset.
#include <new>
#include <string>

#include "kiv_lang.h"
#include "lang/lang_man.h"
#include "message/format.h"

namespace {

using kiv::message::ArgType;
using kiv::message::FormatArg;
using kiv::message::FormatErrorCode;
using kiv::message::FormatStatus;
using kiv::message::Syntax;

// The most arguments one call takes: enough for any sentence, and the
// bound of the array the arguments are converted into.
constexpr int32_t kMaxArgs = 64;

// Returns the -1 itself, so a caller can fail and report in one return statement. A null error is
// allowed and loses only the details; failures found before formatting starts pass offset 0.
int64_t failWith(kivFormatError* error, FormatErrorCode code,
                 std::size_t offset) {
  if (error != nullptr) {
    error->code = static_cast<int32_t>(code);
    error->reserved = 0;
    error->offset = static_cast<int64_t>(offset);
  }
  return -1;
}

// The length counts units, not bytes. A length of 5 is returned as given without reading the text,
// while -1 on "abc" scans to the zero and gives 3. convertArgs turns away anything below -1 first,
// so -1 is the only negative that arrives.
template <typename Unit>
std::size_t lengthOf(const void* units, int64_t length) {
  if (length >= 0) return static_cast<std::size_t>(length);
  return std::char_traits<Unit>::length(static_cast<const Unit*>(units));
}

// Room for the converted arguments, left unconstructed: only the slots a
// call uses are made, so that a call with three arguments does not pay for
// sixty-four.
union ArgSlot {
  // Starts no member's lifetime: arg exists only after the placement new in convertArgs. Nothing
  // destroys it later, which compiles only while FormatArg has a trivial destructor.
  ArgSlot() {}
  FormatArg arg;
};

// The engine's view of the caller's arguments; false for an argument the
// engine does not know (an unknown type, a length below -1).
// Names are taken only when the syntax can call an argument by one (the
// brace form): the printf form reaches arguments by position alone and
// need not measure them.
bool convertArgs(const kivFormatArg* in, int32_t count, bool named,
                 ArgSlot* slots) {
  // Writes count slots without a bound of its own, so validCall must have accepted the count
  // first.
  for (int32_t k = 0; k < count; ++k) {
    const kivFormatArg& a = in[k];
    // Each slot is constructed before its argument is judged, so a refusal halfway leaves the
    // earlier slots made and the later ones raw; the callers then format nothing.
    FormatArg& f = *new (&slots[k].arg) FormatArg();
    if (named && a.name != nullptr) {
      f.name = a.name;
      f.nameLength = std::char_traits<char>::length(a.name);
    }
    switch (a.type) {
      case KIV_ARG_INT:
        f.type = ArgType::kInt;
        f.i = a.value.i;
        break;
      case KIV_ARG_UINT:
      case KIV_ARG_CHAR:
        f.type = a.type == KIV_ARG_UINT ? ArgType::kUInt : ArgType::kChar;
        f.u = a.value.u;
        break;
      case KIV_ARG_DOUBLE:
        f.type = ArgType::kDouble;
        f.d = a.value.d;
        break;
      case KIV_ARG_UTF8:
      case KIV_ARG_UTF16: {
        // The text's encoding is the argument's own and need not match the pattern's: either
        // export accepts both kinds.
        const bool utf8 = a.type == KIV_ARG_UTF8;
        f.type = utf8 ? ArgType::kText8 : ArgType::kText16;
        f.text = a.value.text.units;
        // Checked ahead of the null test, so a null text with length -2 is still refused.
        if (a.value.text.length < -1) return false;
        // A null text counts as empty whatever length came with it, which also keeps lengthOf from
        // scanning a null pointer.
        f.textLength = f.text == nullptr ? 0
                       : utf8 ? lengthOf<char>(f.text, a.value.text.length)
                              : lengthOf<char16_t>(f.text, a.value.text.length);
        break;
      }
      default:
        return false;
    }
  }
  return true;
}

// A count of 64 passes and 65 fails, which keeps convertArgs inside its array. A null args needs a
// count of 0, and a null buffer a size of 0. Refusing negatives here is what lets format cast both
// numbers to size_t without wrapping.
bool validCall(const kivFormatArg* args, int32_t argCount, const void* buffer,
               int64_t bufferSize) {
  return argCount >= 0 && argCount <= kMaxArgs &&
         (args != nullptr || argCount == 0) && bufferSize >= 0 &&
         (buffer != nullptr || bufferSize == 0);
}

// Formats a pattern the caller's arguments, already checked and converted.
template <typename Unit>
int64_t format(int32_t syntax, const Unit* pattern, const FormatArg* args,
               int32_t argCount, Unit* buffer, int64_t bufferSize,
               kivFormatError* error) {
  std::size_t needed = 0;
  const FormatStatus status = kiv::message::formatMessage(
      static_cast<Syntax>(syntax), pattern,
      std::char_traits<Unit>::length(pattern), args,
      static_cast<std::size_t>(argCount), buffer,
      static_cast<std::size_t>(bufferSize), &needed);
  // Engine failures keep their own code and offset, unlike the argument failures of the callers.
  if (!status.ok()) return failWith(error, status.code, status.offset);
  return static_cast<int64_t>(needed);
}

template <typename Unit>
int64_t formatExport(int32_t syntax, const Unit* pattern,
                     const kivFormatArg* args, int32_t argCount, Unit* buffer,
                     int64_t bufferSize, kivFormatError* error) {
  // Done before any check, so that a refused call leaves an empty string in a usable buffer
  // instead of its old contents.
  if (bufferSize > 0 && buffer != nullptr) buffer[0] = Unit(0);
  ArgSlot converted[kMaxArgs];
  // The order matters: validCall must pass before convertArgs reads args or fills the slots, and
  // the syntax must be one of the two known values before format casts it to Syntax.
  if (pattern == nullptr ||
      (syntax != KIV_FORMAT_PRINTF && syntax != KIV_FORMAT_BRACES) ||
      !validCall(args, argCount, buffer, bufferSize) ||
      !convertArgs(args, argCount, syntax == KIV_FORMAT_BRACES, converted)) {
    return failWith(error, FormatErrorCode::kBadArgument, 0);
  }
  // The engine steps through the slots as an array of FormatArg, which works because arg is the
  // union's only member; a larger one would change the stride. With no arguments this points at an
  // unmade slot, and the count of 0 goes with it.
  return format(syntax, pattern, &converted[0].arg, argCount, buffer,
                bufferSize, error);
}

// A null stays null, so the null checks further on still work.
const char16_t* in(const kivChar* text) {
  return reinterpret_cast<const char16_t*>(text);
}

// getFormattedString in either text form: `local` and `plural` are the
// manager's lookups of that form.
template <typename Unit, typename Local, typename Plural>
int64_t formattedString(kivLangManHandle handle, const Unit* stringId,
                        const Unit* fallbackSingular,
                        const Unit* fallbackPlural, int32_t syntax,
                        const kivFormatArg* args, int32_t argCount, Unit* out,
                        int64_t bufferSize, kivFormatError* error, Local local,
                        Plural plural) {
  if (bufferSize > 0 && out != nullptr) out[0] = 0;
  ArgSlot converted[kMaxArgs];
  // The id must be refused here, since the manager's lookups use it unchecked. The fallbacks may
  // be null.
  if (handle == nullptr || stringId == nullptr ||
      (syntax != KIV_FORMAT_PRINTF && syntax != KIV_FORMAT_BRACES) ||
      !validCall(args, argCount, out, bufferSize) ||
      !convertArgs(args, argCount, syntax == KIV_FORMAT_BRACES, converted)) {
    return failWith(error, FormatErrorCode::kBadArgument, 0);
  }
  if (fallbackPlural == nullptr) fallbackPlural = fallbackSingular;
  try {
    // Undoes the cast made by kivLangMan_create.
    const auto& man = *reinterpret_cast<const kiv::LangMan*>(handle);
    const kivFormatArg* count = nullptr;
    // The first argument flagged as the count wins; later flags are ignored.
    for (int32_t k = 0; k < argCount && count == nullptr; ++k) {
      if ((args[k].flags & KIV_ARG_COUNT) != 0) count = &args[k];
    }
    const Unit* fallback = fallbackSingular;
    const Unit* text;
    if (count != nullptr) {
      if (count->type != KIV_ARG_INT && count->type != KIV_ARG_UINT) {
        return failWith(error, FormatErrorCode::kBadArgument, 0);
      }
      const std::uint64_t n = count->value.u;
      // Repeats the choice getPluralString makes on a miss: 1 takes the singular, 0 or 5 the
      // plural. The two must agree, because the pointer comparison below recognises a miss by it.
      fallback = n == 1 ? fallbackSingular : fallbackPlural;
      text = plural(man, stringId, n, fallbackSingular, fallbackPlural);
    } else {
      text = local(man, stringId, fallback);
    }
    // Happens only when the lookup missed and the fallback it would have answered is null.
    if (text == nullptr) {
      return failWith(error, FormatErrorCode::kNoText, 0);
    }
    const int64_t length = format(syntax, text, &converted[0].arg, argCount,
                                  out, bufferSize, error);
    // A catalog text that fails to format is retried with the host's fallback, unless that was the
    // text just tried or there is none.
    if (length >= 0 || text == fallback || fallback == nullptr) return length;
    // Reuses the converted arguments. If this attempt succeeds, error still describes the catalog
    // text's failure; if it fails too, error is overwritten.
    return format(syntax, fallback, &converted[0].arg, argCount, out,
                  bufferSize, error);
  } catch (...) {
    return failWith(error, FormatErrorCode::kBadArgument, 0);
  }
}

}  // namespace

extern "C" {

// Needs no manager handle. Pattern and buffer must both be char16_t here, as Unit is deduced from
// the two together.
KIV_LANG_API int64_t KIV_LANG_CALL kivLangMan_formatMessage(
    int32_t syntax, const kivChar* pattern, const kivFormatArg* args,
    int32_t argCount, kivChar* buffer, int64_t bufferSize,
    kivFormatError* error) {
  return formatExport(syntax, in(pattern), args, argCount,
                      reinterpret_cast<char16_t*>(buffer), bufferSize, error);
}

KIV_LANG_API int64_t KIV_LANG_CALL kivLangMan_formatMessageUtf8(
    int32_t syntax, const char* pattern, const kivFormatArg* args,
    int32_t argCount, char* buffer, int64_t bufferSize, kivFormatError* error) {
  return formatExport(syntax, pattern, args, argCount, buffer, bufferSize,
                      error);
}

KIV_LANG_API int64_t KIV_LANG_CALL kivLangMan_getFormattedString(
    kivLangManHandle handle, const kivChar* stringId,
    const kivChar* fallbackSingular, const kivChar* fallbackPlural,
    int32_t syntax, const kivFormatArg* args, int32_t argCount, kivChar* buffer,
    int64_t bufferSize, kivFormatError* error) {
  return formattedString(
      handle, in(stringId), in(fallbackSingular), in(fallbackPlural), syntax,
      args, argCount, reinterpret_cast<char16_t*>(buffer), bufferSize, error,
      [](const kiv::LangMan& man, const char16_t* id,
         const char16_t* fallback) { return man.getLocalString(id, fallback); },
      [](const kiv::LangMan& man, const char16_t* id, std::uint64_t n,
         const char16_t* one, const char16_t* many) {
        return man.getPluralString(id, n, one, many);
      });
}

KIV_LANG_API int64_t KIV_LANG_CALL kivLangMan_getFormattedStringUtf8(
    kivLangManHandle handle, const char* stringId, const char* fallbackSingular,
    const char* fallbackPlural, int32_t syntax, const kivFormatArg* args,
    int32_t argCount, char* buffer, int64_t bufferSize, kivFormatError* error) {
  return formattedString(
      handle, stringId, fallbackSingular, fallbackPlural, syntax, args,
      argCount, buffer, bufferSize, error,
      [](const kiv::LangMan& man, const char* id, const char* fallback) {
        // Reads the UTF-8 texts that LangMan::load builds beside the table, and only when
        // hasUtf8() holds.
        return man.getLocalStringUtf8(id, fallback);
      },
      [](const kiv::LangMan& man, const char* id, std::uint64_t n,
         const char* one, const char* many) {
        return man.getPluralStringUtf8(id, n, one, many);
      });
}

}  // extern "C"
