// Stand-in for the drawing mode in a build without Qt.

#include "tools/chord_modes.h"

#include <cstdio>

namespace orvane {

int RunRenderMode(int, char**)
{
    std::fputs("orvane-chord: this build cannot draw pictures (built without Qt)\n", stderr);
    return 2;
}

} // namespace orvane
