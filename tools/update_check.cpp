// orvane-update-check [--current VERSION] | --help | --version
//
// Runs one update check exactly as the application does (same client, same
// build settings, same ORVANE_UPDATE_URL and ORVANE_UPDATE_CA_FILE) and
// prints the outcome as one JSON object on standard output:
//   {"updateAvailable":…,"forceUpdate":…,"latestVersion":…,"releaseNotes":…,"downloadURL":…}
// with exit status 0, or {"error":{"domain":…,"code":…,"message":…}} with exit
// status 1. --current checks as if the running version were VERSION. A bad
// command line prints a usage line on standard error and exits with 2; an
// answer that cannot be written to standard output is an error on standard
// error and exit status 1.

#include "text/json_string.h"
#include "update/update_manager.h"
#include "update/update_settings.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

using namespace orvane;

// Whether the code point of the UTF-8 sequence at `at` reorders or hides
// what a terminal shows: a C1 control, a bidirectional mark, embedding,
// override or isolate, or a line or paragraph separator.
std::size_t steeringLength(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t offset) {
        return at + offset < text.size() ? static_cast<unsigned char>(text[at + offset]) : 0u;
    };
    if (byte(0) == 0xC2 && byte(1) >= 0x80 && byte(1) <= 0x9F) {
        return 2; // U+0080-U+009F
    }
    if (byte(0) == 0xD8 && byte(1) == 0x9C) {
        return 2; // U+061C arabic letter mark
    }
    if (byte(0) == 0xE2 && byte(1) == 0x80
        && (byte(2) == 0x8E || byte(2) == 0x8F || (byte(2) >= 0xA8 && byte(2) <= 0xAE))) {
        return 3; // U+200E, U+200F, U+2028-U+202E
    }
    if (byte(0) == 0xE2 && byte(1) == 0x81 && byte(2) >= 0xA6 && byte(2) <= 0xA9) {
        return 3; // U+2066-U+2069
    }
    return 0;
}

// A JSON string in which, like the C0 controls, every character that could
// steer the terminal's display is written as a \u escape.
std::string quoted(std::string_view text)
{
    std::string json;
    AppendJsonString(json, text);
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(json.size());
    for (std::size_t at = 0; at < json.size();) {
        const std::size_t length = steeringLength(json, at);
        if (length == 0) {
            out += json[at++];
            continue;
        }
        const auto lead = static_cast<unsigned char>(json[at]);
        char32_t value = lead & (0x7Fu >> length);
        for (std::size_t index = 1; index < length; ++index) {
            value = (value << 6) | (static_cast<unsigned char>(json[at + index]) & 0x3Fu);
        }
        out += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4) {
            out += hex[(value >> shift) & 0xF];
        }
        at += length;
    }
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

constexpr std::string_view usageText
    = "usage: orvane-update-check [--current VERSION]\n"
      "       orvane-update-check --help | --version\n"
      "Asks the update service once, as the application does, and prints the answer as JSON.\n";

int usage()
{
    std::fwrite(usageText.data(), 1, usageText.size(), stderr);
    return 2;
}

// Prints one line on standard output and gives `status`, or 1 after saying
// on standard error that the line could not be written.
int printLine(const std::string& text, int status)
{
    errno = 0;
    const std::string line = text + "\n";
    if (std::fwrite(line.data(), 1, line.size(), stdout) == line.size() && std::fflush(stdout) == 0
        && std::ferror(stdout) == 0) {
        return status;
    }
    const int error = errno;
    std::fprintf(stderr, "orvane-update-check: cannot write to standard output%s%s\n", error != 0 ? ": " : "",
        error != 0 ? std::strerror(error) : "");
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::optional<std::string> current;
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        if (argument == "--help" || argument == "-h") {
            return printLine(std::string(usageText.substr(0, usageText.size() - 1)), 0);
        }
        if (argument == "--version") {
            return printLine("orvane-update-check " + std::string(OVBuildVersion()), 0);
        }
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
            QCoreApplication::exit(printLine(recordJSON(*info), 0));
            return;
        }
        QCoreApplication::exit(
            printLine(errorJSON(error.value_or(OVUpdateManager::error(invalidDataMessage))), 1));
    });
    return QCoreApplication::exec();
}
