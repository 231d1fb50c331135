// SPDX-License-Identifier: MIT
// The platform-neutral part of the fault injector: names, the pairs a
// platform can produce, the state that both platforms' wrappers count in,
// and the injector's lifetime.
#include <cstdlib>

#include "platform/testing/fault_injection.h"
#include "platform/testing/fault_injection_state.h"

namespace kiv::sys::faults {

// Keeps one global record of call counts per kind and a single pending fault, which the platform
// wrappers consult through strike. Building an injector resets that record and then swaps the
// wrappers in; arm turns a distance from now into an absolute call number, and strike compares
// each new count with it. Destroying the injector restores the real calls. The record has no lock,
// so wrappers and injector methods must not run on two threads at once.
const char* name(Call call) {
  switch (call) {
    case Call::open:
      return "open";
    case Call::read:
      return "read";
    case Call::write:
      return "write";
    case Call::status:
      return "status";
    case Call::seek:
      return "seek";
    case Call::truncate:
      return "truncate";
    case Call::flush:
      return "flush";
    case Call::close:
      return "close";
    case Call::remove:
      return "remove";
    case Call::rename:
      return "rename";
    case Call::listStart:
      return "listStart";
    case Call::listNext:
      return "listNext";
    case Call::memory:
      return "memory";
  }
  return "?";
}

const char* name(Fault fault) {
  switch (fault) {
    case Fault::ioError:
      return "I/O error";
    case Fault::diskFull:
      return "disk full";
    case Fault::accessDenied:
      return "access denied";
    case Fault::interrupted:
      return "interrupted";
    case Fault::shortTransfer:
      return "short transfer";
  }
  return "?";
}

namespace detail {

// Test state of the one injector alive (see fault_injection.h).
InjectorState gState;

// Counts before comparing, so a struck call is in the count too, and clears armed on a hit so that
// the next call goes through. After five reads, arming read with k = 2 sets armedAt to 7: read 6
// passes, read 7 gets the fault, read 8 passes.
std::optional<Fault> strike(Call call) {
  const std::uint64_t n = ++gState.counts[static_cast<std::size_t>(call)];
  if (gState.armed && gState.armedCall == call && n == gState.armedAt) {
    gState.armed = false;
    gState.fired = true;
    return gState.armedFault;
  }
  return std::nullopt;
}

}  // namespace detail

bool fits(Call call, Fault fault) {
  switch (fault) {
    case Fault::ioError:
      return detail::isSystemCall(call);
    case Fault::diskFull:
      return call == Call::open || call == Call::write ||
             call == Call::truncate || call == Call::flush ||
             call == Call::rename;
    case Fault::accessDenied:
      return call == Call::open || call == Call::remove ||
             call == Call::rename || call == Call::listStart;
    case Fault::interrupted:
      return detail::isInterruptible(call);
    case Fault::shortTransfer:
      return call == Call::read || call == Call::write;
  }
  return false;
}

FaultInjector::FaultInjector() {
  // Tested before the reset below, which would wipe the living injector's counts.
  if (detail::gState.installed) std::abort();  // one injector at a time
  detail::gState = detail::InjectorState{};
  detail::gState.installed = true;
  detail::installCalls(true);
}

FaultInjector::~FaultInjector() {
  detail::installCalls(false);
  detail::gState.installed = false;
}

void FaultInjector::arm(Call call, std::uint64_t k, Fault fault) {
  // A k of 0 arms nothing, but still drops the earlier fault and clears fired.
  detail::gState.armed = k != 0;
  detail::gState.armedCall = call;
  detail::gState.armedAt =
      detail::gState.counts[static_cast<std::size_t>(call)] + k;
  detail::gState.armedFault = fault;
  detail::gState.fired = false;
}

void FaultInjector::disarm() { detail::gState.armed = false; }

bool FaultInjector::fired() const { return detail::gState.fired; }

std::uint64_t FaultInjector::count(Call call) const {
  return detail::gState.counts[static_cast<std::size_t>(call)];
}

// Goes below zero when a handle opened before the injector was made is closed through the
// wrappers.
std::int64_t FaultInjector::openObjects() const {
  return detail::gState.openObjects;
}

}  // namespace kiv::sys::faults
