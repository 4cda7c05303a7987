// orvane-chord-modes: the --listen, --png and --svg modes of orvane-chord,
// which starts this program with its own command line for them.

#include "tools/chord_modes.h"
#include "tools/naming_options.h"

#include <cstdio>
#include <string>
#include <string_view>

int main(int argc, char** argv)
{
    // The naming choices hold for both modes; the rest of the line is theirs.
    orvane::ChordNamingChoices naming;
    std::string error;
    auto rest = orvane::TakeNamingOptions(argc, argv, &naming, &error);
    if (!rest) {
        std::fprintf(stderr, "orvane-chord: %s\n", error.c_str());
        return 2;
    }
    orvane::SetChordNaming(naming);
    argc = static_cast<int>(rest->size()) - 1;
    argv = rest->data();
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--listen") {
            return orvane::RunListenMode(argc, argv);
        }
    }
    return orvane::RunRenderMode(argc, argv);
}
