#pragma once

#include "display/frame_coordinates.h"
#include "display/strip_geometry.h"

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

inline constexpr std::array<HeaderControl, 7> kHeaderControlsFromRight {
    HeaderControl::Update,
    HeaderControl::Language,
    HeaderControl::Pin,
    HeaderControl::Layout,
    HeaderControl::Keyboard,
    HeaderControl::KeyMenu,
    HeaderControl::InputMenu,
};

inline constexpr double kHeaderHeight = 82;

struct StandardLayout {
    BottomLeftFrame logo;
    BottomLeftFrame brand;
    BottomLeftFrame credit; // before it is sized to fit its text
    BottomLeftFrame version;
    std::array<BottomLeftFrame, 7> controls; // indexed like kHeaderControlsFromRight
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

// The left module's controls for the modules of a strip (see
// display/strip_geometry.h), whose scale and vertical offset they share.
[[nodiscard]] StripLeftModuleLayout stripLeftModuleLayout(const StripModules& modules);

} // namespace orvane
