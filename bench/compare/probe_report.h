// SPDX-License-Identifier: MIT
// What every start-up probe measures and prints the same way: the monotonic
// clock, and the resident memory of the process when its first string is
// there (the pages it touched: its own, its libraries' and its catalogs').
#pragma once

#include <time.h>
#include <unistd.h>

#include <cstdio>

namespace kiv::bench {

inline long long probeNowNs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// The resident set in KiB (the second field of /proc/self/statm, in
// pages); -1 when it cannot be read.
inline long long residentKiB() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return -1;
  long long size = 0, resident = -1;
  if (std::fscanf(f, "%lld %lld", &size, &resident) != 2) resident = -1;
  std::fclose(f);
  return resident < 0 ? -1 : resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The probe's one line: nanoseconds taken, then resident KiB.
inline void printProbe(long long ns, long long kib) {
  std::printf("%lld %lld\n", ns, kib);
}

}  // namespace kiv::bench
