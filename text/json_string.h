#pragma once

// Writing text as a JSON string literal, for every program that prints JSON.

#include <string>
#include <string_view>

namespace orvane {

// Appends text as a JSON string literal (quotes included). Bytes that are not
// valid UTF-8 become U+FFFD so the output always parses.
void AppendJsonString(std::string& out, std::string_view text);

// Printable ASCII other than the quote and the backslash: the bytes a JSON
// string literal holds as they are.
[[nodiscard]] constexpr bool IsPlainJsonByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte < 0x7f && byte != '"' && byte != '\\';
}

} // namespace orvane
