#pragma once

#include <string_view>

namespace orvane {

// The interface language. The settings file and the command line speak the
// codes "en" and "zh"; everything inside the program uses this enum.
enum class Language { English, Chinese };

// Chinese for exactly "zh"; English for anything else (a missing or garbled
// setting reads as English).
[[nodiscard]] Language LanguageFromCode(std::string_view code);

// "en" or "zh".
[[nodiscard]] std::string_view LanguageCode(Language language);

} // namespace orvane
