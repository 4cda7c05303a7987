// orvane-chord-modes: the --listen, --png and --svg modes of orvane-chord,
// which starts this program with its own command line for them.

#include "tools/chord_modes.h"
#include "tools/naming_options.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view ownUsage
    = "orvane-chord-modes is a helper of orvane-chord: it runs orvane-chord's --listen, --png and\n"
      "--svg modes when orvane-chord starts it, and is not run by hand. See \"orvane-chord --help\".\n";

} // namespace

int main(int argc, char** argv)
{
    // Started by hand rather than by orvane-chord: say what this is.
    if (argc < 1 || std::string_view(argv[0]) != orvane::kChordModesCaller) {
        const std::string_view first = argc > 1 ? argv[1] : "";
        if (first == "--help" || first == "-h" || first == "--version") {
            std::fwrite(ownUsage.data(), 1, ownUsage.size(), stdout);
            return 0;
        }
        std::fputs("orvane-chord-modes: not started by orvane-chord\n", stderr);
        std::fwrite(ownUsage.data(), 1, ownUsage.size(), stderr);
        return 2;
    }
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
