// SPDX-License-Identifier: MIT
// SignalCleanup: removes the language-file writer's temporary file when
// SIGINT, SIGTERM or SIGHUP ends the tool during a build.
#pragma once

#include "platform/text.h"

namespace kiv::tool {

// While one exists, those signals first remove the temporary file the
// writer last named through notice() (passed to writeLangFile as its
// TempFileNotice), then end the process as the signal would have, so the
// exit status still tells of the signal. The previous handlers come back
// when it is destroyed.
//
// A signal handler reaches nothing but static storage, so the path lives
// there: one SignalCleanup at a time, on the thread that writes.
class SignalCleanup {
 public:
  SignalCleanup();
  ~SignalCleanup();
  SignalCleanup(const SignalCleanup&) = delete;
  SignalCleanup& operator=(const SignalCleanup&) = delete;

  // A TempFileNotice: remembers `tempPath` (nullptr: nothing to remove).
  static void notice(const WChar* tempPath, void* context);
};

}  // namespace kiv::tool
