// The program without its window: only the self-test runs here.

#include "app/self_test.h"
#include "update/update_settings.h"

#include <cstdio>
#include <cstring>
#include <string>

// Acts on the first argument alone and returns the outcome as the exit code: the self-test's own
// result, 0 or 1 for printed text, and 2 when the argument is missing or unknown.
int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--self-test") == 0) {
        return orvane::RunSelfTest();
    }
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "--version") == 0)) {
        const std::string text = std::strcmp(argv[1], "--help") == 0
            ? std::string("usage: orvane --self-test | --help | --version\n"
                          "This build has no window (built without Qt).\n")
            : "orvane " + std::string(orvane::OVBuildVersion()) + "\n";
        // The flush belongs to the check: stdout may be buffered, so a failed write can show up
        // only there.
        const bool written = std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
        return written ? 0 : 1;
    }
    std::fputs("orvane: this build has no window (built without Qt); run orvane --self-test\n", stderr);
    return 2;
}
