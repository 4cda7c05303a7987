// orvane-update-check [--current VERSION]
//
// Runs one update check exactly as the application does (same client, same
// build settings, same ORVANE_UPDATE_URL and ORVANE_UPDATE_CA_FILE) and
// prints the outcome as one JSON object on standard output:
//   {"updateAvailable":…,"forceUpdate":…,"latestVersion":…,"releaseNotes":…,"downloadURL":…}
// with exit status 0, or {"error":{"domain":…,"code":…,"message":…}} with exit
// status 1. --current checks as if the running version were VERSION. A bad
// command line prints a usage line on standard error and exits with 2.

#include "tools/chord_json.h"
#include "update/update_manager.h"

#include <QCoreApplication>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace {

using namespace orvane;

std::string quoted(std::string_view text)
{
    std::string out;
    AppendJsonString(out, text);
    return out;
}

std::string recordJSON(const OVUpdateInfo& info)
{
    return std::string("{\"updateAvailable\":") + (info.updateAvailable ? "true" : "false")
        + ",\"forceUpdate\":" + (info.forceUpdate ? "true" : "false") + ",\"latestVersion\":"
        + quoted(info.latestVersion) + ",\"releaseNotes\":" + quoted(info.releaseNotes)
        + ",\"downloadURL\":" + quoted(info.downloadURL) + "}";
}

std::string errorJSON(const UpdateError& error)
{
    return "{\"error\":{\"domain\":" + quoted(error.domain) + ",\"code\":" + std::to_string(error.code)
        + ",\"message\":" + quoted(error.message) + "}}";
}

int usage()
{
    std::fputs("usage: orvane-update-check [--current VERSION]\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::optional<std::string> current;
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        if (argument == "--current" && index + 1 < argc && !current) {
            current = argv[++index];
        } else if (argument.starts_with("--current=") && !current) {
            current = std::string(argument.substr(10));
        } else {
            return usage();
        }
    }

    QCoreApplication application(argc, argv);
    OVUpdateManager manager;
    if (current) {
        manager.setCurrentVersion(current);
    }
    manager.checkWithCompletion([](std::optional<OVUpdateInfo> info, std::optional<UpdateError> error) {
        if (info && !error) {
            std::printf("%s\n", recordJSON(*info).c_str());
            QCoreApplication::exit(0);
            return;
        }
        std::printf("%s\n", errorJSON(error.value_or(OVUpdateManager::error(invalidDataMessage))).c_str());
        QCoreApplication::exit(1);
    });
    return QCoreApplication::exec();
}
