// SPDX-License-Identifier: MIT
// kivlang's command line: each command as a CLI11 subcommand, its options
// bound to an options object (commands.h) that the command owns, and the
// call that runs it with what the parse put there.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <vector>

namespace kiv::tool {

// One command of the tool. `app` is owned by the CLI::App it was added to;
// `run` calls the command's run function with its parsed options and
// returns its exit code (or raises what it raises).
struct Command {
  CLI::App* app;
  std::function<int()> run;
};

// Adds every command to `app`, in the order --help lists them.
std::vector<Command> addCommands(CLI::App& app);

}  // namespace kiv::tool
