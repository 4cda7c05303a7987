#pragma once

#include <string_view>

class QMessageBox;
class QString;

namespace orvane {

// The text with at most `maximum` combining marks after each base character
// (the first ones kept), so that no stack of marks draws over the lines
// around it: "a" and fifty thousand U+0301 become "a" and four.
[[nodiscard]] QString LimitCombiningMarks(const QString& text, int maximum = 4);

// The update service's version and release notes as a dialog shows them:
// without invisible or reordering controls, at most four combining marks a
// character, and bounded (see update/display_text.h).
[[nodiscard]] QString shownUpdateVersion(std::string_view version);
[[nodiscard]] QString shownReleaseNotes(std::string_view notes);

// Makes every label of the box plain text from which no link can be opened,
// and keeps the box within its screen's available area. Call it once the
// box's texts are set, before it is shown.
void makeDialogTextPlain(QMessageBox& box);

} // namespace orvane
