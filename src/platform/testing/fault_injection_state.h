// SPDX-License-Identifier: MIT
// Test-only: the state the fault injector's wrappers share. Not for use
// outside the fault_injection_*.cc files.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/testing/fault_injection.h"

namespace kiv::sys::faults::detail {

struct InjectorState {
  std::array<std::uint64_t, std::size(kAllCalls)> counts{};
  bool armed = false;
  Call armedCall = Call::open;
  std::uint64_t armedAt = 0;
  Fault armedFault = Fault::ioError;
  bool fired = false;
  std::int64_t openObjects = 0;
  bool installed = false;
};
extern InjectorState gState;

// Counts a call of the kind; answers the fault it must suffer, if any.
std::optional<Fault> strike(Call call);

// What each platform's side (fault_injection_posix.cc, _win32.cc) defines:
// whether a call of the kind is a system call there, and so can report an
// I/O error; whether a signal can interrupt it; and the table swap, the
// wrappers in (faulty) or the real calls back.
bool isSystemCall(Call call);
bool isInterruptible(Call call);
void installCalls(bool faulty);

// The shared shapes of the wrappers. `fail(fault)` sets the platform's error
// for the fault and answers the call's failure result; `real(...)` makes the
// real call.

// An opening call (a file, a listing): a struck fault fails it without the
// real call; a result other than `failed` counts one more open object.
template <typename Result, typename Fail, typename Real>
Result runOpen(Call call, Result failed, Fail fail, Real real) {
  if (const auto f = strike(call)) {
    fail(*f);
    return failed;
  }
  const Result result = real();
  if (result != failed) ++gState.openObjects;
  return result;
}

// A closing call: the real call runs even when a fault strikes, since the
// system releases the handle whatever the close reports; a result that
// `closed` accepts counts one open object fewer.
template <typename Closed, typename Fail, typename Real>
auto runClose(Closed closed, Fail fail, Real real) -> decltype(real()) {
  const auto f = strike(Call::close);
  const auto result = real();
  if (closed(result)) --gState.openObjects;
  if (f) return fail(*f);
  return result;
}

// A read or a write of `count` bytes: a short transfer moves half of them
// (at least one) through the real call; any other fault fails it.
template <typename Count, typename Fail, typename Real>
auto runTransfer(Call call, Count count, Fail fail, Real real)
    -> decltype(real(count)) {
  if (const auto f = strike(call)) {
    if (*f != Fault::shortTransfer) return fail(*f);
    return real(count > 1 ? count / 2 : count);
  }
  return real(count);
}

// Any other call: a struck fault fails it without the real call.
template <typename Fail, typename Real>
auto runPlain(Call call, Fail fail, Real real) -> decltype(real()) {
  if (const auto f = strike(call)) return fail(*f);
  return real();
}

}  // namespace kiv::sys::faults::detail
