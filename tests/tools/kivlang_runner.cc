// SPDX-License-Identifier: MIT
#include "kivlang_runner.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace kiv::test {
namespace {

// One word for /bin/sh: single-quoted, with each ' written as '\''.
std::string shellWord(const std::string& word) {
  std::string out = "'";
  for (char c : word) {
    if (c == '\'') {
      // Nothing can be escaped inside single quotes, so the quoting is closed, an escaped quote
      // added and the quoting reopened: it's becomes 'it'\''s'.
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

}  // namespace

RunResult runKivlang(const std::vector<std::string>& args,
                     const std::filesystem::path& workDir,
                     const std::vector<std::string>& environment) {
  return runKivlangWithInput(args, workDir, "/dev/null", environment);
}

RunResult runKivlangWithInput(const std::vector<std::string>& args,
                              const std::filesystem::path& workDir,
                              const std::filesystem::path& input,
                              const std::vector<std::string>& environment) {
  // The shell uses both paths after its cd, this process from its own directory, so workDir has to
  // be absolute. The names are fixed, so runs sharing a workDir must not overlap.
  const std::filesystem::path outFile = workDir / ".kivlang-stdout";
  const std::filesystem::path errFile = workDir / ".kivlang-stderr";
  std::string command = "cd " + shellWord(workDir.string()) + " && env";
  // env takes NAME=VALUE words as settings only ahead of the program name, so they precede the
  // binary's path.
  for (const std::string& e : environment) command += " " + shellWord(e);
  command += " " + shellWord(KIVLANG_PATH);
  for (const std::string& a : args) command += " " + shellWord(a);
  command += " <" + shellWord(input.string()) + " >" +
             shellWord(outFile.string()) + " 2>" + shellWord(errFile.string());
  RunResult result;
  int status = std::system(command.c_str());
  // exitCode keeps its -1 when no shell could be started or a signal ended it.
  if (status != -1 && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  result.out = readFileText(outFile);
  result.err = readFileText(errFile);
  std::filesystem::remove(outFile);
  std::filesystem::remove(errFile);
  return result;
}

}  // namespace kiv::test
