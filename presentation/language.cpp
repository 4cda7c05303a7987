/*
 * Maps the interface language to its two-letter code and back, falling back to English.
 */
#include "presentation/language.h"

namespace orvane {

Language LanguageFromCode(std::string_view code)
{
    return code == "zh" ? Language::Chinese : Language::English;
}

std::string_view LanguageCode(Language language) { return language == Language::Chinese ? "zh" : "en"; }

} // namespace orvane
