// The listening and drawing modes live in a second program, so that naming
// chords from the command line or a batch loads neither Qt nor ALSA. These
// hand the whole command line over to it; it answers exactly as the modes
// always have.

#include "tools/chord_modes.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

namespace orvane {

namespace {

    constexpr const char* modesProgram = "orvane-chord-modes";

    // The folder of the running program, from /proc/self/exe ("" when unknown).
    std::string ownFolder()
    {
        std::string path(PATH_MAX, '\0');
        const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
        if (length <= 0) {
            return {};
        }
        path.resize(static_cast<std::size_t>(length));
        const std::size_t slash = path.rfind('/');
        return slash == std::string::npos ? std::string() : path.substr(0, slash);
    }

    // The helper in lib/orvane/ beside the program's bin/, or, where the
    // two were copied into one folder, next to it.
    std::string modesProgramPath()
    {
        const std::string folder = ownFolder();
        if (folder.empty()) {
            return modesProgram;
        }
        const std::string privateCopy = folder + "/../lib/orvane/" + modesProgram;
        if (access(privateCopy.c_str(), X_OK) == 0) {
            return privateCopy;
        }
        return folder + '/' + modesProgram;
    }

    int runModes(char** argv)
    {
        const std::string program = modesProgramPath();
        // The helper answers as orvane-chord, which the user ran; started
        // under any other name it says it is a helper.
        std::string ownName = kChordModesCaller;
        char* const given = argv[0];
        argv[0] = ownName.data();
        execv(program.c_str(), argv);
        argv[0] = given;
        std::fprintf(stderr, "orvane-chord: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
        return 2;
    }

} // namespace

int RunListenMode(int, char** argv) { return runModes(argv); }

int RunRenderMode(int, char** argv) { return runModes(argv); }

} // namespace orvane
