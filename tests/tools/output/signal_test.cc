// SPDX-License-Identifier: MIT
// SIGINT and SIGTERM during a large build: the tool removes its temporary
// file, leaves the previous target as it was, and still ends by the signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"
#include "tools/kivlang_runner.h"

namespace kiv::test {
namespace {

namespace fs = std::filesystem;

// A JSON source of `count` strings.
void writeSource(const fs::path& path, int count) {
  std::string text = "{\"tag\": \"de\", \"strings\": {";
  for (int i = 0; i < count; ++i) {
    if (i != 0) text += ",\n";
    text += "\"message." + std::to_string(i) + "\": \"Ein langer Text Nummer " +
            std::to_string(i) + " mit etwas Inhalt\"";
  }
  writeFileText(path, text + "}}\n");
}

std::vector<fs::path> temporaryFiles(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().filename().string().find(".tmp-") != std::string::npos) {
      found.push_back(e.path());
    }
  }
  return found;
}

pid_t startBuild(const fs::path& dir) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(120);
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    execl(KIVLANG_PATH, KIVLANG_PATH, "build", "big.json", "-o", "t.kivLang",
          static_cast<char*>(nullptr));
    _exit(121);
  }
  return pid;
}

enum class Outcome { kCaught, kMissed };

// Runs one build and sends `signal` while its temporary file exists: the
// build is stopped as soon as the file shows, the file's presence is
// confirmed while it cannot move on, and the signal goes to the stopped
// process. kMissed when the build was done before it could be caught.
Outcome interruptBuild(const fs::path& dir, int signal, int* status) {
  const pid_t pid = startBuild(dir);
  EXPECT_GT(pid, 0);
  for (;;) {
    if (waitpid(pid, status, WNOHANG) == pid) return Outcome::kMissed;
    if (!temporaryFiles(dir).empty()) {
      kill(pid, SIGSTOP);
      // Wait for the stop to take effect.
      waitpid(pid, status, WUNTRACED);
      if (WIFSTOPPED(*status) && !temporaryFiles(dir).empty()) break;
      kill(pid, SIGCONT);
      waitpid(pid, status, 0);
      return Outcome::kMissed;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  kill(pid, signal);
  kill(pid, SIGCONT);
  EXPECT_EQ(waitpid(pid, status, 0), pid);
  return Outcome::kCaught;
}

TEST(KivlangSignalTest, InterruptedBuildRemovesItsTemporaryFile) {
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    TempDir temp;
    const std::string previous = "the previous language file";
    writeFileText(temp.path() / "t.kivLang", previous);
    // A larger source each time the build finishes before it is caught.
    int status = 0;
    Outcome outcome = Outcome::kMissed;
    for (int count = 400000; count <= 3200000 && outcome == Outcome::kMissed;
         count *= 2) {
      writeSource(temp.path() / "big.json", count);
      outcome = interruptBuild(temp.path(), signal, &status);
      if (outcome == Outcome::kMissed)
        writeFileText(temp.path() / "t.kivLang", previous);
    }
    ASSERT_EQ(outcome, Outcome::kCaught)
        << "every build finished before the signal";
    EXPECT_TRUE(WIFSIGNALED(status)) << status;
    if (WIFSIGNALED(status)) {
      EXPECT_EQ(WTERMSIG(status), signal);
    }
    EXPECT_TRUE(temporaryFiles(temp.path()).empty());
    EXPECT_EQ(readFileText(temp.path() / "t.kivLang"), previous);
  }
}

}  // namespace
}  // namespace kiv::test
