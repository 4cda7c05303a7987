#pragma once

// UTF-8 as the layers that read outside text check it: one reader for the
// JSON writer, the note parser, the settings-file check and the update
// text cleaner.

#include <cstddef>
#include <string_view>

namespace orvane {

// Bytes of the well-formed UTF-8 sequence starting at text[at], or 0 for
// none: an ASCII byte, a stray continuation byte, an overlong form, a
// surrogate, a code point past U+10FFFF, a sequence cut off.
[[nodiscard]] std::size_t Utf8SequenceLength(std::string_view text, std::size_t at);

} // namespace orvane
