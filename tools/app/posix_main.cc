// SPDX-License-Identifier: MIT
// kivlang's entry point on POSIX: the arguments are already UTF-8 (the
// tool expects a UTF-8 locale's command line, as everywhere else).
#include "app/kivlang_entry.h"

int main(int argc, char** argv) { return kiv::tool::kivlangMain(argc, argv); }
