#pragma once

// The settings file is checked before QSettings reads it: Qt's INI reader
// trusts what it finds (a FIFO blocks it, a huge file is read whole, a
// deeply nested "@Variant" value overflows its stack). Only a regular file
// of modest size in the form Orvane writes is read; anything else is moved
// aside, never deleted, and the program starts with its defaults.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace orvane {

// Larger than any settings file Orvane writes by three orders of magnitude.
inline constexpr std::uintmax_t kSettingsFileMaxBytes = 1024 * 1024;

// True when the text is an INI file as QSettings writes Orvane's values:
// blank lines, "; comments", "[section]" headers and "key=value" lines of
// valid UTF-8 without control characters, whose values hold no '@' (the
// mark of Qt's serialised types, which Orvane never stores) and only the
// escapes QSettings itself writes.
[[nodiscard]] bool settingsTextAcceptable(std::string_view text);

enum class SettingsFileVerdict {
    Missing, // nothing there: start with defaults, the file is made later
    Acceptable, // a regular file in the expected form: read it
    MovedAside, // moved to movedTo: start with defaults
    Unusable, // unacceptable and could not be moved: do not read or write it
};

struct SettingsFileCheck {
    SettingsFileVerdict verdict = SettingsFileVerdict::Missing;
    std::filesystem::path movedTo;
    std::string reason; // why the file was not accepted, for a message
};

// Checks the file at path without blocking (FIFOs and devices are never
// opened, symbolic links are followed only to a regular file) and moves an
// unacceptable one to "<path>.bad", or "<path>.bad.1", ".2", … when that
// name is taken.
[[nodiscard]] SettingsFileCheck checkSettingsFile(const std::filesystem::path& path);

} // namespace orvane
