#include "text/json_string.h"

#include "text/utf8.h"

#include <array>
#include <cstddef>

namespace orvane {

void AppendJsonString(std::string& out, std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size;) {
        // Printable ASCII other than the quote and the backslash goes over as a run.
        std::size_t run = i;
        while (run < size && IsPlainJsonByte(text[run])) {
            ++run;
        }
        if (run > i) {
            out.append(text.data() + i, run - i);
            i = run;
            if (i == size) {
                break;
            }
        }
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default: {
                const std::array<char, 6> escaped { '\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF] };
                out.append(escaped.data(), escaped.size());
            }
            }
            ++i;
            continue;
        }
        const std::size_t length = Utf8SequenceLength(text, i);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(text.data() + i, length);
            i += length;
        }
    }
    out += '"';
}

} // namespace orvane
