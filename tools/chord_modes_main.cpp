// orvane-chord-modes: the --listen, --png and --svg modes of orvane-chord,
// which starts this program with its own command line for them.

#include "tools/chord_modes.h"

#include <string_view>

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--listen") {
            return orvane::RunListenMode(argc, argv);
        }
    }
    return orvane::RunRenderMode(argc, argv);
}
