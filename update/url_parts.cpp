/*
 * Splits an address into its parts and refuses it at the first rule it breaks. ParseURL first
 * checks the characters of the whole text, then takes the scheme from the front, cuts fragment and
 * query off the end, and divides what is left into authority and path. Scheme and host come back
 * in lower case; the path keeps its case and its percent escapes undecoded. No state is kept
 * between calls.
 */
#include "update/url_parts.h"

namespace orvane {

namespace {

    // Plain ASCII ranges do not depend on the locale and, unlike std::isalpha, are well defined
    // for negative char values.
    [[nodiscard]] constexpr bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    [[nodiscard]] constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }
    [[nodiscard]] constexpr bool isHexDigit(char c)
    {
        return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }
    [[nodiscard]] constexpr char lower(char c)
    {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }

    [[nodiscard]] constexpr bool isUnreserved(char c)
    {
        return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
    }

    [[nodiscard]] constexpr bool isSubDelimiter(char c)
    {
        switch (c) {
        case '!':
        case '$':
        case '&':
        case '\'':
        case '(':
        case ')':
        case '*':
        case '+':
        case ',':
        case ';':
        case '=':
            return true;
        default:
            return false;
        }
    }

    // Every character a URL may hold outside percent escapes.
    [[nodiscard]] constexpr bool isURLCharacter(char c)
    {
        // Spaces, control characters, backslashes and non-ASCII bytes are not listed, so an
        // address holding one is refused as a whole.
        return isUnreserved(c) || isSubDelimiter(c) || c == ':' || c == '/' || c == '?' || c == '#'
            || c == '[' || c == ']' || c == '@' || c == '%';
    }

    [[nodiscard]] bool hasValidCharacters(std::string_view text)
    {
        for (std::size_t index = 0; index < text.size(); ++index) {
            const char c = text[index];
            if (!isURLCharacter(c)) {
                return false;
            }
            if (c == '%') {
                // Both digits must lie inside the text: "%2F" passes, "%2" at the end fails. The
                // bounds test comes first, so the reads after it stay in range.
                if (index + 2 >= text.size() || !isHexDigit(text[index + 1])
                    || !isHexDigit(text[index + 2])) {
                    return false;
                }
                index += 2;
            }
        }
        return true;
    }

    [[nodiscard]] std::string lowered(std::string_view text)
    {
        std::string result(text);
        for (char& c : result) {
            c = lower(c);
        }
        return result;
    }

    [[nodiscard]] bool isValidIPv6Literal(std::string_view inside)
    {
        // Hex digits, colons and dots (an embedded IPv4 tail); the IPvFuture
        // form "v1.xyz" is not something a download link needs.
        if (inside.size() < 2) {
            return false;
        }
        bool hasColon = false;
        for (char c : inside) {
            if (c == ':') {
                hasColon = true;
            } else if (!isHexDigit(c) && c != '.') {
                return false;
            }
        }
        return hasColon;
    }

    // Percent escapes are refused in host names: a browser decodes them
    // before it looks the name up, so "%2e" would be a dot to it and not to us.
    [[nodiscard]] bool isValidRegisteredName(std::string_view host)
    {
        for (char c : host) {
            if (!isUnreserved(c) && !isSubDelimiter(c)) {
                return false;
            }
        }
        return true;
    }

} // namespace

std::optional<URLParts> ParseURL(std::string_view text)
{
    if (!hasValidCharacters(text)) {
        return std::nullopt;
    }
    const std::size_t colon = text.find(':');
    // Empty text has no colon and returns before front() is called. A scheme must start with a
    // letter, so "1a:x" is refused.
    if (colon == std::string_view::npos || colon == 0 || !isAlpha(text.front())) {
        return std::nullopt;
    }
    const std::string_view scheme = text.substr(0, colon);
    for (char c : scheme) {
        if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') {
            return std::nullopt;
        }
    }

    URLParts parts;
    parts.scheme = lowered(scheme);
    std::string_view rest = text.substr(colon + 1);

    // The fragment goes before the query, since a "?" after "#" belongs to the fragment.
    const std::size_t fragment = rest.find('#');
    if (fragment != std::string_view::npos) {
        parts.hasFragment = true;
        rest = rest.substr(0, fragment);
    }
    const std::size_t query = rest.find('?');
    if (query != std::string_view::npos) {
        parts.hasQuery = true;
        rest = rest.substr(0, query);
    }

    // Without "//" there is no authority: host and port stay unset and the rest is the path, so
    // "mailto:x" has the path "x". Callers that need a host must test for an empty one.
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const std::size_t pathStart = rest.find('/');
        std::string_view authority = rest.substr(0, pathStart);
        rest = pathStart == std::string_view::npos ? std::string_view {} : rest.substr(pathStart);

        // User information ends at the last "@" of the authority.
        const std::size_t at = authority.rfind('@');
        if (at != std::string_view::npos) {
            parts.hasUserInfo = true;
            const std::string_view userInfo = authority.substr(0, at);
            if (userInfo.find_first_of("[]") != std::string_view::npos) {
                return std::nullopt;
            }
            authority.remove_prefix(at + 1);
        }

        std::string_view host;
        std::string_view port;
        bool hasPort = false;
        // An IPv6 address contains colons itself, so the port may only be looked for behind the
        // closing bracket. For "[::1]:8080" close is 4, the checked part is "::1", the host is
        // "[::1]" and the port is "8080".
        if (authority.starts_with('[')) {
            const std::size_t close = authority.find(']');
            if (close == std::string_view::npos || !isValidIPv6Literal(authority.substr(1, close - 1))) {
                return std::nullopt;
            }
            host = authority.substr(0, close + 1);
            const std::string_view after = authority.substr(close + 1);
            if (!after.empty()) {
                if (after.front() != ':') {
                    return std::nullopt;
                }
                hasPort = true;
                port = after.substr(1);
            }
        } else {
            // The first colon ends the name. In "a:b:80" the port would be "b:80", which the digit
            // test below refuses.
            const std::size_t portColon = authority.find(':');
            host = authority.substr(0, portColon);
            if (portColon != std::string_view::npos) {
                hasPort = true;
                port = authority.substr(portColon + 1);
            }
            if (!isValidRegisteredName(host)) {
                return std::nullopt;
            }
        }
        if (hasPort && !port.empty()) {
            int value = 0;
            for (char c : port) {
                if (!isDigit(c)) {
                    return std::nullopt;
                }
                value = value * 10 + (c - '0');
                // Testing after every digit keeps the value small: at most 65535 * 10 + 9 is
                // computed, so a long run of digits cannot overflow the int.
                if (value > 65535) {
                    return std::nullopt;
                }
            }
            parts.port = value;
        }
        parts.host = lowered(host);
    }
    // Brackets are allowed only around an IPv6 host. The general character check lets them
    // through, so the path is tested here.
    if (rest.find_first_of("[]") != std::string_view::npos) {
        return std::nullopt;
    }
    parts.path = std::string(rest);
    return parts;
}

} // namespace orvane
