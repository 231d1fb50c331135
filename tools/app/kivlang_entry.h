// SPDX-License-Identifier: MIT
// The kivlang tool as one function, called by the entry point of each
// platform: main() on POSIX (posix_main.cc), wmain() on Windows
// (win_main.cc), which first turns the UTF-16 command line into UTF-8.
#pragma once

namespace kiv::tool {

// Parses the command line and runs the command it names; returns the exit
// status. REQUIRES: argv[0..argc) are zero-terminated UTF-8 strings.
int kivlangMain(int argc, char** argv);

}  // namespace kiv::tool
