#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// The pieces of an absolute URL that the update client looks at.
struct URLParts {
    std::string scheme; // lower-cased, without the ":"
    std::string host; // lower-cased; an IPv6 literal keeps its brackets: "[::1]"
    std::optional<int> port; // absent when the URL names none
    std::string path; // as written, "" when there is none
    bool hasUserInfo = false;
    bool hasQuery = false;
    bool hasFragment = false;
};

// Splits an absolute URL ("scheme:[//[userinfo@]host[:port]]path[?query][#fragment]").
// Gives nothing for text that is not a URL: no scheme, a character that a URL
// never holds (space, control, non-ASCII, backslash, quotes, <>^`{|}), a
// broken percent escape, a percent escape in the host, a port that is not a
// number of 0-65535, or a malformed IPv6 literal. Refusing rather than repairing such text keeps a
// link from meaning one host to us and another to the browser that opens it.
// A URL without "//" has an empty host: ParseURL("https:github.com")->host == "".
[[nodiscard]] std::optional<URLParts> ParseURL(std::string_view text);

} // namespace orvane
