#pragma once

#include <string_view>

class QMessageBox;
class QString;

namespace orvane {

// The update service's version and release notes as a dialog shows them:
// without invisible or reordering controls, and bounded (see
// update/display_text.h).
[[nodiscard]] QString shownUpdateVersion(std::string_view version);
[[nodiscard]] QString shownReleaseNotes(std::string_view notes);

// Makes every label of the box plain text from which no link can be opened,
// and keeps the box within its screen's available area. Call it once the
// box's texts are set, before it is shown.
void makeDialogTextPlain(QMessageBox& box);

} // namespace orvane
