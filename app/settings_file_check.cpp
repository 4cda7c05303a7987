/*
 * Decides whether the settings file may be read, and renames it out of the way when it may not.
 * checkSettingsFile looks at the file type first, then reads the content through a descriptor,
 * then has the text checked line by line; a reason string carries a failure from these steps to
 * moveAside, and an empty reason means success. The text check is an allow-list: a line passes
 * when it is blank, a comment, a section header or a key with a value, and its characters are
 * permitted in that place.
 */
#include "app/settings_file_check.h"
#include "text/utf8.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace orvane {

namespace {

    namespace fs = std::filesystem;

    bool isHexDigit(char c)
    {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }

    // Expects a character that isHexDigit accepted; whatever is neither a digit nor lower case is
    // computed as upper case.
    unsigned hexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return static_cast<unsigned>(c - '0');
        if (c >= 'a' && c <= 'f')
            return static_cast<unsigned>(c - 'a' + 10);
        return static_cast<unsigned>(c - 'A' + 10);
    }

    // Printable text in valid UTF-8 (tabs allowed), with no '@' and only the
    // escapes QSettings writes: \\ \" \' \? \a \b \f \n \r \t \v and \x<hex>
    // of a character other than '@'.
    bool valueAcceptable(std::string_view value)
    {
        std::size_t i = 0;
        while (i < value.size()) {
            const char c = value[i];
            // Plain char may be signed, which would make bytes from 0x80 up negative and let them
            // miss the UTF-8 branch.
            const auto u = static_cast<unsigned char>(c);
            if (u >= 0x80) {
                const std::size_t length = Utf8SequenceLength(value, i);
                if (length == 0)
                    return false;
                i += length;
                continue;
            }
            if ((u < 0x20 && c != '\t') || u == 0x7F || c == '@')
                return false;
            if (c == '\\') {
                // A backslash at the very end has nothing to escape, so the value is refused.
                if (i + 1 >= value.size())
                    return false;
                const char e = value[i + 1];
                if (e == 'x') {
                    std::size_t k = i + 2;
                    unsigned code = 0;
                    // Takes up to four hex digits. For \x40 the code becomes 4 * 16 + 0 = 64,
                    // which is '@', so the escaped form is refused like the plain one.
                    while (k < value.size() && isHexDigit(value[k]) && k - (i + 2) < 4) {
                        code = code * 16 + hexValue(value[k]);
                        ++k;
                    }
                    // Refuses an escape without digits, one that spells '@', and one where a fifth
                    // hex digit follows.
                    if (k == i + 2 || code == '@' || (k < value.size() && isHexDigit(value[k])))
                        return false;
                    i = k;
                    continue;
                }
                static constexpr std::string_view kSimpleEscapes = "\\\"'?abfnrtv";
                if (kSimpleEscapes.find(e) == std::string_view::npos)
                    return false;
                i += 2;
                continue;
            }
            ++i;
        }
        return true;
    }

    // Space is allowed in section names but not in keys. Backslash and '@' are absent from the
    // list, so names holding them fail.
    bool nameCharacter(char c, bool inSection)
    {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            return true;
        if (c == '_' || c == '%' || c == '.' || c == '-' || c == '/')
            return true;
        return inSection && c == ' ';
    }

    bool nameAcceptable(std::string_view name, bool inSection)
    {
        if (name.empty())
            return false;
        for (const char c : name) {
            if (!nameCharacter(c, inSection))
                return false;
        }
        return true;
    }

    std::string_view trimmed(std::string_view text)
    {
        const auto blank = [](char c) { return c == ' ' || c == '\t'; };
        while (!text.empty() && blank(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && blank(text.back()))
            text.remove_suffix(1);
        return text;
    }

    bool lineAcceptable(std::string_view line)
    {
        // Drops one carriage return, so lines ending in CR LF pass; one left inside a value is
        // refused there as a control character.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        line = trimmed(line);
        if (line.empty())
            return true;
        if (line.front() == ';') // a comment, held to the same characters as a value
            return valueAcceptable(line.substr(1));
        // The name between the brackets must not be empty, so "[]" is refused.
        if (line.front() == '[')
            return line.size() >= 2 && line.back() == ']'
                && nameAcceptable(line.substr(1, line.size() - 2), true);
        // The first '=' ends the key and later ones belong to the value: "a=b=c" gives the key "a"
        // and the value "b=c".
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return false;
        return nameAcceptable(trimmed(line.substr(0, equals)), false)
            && valueAcceptable(line.substr(equals + 1));
    }

    // Reads at most kSettingsFileMaxBytes + 1 bytes of a regular file without
    // ever blocking; empty reason on success.
    std::string readRegularFile(const fs::path& path, std::string& text, bool& unreadable)
    {
        // O_NONBLOCK lets the open return at once even if the path has become a FIFO with no
        // writer, and O_NOCTTY keeps a terminal from becoming the controlling one.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) {
            // Missing permission is reported through the flag with an empty reason, so the caller
            // must test the flag before it treats an empty reason as success.
            if (errno == EACCES || errno == EPERM) {
                unreadable = true;
                return {};
            }
            return "it cannot be opened";
        }
        std::string reason;
        struct stat info { };
        // Asks the open descriptor, not the path, so the answer concerns the very file that will
        // be read, even if the path was replaced meanwhile.
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            reason = "it is not a regular file";
        } else if (static_cast<std::uintmax_t>(info.st_size) > kSettingsFileMaxBytes) {
            reason = "it is larger than 1 MiB";
        } else {
            char buffer[16384];
            // The size is watched during reading as well, because the file can grow after fstat.
            while (text.size() <= kSettingsFileMaxBytes) {
                const ssize_t got = ::read(fd, buffer, sizeof buffer);
                if (got < 0 && errno == EINTR)
                    continue;
                if (got < 0) {
                    reason = "it cannot be read";
                    break;
                }
                if (got == 0)
                    break;
                text.append(buffer, static_cast<std::size_t>(got));
            }
            if (reason.empty() && text.size() > kSettingsFileMaxBytes)
                reason = "it is larger than 1 MiB";
        }
        ::close(fd);
        return reason;
    }

    // Renames without replacing anything already at the new name.
    bool renameWithoutReplacing(const fs::path& from, const fs::path& to)
    {
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
            return true;
        // These two errors mean that the flag or the call is not supported. Others, such as
        // EEXIST, stay in errno for moveAside to examine.
        if (errno != EINVAL && errno != ENOSYS)
            return false;
        // A file system without RENAME_NOREPLACE: look first, then rename.
        std::error_code error;
        if (fs::symlink_status(to, error).type() != fs::file_type::not_found)
            return false;
        return std::rename(from.c_str(), to.c_str()) == 0;
    }

    SettingsFileCheck moveAside(const fs::path& path, std::string reason)
    {
        SettingsFileCheck check;
        check.reason = std::move(reason);
        // Tries ".bad", then ".bad.1" up to ".bad.999". The type is read without following links,
        // so a dangling link counts as a taken name.
        for (int n = 0; n < 1000; ++n) {
            fs::path candidate = path;
            candidate += n == 0 ? std::string(".bad") : ".bad." + std::to_string(n);
            std::error_code error;
            if (fs::symlink_status(candidate, error).type() != fs::file_type::not_found)
                continue;
            if (renameWithoutReplacing(path, candidate)) {
                check.verdict = SettingsFileVerdict::MovedAside;
                check.movedTo = std::move(candidate);
                return check;
            }
            // EEXIST means the name was taken after the look above, so the next number is tried.
            // Other errors would probably meet the next name too, so the search ends.
            if (errno != EEXIST)
                break;
        }
        check.verdict = SettingsFileVerdict::Unusable;
        return check;
    }

} // namespace

bool settingsTextAcceptable(std::string_view text)
{
    if (text.size() > kSettingsFileMaxBytes)
        return false;
    while (!text.empty()) {
        // Without a newline, end is npos and substr yields the whole rest, so an unterminated last
        // line is checked too. Empty text passes.
        const std::size_t end = text.find('\n');
        if (!lineAcceptable(text.substr(0, end)))
            return false;
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return true;
}

SettingsFileCheck checkSettingsFile(const fs::path& path)
{
    std::error_code error;
    // Looks at the link itself, so a dangling link is not mistaken for a missing file. That test
    // precedes the error test because a missing file can set error as well.
    const fs::file_status own = fs::symlink_status(path, error);
    if (own.type() == fs::file_type::not_found)
        return {};
    if (error)
        return { SettingsFileVerdict::Unusable, {}, "its type cannot be read" };

    // Follows symbolic links; a loop or a dangling link is an error here.
    const fs::file_status target = fs::status(path, error);
    if (error)
        return moveAside(path, "it is a symbolic link that leads nowhere");
    // Directories, FIFOs and devices end here, before anything is opened. Where the path is a
    // link, the rename moves the link and leaves its target alone.
    if (target.type() != fs::file_type::regular)
        return moveAside(path, "it is not a regular file");

    std::string text;
    bool unreadable = false;
    std::string reason = readRegularFile(path, text, unreadable);
    if (unreadable) // QSettings cannot read it either: nothing to fear
        return { SettingsFileVerdict::Acceptable, {}, {} };
    if (reason.empty() && !settingsTextAcceptable(text))
        reason = "it does not hold settings as Orvane writes them";
    if (!reason.empty())
        return moveAside(path, std::move(reason));
    return { SettingsFileVerdict::Acceptable, {}, {} };
}

} // namespace orvane
