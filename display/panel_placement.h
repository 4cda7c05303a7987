#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// Screen rectangles and points in whole pixels, origin top-left, y down,
// as the window system places windows.
struct ScreenBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ScreenBox&) const = default;
};

struct ScreenPoint {
    int x = 0;
    int y = 0;
    bool operator==(const ScreenPoint&) const = default;
};

// Where the keyboard panel is to go, and what its place depends on.
struct KeyboardPanelPlacement {
    ScreenBox windowFrame; // the main window, its decorations included
    ScreenBox windowClient; // the main window's content
    int panelWidth = 0; // the panel's frame
    int panelHeight = 0;
    bool strip = false;
    // The place the user gave the panel over the standard window: its
    // top-left corner less the bottom-left corner of the window's content.
    std::optional<ScreenPoint> offset;
    // Over the strip (the window's content there): the panel's left edge
    // less the strip's.
    std::optional<int> stripX;
    // The screen's work area; the panel is kept within it.
    std::optional<ScreenBox> available;
};

// The panel's top-left corner. Over the standard window at the user's
// offset, or, before the user moved it, centred on the window with its top
// edge 246 pixels above the window's bottom edge. Over the strip just above
// it, never covering it: at the user's x or centred on the strip. Then
// moved into the work area, as far as it fits.
[[nodiscard]] ScreenPoint keyboardPanelPosition(const KeyboardPanelPlacement& placement);

// The offset of a panel at position over the standard window's content.
[[nodiscard]] ScreenPoint keyboardPanelOffset(ScreenPoint position, const ScreenBox& windowClient);

// The stored form of an offset, "x,y" ("-40,-300"), and back: anything
// else, or a coordinate beyond ±100000, reads as no offset.
[[nodiscard]] std::string keyboardPanelOffsetText(ScreenPoint offset);
[[nodiscard]] std::optional<ScreenPoint> keyboardPanelOffsetFromText(std::string_view text);

} // namespace orvane
