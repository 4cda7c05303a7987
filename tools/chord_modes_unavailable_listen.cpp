// Stand-in for the listening mode in a build without Qt and ALSA.

#include "tools/chord_modes.h"

#include <cstdio>

namespace orvane {

int RunListenMode(int, char**)
{
    std::fputs("orvane-chord: no MIDI input: this build has no ALSA sequencer support\n", stderr);
    return 2;
}

} // namespace orvane
