// SPDX-License-Identifier: MIT
#include "output/signal_cleanup.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "base/utf_text.h"

namespace kiv::tool {
namespace {

// The path to remove, zero-terminated, and whether it is to be removed.
// The flag is cleared before the path changes and set after, with signal
// fences between, so a handler that runs in between sees no half-written
// path. A path too long for the buffer is not kept: the flag stays clear.
constexpr std::size_t kMaxPathBytes = 4096;
char gPath[kMaxPathBytes];
volatile std::sig_atomic_t gArmed = 0;

using Handler = void (*)(int);
constexpr int kSignals[] = {
    SIGINT,
    SIGTERM,
#ifdef SIGHUP
    SIGHUP,
#endif
};
Handler gPrevious[sizeof kSignals / sizeof kSignals[0]];

extern "C" void removeAndEnd(int signal) {
  // remove() is unlink() here, which may be called from a signal handler.
  if (gArmed) std::remove(gPath);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

SignalCleanup::SignalCleanup() {
  gArmed = 0;
  for (std::size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
    gPrevious[i] = std::signal(kSignals[i], removeAndEnd);
  }
}

SignalCleanup::~SignalCleanup() {
  for (std::size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
    if (gPrevious[i] != SIG_ERR) std::signal(kSignals[i], gPrevious[i]);
  }
  gArmed = 0;
}

void SignalCleanup::notice(const WChar* tempPath, void*) {
  gArmed = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (tempPath == nullptr) return;
  std::string path;
  try {
    path = wideToUtf8(tempPath);
  } catch (const std::invalid_argument&) {
    return;  // a path the tool did not make; nothing it could name
  }
  // The system names the file with "\" turned into "/", as the platform
  // layer does.
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  if (path.size() >= kMaxPathBytes) return;
  std::memcpy(gPath, path.c_str(), path.size() + 1);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  gArmed = 1;
}

}  // namespace kiv::tool
