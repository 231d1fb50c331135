// SPDX-License-Identifier: MIT
// Test-only: the state the fault injector's wrappers share. Not for use
// outside the fault_injection_*.cc files.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/fault_injection.h"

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

}  // namespace kiv::sys::faults::detail
