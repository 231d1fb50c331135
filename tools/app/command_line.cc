// SPDX-License-Identifier: MIT
#include "app/command_line.h"

#include <memory>
#include <string>

#include "commands/commands.h"

namespace kiv::tool {
namespace {

// Adds the command `name`, with `footer` (its example) at the end of its
// help: `setUp` binds its options to an Options object that the returned
// Command shares with its run call, so that the object lives as long as
// both the parse and the run need it.
template <typename Options>
Command addCommand(CLI::App& app, const char* name, const char* description,
                   const char* footer, void (*setUp)(CLI::App&, Options&),
                   int (*run)(const Options&)) {
  // CLI11 keeps references to the members that setUp binds, so the object needs a fixed address
  // from here on. On the heap it stays put while the Command that shares it is copied or moved.
  auto options = std::make_shared<Options>();
  CLI::App* command = app.add_subcommand(name, description);
  setUp(*command, *options);
  command->footer(footer);
  // The lambda captures the pointer by value, since a reference to the local would dangle after
  // the return. std::function needs a callable that can be copied, and the braced list in
  // addCommands copies each Command, so ownership has to be shared. The options are read when run
  // is called, not now: before the parse they would still hold their initial values.
  return {command, [options, run] { return run(*options); }};
}

// Adds the option or positional `name`, which must be given.
template <typename T>
void addRequired(CLI::App& command, const char* name, T& value,
                 const char* help) {
  // CLI11 tells the two kinds apart by the name: "DIR" is a positional, "-o,--output" an option.
  // The type T decides how the text is converted, and a vector takes several values.
  command.add_option(name, value, help)->required();
}

// The language directory the commands over a catalog take first, and the
// two options that narrow which of its files the library lists.
void addCatalogOptions(CLI::App& command, CatalogOptions& catalog) {
  // CLI11 fills positionals in the order they were added. A command with positionals of its own
  // must therefore call this function before it adds them, or DIR would no longer be the first
  // word.
  addRequired(command, "DIR", catalog.directory, "Language directory");
  command.add_option("--prefix", catalog.prefix, "File name prefix");
  command.add_option("--app", catalog.appId, "Only files of this application");
}

// A count as a decimal number of at most 64 bits: digits only, since an
// unsigned conversion would wrap "-1" silently.
CLI::Validator countValidator() {
  // CLI11 runs the validator on the text as typed, before it is converted to a number. An empty
  // return value means accepted; any other string is the error message.
  return CLI::Validator(
      [](std::string& value) {
        // Numbers of up to 19 digits always fit in 64 bits. At exactly 20 digits both strings have
        // the same length, so comparing them as text gives the numeric order: 18446744073709551615
        // passes and 18446744073709551616 does not. Leading zeros count towards the length, so a 5
        // written with 21 digits is refused.
        const bool digits =
            !value.empty() && value.size() <= 20 &&
            value.find_first_not_of("0123456789") == std::string::npos &&
            (value.size() < 20 || value <= "18446744073709551615");
        return digits ? std::string()
                      : "expected a count from 0 to 18446744073709551615";
      },
      "COUNT");
}

void setUpBuild(CLI::App& command, BuildOptions& build) {
  addRequired(command, "SOURCE", build.sources,
              "PO (.po, .pot), JSON (.json), XLIFF (.xlf, .xliff) or TS (.ts) "
              "sources, merged by id; - reads one from standard input");
  addRequired(command, "-o,--output", build.output,
              "The language file to write; - for standard output");
  command.add_option(
      "--tag", build.tag,
      "Language tag (default: an XLIFF or TS file's target language, the "
      "PO header's Language:, else the file's name when it is a locale "
      "name)");
  command.add_option("--app", build.appId, "Application id");
  command.add_option("--comment", build.comment, "Comment");
  command.add_option("--native", build.nativeName, "Native language name");
  command.add_option("--native-sub", build.nativeSubName,
                     "Native country or variant name");
  // Bases are kept apart from SOURCE because they merge differently: a later source replaces an
  // earlier text, while a base only fills what is absent.
  command.add_option("--base", build.baseSources,
                     "Sources of a parent language that fill the ids the "
                     "sources lack or leave untranslated");
  command.add_flag("-q,--quiet", build.quiet,
                   "No summary line and no warnings on stderr");
  command.add_flag("--statistics", build.statistics,
                   "Print msgfmt's statistics line on stderr");
}

void setUpDump(CLI::App& command, DumpOptions& dump) {
  addRequired(command, "FILE", dump.file,
              "The language file; - reads it from standard input");
  // IsMember compares exactly, so "PO" is refused. The refusal is a parse error, which kivlangMain
  // reports as a usage line before any command runs; the names here must therefore match those
  // that runDump handles. No default is set here, so without the option the member keeps its
  // initial value.
  command
      .add_option("--format", dump.format,
                  "json (default), po, xliff (1.2), xliff2 (2.0) or ts")
      ->check(CLI::IsMember({"json", "po", "xliff", "xliff2", "ts"}));
  command.add_option("--against", dump.against,
                     "Reference source (PO, JSON, XLIFF, TS or language "
                     "file) whose texts are the source side of xliff, "
                     "xliff2 and ts");
}

void setUpList(CLI::App& command, ListOptions& list) {
  addCatalogOptions(command, list.catalog);
  command.add_flag("--json", list.json, "Print JSON");
}

void setUpGet(CLI::App& command, GetOptions& get) {
  addCatalogOptions(command, get.catalog);
  addRequired(command, "TAG", get.tag, "Language tag, such as de-ch");
  // The ids come last because they take all remaining words: in "get lang de-ch menu.file
  // menu.quit", lang is DIR, de-ch is TAG and the other two are ids. A positional added after this
  // one would compete with them.
  addRequired(command, "ID", get.ids, "String ids");
  command
      .add_option("--count", get.count,
                  "Print each id's plural form for this count")
      ->check(countValidator());
}

void setUpFindFile(CLI::App& command, FindFileOptions& find) {
  addRequired(command, "DIR", find.directory,
              "Directory of the companion files");
  addRequired(command, "PREFIX", find.prefix, "Name start, such as manual_");
  addRequired(command, "SUFFIX", find.suffix, "Name end, such as .txt");
  command.add_option("--lang", find.lang,
                     "The current language's tag (default: none)");
  command.add_option("--fallback", find.fallback, "The host's fallback tag");
  // addCatalogOptions does not fit here: it would make the language directory a required
  // positional, while this command's DIR holds the companion files and the catalog is optional.
  command.add_option(
      "--catalog", find.catalogDirectory,
      "Language directory: --lang selects its best match, as a host does");
  // Not to be confused with the positional PREFIX above, which is the start of the companion
  // file's name. This one narrows the language files and has its own member.
  command.add_option("--prefix", find.catalogPrefix,
                     "File name prefix of the language files (--catalog)");
  command.add_option("--app", find.catalogAppId,
                     "Application id of the language files (--catalog)");
}

void setUpCheck(CLI::App& command, CheckOptions& check) {
  addRequired(command, "FILE", check.files,
              "Language files, PO sources (.po, .pot) and XLIFF or TS files; "
              "- reads one from standard input");
  command.add_flag("-q,--quiet", check.quiet, "Do not print warnings");
  command.add_flag("--strict", check.strict,
                   "Warnings make the exit code 1, as errors do");
  command.add_option("--against", check.against,
                     "Reference language file or PO template: report "
                     "missing and extra ids");
}

void setUpPseudo(CLI::App& command, PseudoOptions& pseudo) {
  addRequired(command, "SOURCE", pseudo.source,
              "PO, JSON, XLIFF, TS or language file whose texts are used");
  addRequired(command, "-o,--output", pseudo.output,
              "The language file to write");
  // The default depends on --rtl, which may follow later on the command line, so it cannot be
  // settled while the options are set up. The help text names both values and has to be kept in
  // step with runPseudo.
  command.add_option("--tag", pseudo.tag,
                     "Language tag (default: en-xa, or ar-xb with --rtl)");
  command.add_flag("--rtl", pseudo.rtl,
                   "Wrap each text in a right-to-left override instead");
  command.add_option("--app", pseudo.appId,
                     "Application id (default: the source's)");
  command.add_option("--comment", pseudo.comment,
                     "Comment (default: the source's)");
  command.add_option("--native", pseudo.nativeName, "Native language name");
  command.add_flag("--ids", pseudo.ids,
                   "Show each message's id before its pseudo text");
}

void setUpStatus(CLI::App& command, StatusOptions& status) {
  addCatalogOptions(command, status.catalog);
  // Required here, unlike in dump and check, where --against is an extra: a language's standing is
  // measured against this reference.
  addRequired(command, "--against", status.against,
              "Reference source (PO, JSON, XLIFF, TS or language file)");
  command.add_flag("--messages", status.messages,
                   "List the messages behind each count (missing, "
                   "untranslated, placeholders, plurals, extra)");
  command.add_option("--format", status.format, "text (default), json or html")
      ->check(CLI::IsMember({"text", "json", "html"}));
}

}  // namespace

// Each entry pairs a setUp function with a run function. Both must take the same options type,
// because addCommand deduces Options from the two of them and a mixed-up pair does not compile.
// The returned commands point into app, which must outlive them, and they own the options that the
// parse writes to. The caller therefore has to keep the vector until the parse and the run are
// over, as kivlangMain does.
std::vector<Command> addCommands(CLI::App& app) {
  // A braced list runs its elements in order: the order --help lists.
  return {
      addCommand(app, "build",
                 "Write one language file from PO, JSON, XLIFF and TS sources.",
                 "Example:\n"
                 "  kivlang build de_CH.po -o app_de-ch.kivLang --app demo \\\n"
                 "      --native Deutsch --native-sub Schweiz --base de.po\n",
                 setUpBuild, runBuild),
      addCommand(
          app, "dump",
          "Print a whole language file as JSON (lossless), PO, XLIFF or TS.",
          "Example:\n"
          "  kivlang dump app_de.kivLang > de.json && kivlang build de.json -o "
          "copy.kivLang\n",
          setUpDump, runDump),
      addCommand(app, "list",
                 "Show the languages of a directory as the library lists "
                 "them.",
                 "Example:\n  kivlang list lang --prefix app_ --app demo\n",
                 setUpList, runList),
      addCommand(app, "get",
                 "Select the best language for a tag and look strings up.",
                 "Example:\n  kivlang get lang de-ch menu.file menu.quit\n"
                 "  kivlang get lang fr --count 5 \"%d file\"\n",
                 setUpGet, runGet),
      addCommand(
          app, "find-file",
          "Show the companion file (manual, help) the library picks.",
          "The user's locale (LC_ALL, LC_MESSAGES, LANG) is tried after "
          "--lang.\n"
          "Example:\n  kivlang find-file manuals manual_ .txt --lang de-ch\n",
          setUpFindFile, runFindFile),
      addCommand(app, "check",
                 "Validate language files and PO sources; exit 0 clean, 1 "
                 "errors (or warnings with --strict), 2 unreadable.",
                 "Example:\n  kivlang check app_de-ch.kivLang --against "
                 "app_en-us.kivLang\n"
                 "  kivlang check de.po --against app.pot\n",
                 setUpCheck, runCheck),
      addCommand(
          app, "pseudo", "Make a pseudo-language file from a source's texts.",
          "Example:\n"
          "  kivlang pseudo en-us.json -o lang/app_en-xa.kivLang\n"
          "  kivlang pseudo en-us.json -o lang/app_ar-xb.kivLang --rtl\n",
          setUpPseudo, runPseudo),
      addCommand(app, "status",
                 "Show where each language of a directory stands.",
                 "Example:\n"
                 "  kivlang status lang --against en-us.json --format html > "
                 "status.html\n",
                 setUpStatus, runStatus),
  };
}

}  // namespace kiv::tool
