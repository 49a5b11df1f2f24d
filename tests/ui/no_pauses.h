// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Start-up as the window tests run it: the start-up window closes and the
// format update begins as soon as the event loop turns, not after the pauses
// a user sees.
#include <chrono>

#include "app/qt_application.h"

namespace vantrel::testing {

inline constexpr StartupDelays kNoPauses{std::chrono::milliseconds(0), std::chrono::milliseconds(0)};

}  // namespace vantrel::testing
