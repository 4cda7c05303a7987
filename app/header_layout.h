#pragma once

#include "app/frame_coordinates.h"

#include <array>

namespace orvane {

// The header controls in the order they are laid out from the right edge.
enum class HeaderControl {
    Update,
    Language,
    Pin,
    Layout,
    Keyboard,
    KeyMenu,
    InputMenu,
};

inline constexpr std::array<HeaderControl, 7> kHeaderControlsFromRight{
    HeaderControl::Update, HeaderControl::Language, HeaderControl::Pin, HeaderControl::Layout,
    HeaderControl::Keyboard, HeaderControl::KeyMenu, HeaderControl::InputMenu,
};

inline constexpr double kHeaderHeight = 82;

struct StandardLayout {
    BottomLeftFrame logo;
    BottomLeftFrame brand;
    BottomLeftFrame credit;  // before it is sized to fit its text
    BottomLeftFrame version;
    std::array<BottomLeftFrame, 7> controls;  // indexed like kHeaderControlsFromRight
    BottomLeftFrame canvas;

    [[nodiscard]] const BottomLeftFrame& control(HeaderControl which) const
    {
        return controls[static_cast<std::size_t>(which)];
    }
};

// The standard interface in a root view of width × height, bottom-left
// origin. brandWidth is the width of "Orvane" in the brand font, rounded up.
[[nodiscard]] StandardLayout standardLayout(double width, double height, double brandWidth);

// The left module of the strip interface. x is the module's left edge,
// top the vertical offset of the 100-point content, scale the module scale.
struct StripLeftModuleLayout {
    BottomLeftFrame logo;
    BottomLeftFrame brand;
    BottomLeftFrame inputMenu;
    BottomLeftFrame keyMenu;
    BottomLeftFrame language;
    BottomLeftFrame keyboard;
    BottomLeftFrame layout;
    BottomLeftFrame pin;
    double brandFontSize = 15;
    double inputMenuFontSize = 11;
    double keyMenuFontSize = 11;
};

[[nodiscard]] StripLeftModuleLayout stripLeftModuleLayout(double moduleX, double moduleWidth, double viewHeight);

}  // namespace orvane

namespace orvane {

// Where the three strip modules go in a strip of the given width, and the
// outer module widths to keep (on wide screens they are clamped and
// stored back; on compact screens they are neither used nor changed).
struct StripModules {
    bool wide = false;
    double leftX = 0;
    double leftWidth = 0;
    double keyboardX = 0;
    double keyboardScale = 1;
    double rightX = 0;
    double rightWidth = 0;
    double contentScale = 1;
    double storedLeftWidth = 360;
    double storedRightWidth = 760;
};

inline constexpr double kWideStripWidth = 2470;

[[nodiscard]] StripModules stripModules(double width, double storedLeftWidth, double storedRightWidth);

// The margin of the centred 950-point keyboard module on wide screens.
[[nodiscard]] double wideStripMargin(double width);

// Module widths after a drag of delta points from where the drag began.
[[nodiscard]] double draggedLeftModuleWidth(double width, double dragStartWidth, double delta);
[[nodiscard]] double draggedRightModuleWidth(double width, double dragStartWidth, double delta);

}  // namespace orvane
