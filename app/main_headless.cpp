// The program without its window: only the self-test runs here.

#include "app/self_test.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--self-test") == 0) {
        return orvane::RunSelfTest();
    }
    std::fputs("orvane: this build has no window (built without Qt); run orvane --self-test\n", stderr);
    return 2;
}
