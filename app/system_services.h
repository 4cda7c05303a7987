#pragma once

#include "app/app_delegate.h"

namespace orvane {

// The real parts: the ALSA sequencer behind the MIDI manager, the HTTPS
// update client, the user's settings and the desktop's dialogs.
[[nodiscard]] AppEnvironment systemEnvironment();

// Registers the bundled interface and music fonts; once, before any window.
void prepareInterfaceResources();

} // namespace orvane
