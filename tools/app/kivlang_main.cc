// SPDX-License-Identifier: MIT
// kivlang: builds, inspects and queries kiv_lang language files.
//
// The command line is parsed here (CLI11) over the commands that
// command_line.h sets up; each command's work is in its own run function
// (commands.h). Options that may be left out bind to the std::optional
// members of the options, which CLI11 sets whenever the option is given,
// with an empty value too. Every failure ends as one line
// on stderr, "kivlang: SUBJECT: what went wrong".
#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/kivlang_entry.h"
#include "base/tool_error.h"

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

  const std::vector<kiv::tool::Command> commands = kiv::tool::addCommands(app);

  // A first word that is no option must name a command; CLI11 alone would
  // only say that a command is required.
  bool known = argc < 2 || argv[1][0] == '-';
  for (const kiv::tool::Command& command : commands) {
    known = known || command.app->check_name(argv[1]);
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
    for (const kiv::tool::Command& command : commands) {
      if (command.app->parsed()) status = command.run();
    }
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
  errno = 0;
  std::cout.flush();
  if (!std::cout || std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::cerr << "kivlang: stdout: "
              << kiv::tool::withSystemReason("cannot write the output", errno)
              << '\n';
    return kExitUsage;
  }
  return status;
}
