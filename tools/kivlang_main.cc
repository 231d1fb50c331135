// SPDX-License-Identifier: MIT
// kivlang: builds, inspects and queries kiv_lang language files.
//
// The command line is parsed here (CLI11); each command's work is in its
// own run function (commands.h). Options that may be left out bind to the
// std::optional members of the options, which CLI11 sets whenever the
// option is given, with an empty value too. Every failure ends as one line
// on stderr, "kivlang: SUBJECT: what went wrong".
#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <new>
#include <string>

#include "commands.h"
#include "kivlang_entry.h"
#include "tool_error.h"

// LeakSanitizer's hooks (used only in sanitized builds). libgettextpo
// keeps a few small blocks of a PO read that no call of its interface
// frees: the lexer's copy of each file's name once the next read replaces
// it, the charset names its grammar collects in string lists, the copy of a
// message's context that freeing the catalog leaves behind, the tokens its
// grammar drops when it recovers from a syntax error, and what the checks
// of po_file_check_all keep (the parsed plural expression and its
// evaluation tables). Only those allocations are suppressed, matched by the
// library functions that make them; the allocation stacks are unwound in
// full for the match, since the library has no frame pointers. Everything else
// the library hands out (the header text, for one) is freed here and stays
// checked. The report of the suppressions used is kept off so that a failure
// stays one line on stderr.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libgettextpo_lex_start\n"
         "leak:libgettextpo_string_list_append\n"
         "leak:po_message_set_msgctxt\n"
         "leak:libgettextpo_po_gram_lex\n"
         "leak:libgettextpo_check_message_list\n";
}
extern "C" const char* __lsan_default_options() {
  return "print_suppressions=0:fast_unwind_on_malloc=0";
}

namespace {

using kiv::tool::kExitUsage;

}  // namespace

int kiv::tool::kivlangMain(int argc, char** argv) {
  CLI::App app{"kivlang: build, inspect and query kiv_lang language files."};
  app.name("kivlang");
  // Options are spelled the same everywhere: "/x" stays a path on Windows.
  app.allow_windows_style_options(false);
  app.require_subcommand(1, 1);
  app.set_version_flag("--version", std::string("kivlang ") + KIVLANG_VERSION,
                       "Print the version and exit");
  app.footer(
      "Run kivlang COMMAND --help for a command's options.\n"
      "Example:\n"
      "  kivlang build de.po -o lang/app_de.kivLang --app demo\n"
      "  kivlang list lang\n");

  // --- build -------------------------------------------------------------
  kiv::tool::BuildOptions build;
  CLI::App* buildCmd = app.add_subcommand(
      "build", "Write one language file from PO and JSON sources.");
  buildCmd
      ->add_option("SOURCE", build.sources,
                   "PO (.po, .pot) or JSON (.json) sources, merged by id; "
                   "- reads one from standard input")
      ->required();
  buildCmd
      ->add_option("-o,--output", build.output,
                   "The language file to write; - for standard output")
      ->required();
  buildCmd->add_option(
      "--tag", build.tag,
      "Language tag (default: the PO header's Language:, else the PO "
      "file's name when it is a locale name)");
  buildCmd->add_option("--app", build.appId, "Application id");
  buildCmd->add_option("--comment", build.comment, "Comment");
  buildCmd->add_option("--native", build.nativeName, "Native language name");
  buildCmd->add_option("--native-sub", build.nativeSubName,
                       "Native country or variant name");
  buildCmd->add_option("--base", build.baseSources,
                       "Sources of a parent language that fill the ids the "
                       "sources lack or leave untranslated");
  buildCmd->add_flag("-q,--quiet", build.quiet,
                     "No summary line and no warnings on stderr");
  buildCmd->add_flag("--statistics", build.statistics,
                     "Print msgfmt's statistics line on stderr");
  buildCmd->footer(
      "Example:\n"
      "  kivlang build de_CH.po -o app_de-ch.kivLang --app demo \\\n"
      "      --native Deutsch --native-sub Schweiz --base de.po\n");

  // --- dump --------------------------------------------------------------
  kiv::tool::DumpOptions dump;
  CLI::App* dumpCmd = app.add_subcommand(
      "dump", "Print a whole language file as JSON (lossless) or PO.");
  dumpCmd
      ->add_option("FILE", dump.file,
                   "The language file; - reads it from standard input")
      ->required();
  dumpCmd->add_option("--format", dump.format, "json (default) or po")
      ->check(CLI::IsMember({"json", "po"}));
  dumpCmd->footer(
      "Example:\n"
      "  kivlang dump app_de.kivLang > de.json && kivlang build de.json -o "
      "copy.kivLang\n");

  // --- list --------------------------------------------------------------
  kiv::tool::ListOptions list;
  CLI::App* listCmd = app.add_subcommand(
      "list", "Show the languages of a directory as the library lists them.");
  listCmd->add_option("DIR", list.catalog.directory, "Language directory")
      ->required();
  listCmd->add_option("--prefix", list.catalog.prefix, "File name prefix");
  listCmd->add_option("--app", list.catalog.appId,
                      "Only files of this application");
  listCmd->add_flag("--json", list.json, "Print JSON");
  listCmd->footer("Example:\n  kivlang list lang --prefix app_ --app demo\n");

  // --- get ---------------------------------------------------------------
  kiv::tool::GetOptions get;
  CLI::App* getCmd = app.add_subcommand(
      "get", "Select the best language for a tag and look strings up.");
  getCmd->add_option("DIR", get.catalog.directory, "Language directory")
      ->required();
  getCmd->add_option("TAG", get.tag, "Language tag, such as de-ch")->required();
  getCmd->add_option("ID", get.ids, "String ids")->required();
  getCmd->add_option("--prefix", get.catalog.prefix, "File name prefix");
  getCmd
      ->add_option("--count", get.count,
                   "Print each id's plural form for this count")
      ->check(CLI::Validator(
          [](std::string& value) {
            // Digits only: an unsigned conversion would wrap "-1" silently.
            const bool digits =
                !value.empty() && value.size() <= 20 &&
                value.find_first_not_of("0123456789") == std::string::npos &&
                (value.size() < 20 || value <= "18446744073709551615");
            return digits ? std::string()
                          : "expected a count from 0 to 18446744073709551615";
          },
          "COUNT"));
  getCmd->add_option("--app", get.catalog.appId,
                     "Only files of this application");
  getCmd->footer(
      "Example:\n  kivlang get lang de-ch menu.file menu.quit\n"
      "  kivlang get lang fr --count 5 \"%d file\"\n");

  // --- find-file -----------------------------------------------------------
  kiv::tool::FindFileOptions find;
  CLI::App* findCmd = app.add_subcommand(
      "find-file", "Show the companion file (manual, help) the library picks.");
  findCmd->add_option("DIR", find.directory, "Directory of the companion files")
      ->required();
  findCmd->add_option("PREFIX", find.prefix, "Name start, such as manual_")
      ->required();
  findCmd->add_option("SUFFIX", find.suffix, "Name end, such as .txt")
      ->required();
  findCmd->add_option("--lang", find.lang,
                      "The current language's tag (default: none)");
  findCmd->add_option("--fallback", find.fallback, "The host's fallback tag");
  findCmd->add_option(
      "--catalog", find.catalogDirectory,
      "Language directory: --lang selects its best match, as a host does");
  findCmd->add_option("--prefix", find.catalogPrefix,
                      "File name prefix of the language files (--catalog)");
  findCmd->add_option("--app", find.catalogAppId,
                      "Application id of the language files (--catalog)");
  findCmd->footer(
      "The user's locale (LC_ALL, LC_MESSAGES, LANG) is tried after --lang.\n"
      "Example:\n  kivlang find-file manuals manual_ .txt --lang de-ch\n");

  // --- check -------------------------------------------------------------
  kiv::tool::CheckOptions check;
  CLI::App* checkCmd = app.add_subcommand(
      "check",
      "Validate language files and PO sources; exit 0 clean, 1 errors (or "
      "warnings with --strict), 2 unreadable.");
  checkCmd
      ->add_option("FILE", check.files,
                   "Language files and PO sources (.po, .pot); - reads one "
                   "from standard input")
      ->required();
  checkCmd->add_flag("-q,--quiet", check.quiet, "Do not print warnings");
  checkCmd->add_flag("--strict", check.strict,
                     "Warnings make the exit code 1, as errors do");
  checkCmd->add_option("--against", check.against,
                       "Reference language file or PO template: report "
                       "missing and extra ids");
  checkCmd->footer(
      "Example:\n  kivlang check app_de-ch.kivLang --against "
      "app_en-us.kivLang\n"
      "  kivlang check de.po --against app.pot\n");

  // --- pseudo ------------------------------------------------------------
  kiv::tool::PseudoOptions pseudo;
  CLI::App* pseudoCmd = app.add_subcommand(
      "pseudo", "Make a pseudo-language file from a source's texts.");
  pseudoCmd
      ->add_option("SOURCE", pseudo.source,
                   "PO, JSON or language file whose texts are used")
      ->required();
  pseudoCmd
      ->add_option("-o,--output", pseudo.output, "The language file to write")
      ->required();
  pseudoCmd->add_option("--tag", pseudo.tag,
                        "Language tag (default: en-xa, or ar-xb with --rtl)");
  pseudoCmd->add_flag("--rtl", pseudo.rtl,
                      "Wrap each text in a right-to-left override instead");
  pseudoCmd->add_option("--app", pseudo.appId,
                        "Application id (default: the source's)");
  pseudoCmd->add_option("--comment", pseudo.comment,
                        "Comment (default: the source's)");
  pseudoCmd->add_option("--native", pseudo.nativeName, "Native language name");
  pseudoCmd->footer(
      "Example:\n"
      "  kivlang pseudo en-us.json -o lang/app_en-xa.kivLang\n"
      "  kivlang pseudo en-us.json -o lang/app_ar-xb.kivLang --rtl\n");

  // --- status ------------------------------------------------------------
  kiv::tool::StatusOptions report;
  CLI::App* statusCmd = app.add_subcommand(
      "status", "Show where each language of a directory stands.");
  statusCmd->add_option("DIR", report.catalog.directory, "Language directory")
      ->required();
  statusCmd
      ->add_option("--against", report.against,
                   "Reference source (PO, JSON or language file)")
      ->required();
  statusCmd->add_option("--prefix", report.catalog.prefix, "File name prefix");
  statusCmd->add_option("--app", report.catalog.appId,
                        "Only files of this application");
  statusCmd
      ->add_option("--format", report.format, "text (default), json or html")
      ->check(CLI::IsMember({"text", "json", "html"}));
  statusCmd->footer(
      "Example:\n"
      "  kivlang status lang --against en-us.json --format html > "
      "status.html\n");

  // A first word that is no option must name a command; CLI11 alone would
  // only say that a command is required.
  bool known = argc < 2 || argv[1][0] == '-';
  for (const CLI::App* sub :
       app.get_subcommands([](CLI::App*) { return true; })) {
    known = known || sub->check_name(argv[1]);
  }
  if (!known) {
    std::cerr << "kivlang: " << argv[1]
              << ": unknown command (see kivlang --help)\n";
    return kExitUsage;
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::string subject = "usage";
    for (const CLI::App* sub : app.get_subcommands()) subject = sub->get_name();
    std::cerr << "kivlang: " << subject << ": " << e.what() << " (see kivlang "
              << (subject == "usage" ? "" : subject + " ") << "--help)\n";
    return kExitUsage;
  }

  int status = kExitUsage;
  try {
    if (buildCmd->parsed()) status = kiv::tool::runBuild(build);
    if (dumpCmd->parsed()) status = kiv::tool::runDump(dump);
    if (listCmd->parsed()) status = kiv::tool::runList(list);
    if (getCmd->parsed()) status = kiv::tool::runGet(get);
    if (findCmd->parsed()) status = kiv::tool::runFindFile(find);
    if (checkCmd->parsed()) status = kiv::tool::runCheck(check);
    if (pseudoCmd->parsed()) status = kiv::tool::runPseudo(pseudo);
    if (statusCmd->parsed()) status = kiv::tool::runStatus(report);
  } catch (const kiv::tool::ToolError& e) {
    std::cout.flush();
    std::cerr << e.line() << '\n';
    return e.exitCode();
  } catch (const std::bad_alloc&) {
    std::cout.flush();
    std::cerr << "kivlang: memory: out of memory\n";
    return kExitUsage;
  } catch (const std::exception& e) {
    // Every reader turns its own failures into ToolError; whatever escapes
    // them still ends as one line and exit 2, never as an abort.
    std::cout.flush();
    std::cerr << "kivlang: internal error: " << e.what() << '\n';
    return kExitUsage;
  } catch (...) {
    std::cout.flush();
    std::cerr << "kivlang: internal error: an unknown failure\n";
    return kExitUsage;
  }
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "kivlang: stdout: cannot write the output\n";
    return kExitUsage;
  }
  return status;
}
