#pragma once

#include "display/layout_rect.h"

#include <array>

// Geometry of the strip interface: the three modules across a low, wide
// window (used by the controller to lay out its controls and to set the
// canvas's strip values) and the canvas's own layout of the keyboard and
// chord modules from those values. Pure functions; no Qt.

namespace orvane {

// Screens at least this wide give the keyboard its full 950 points and let
// the outer modules be widened with their handles.
inline constexpr double kStripWideScreenWidth = 2470;
inline constexpr double kStripKeyboardModuleWidth = 950;
inline constexpr double kStripMinimumLeftWidth = 360;
inline constexpr double kStripMinimumRightWidth = 760;

struct StripModules {
    double leftX = 0;
    double leftWidth = 0; // L
    double keyboardX = 0;
    double keyboardWidth = 0; // C
    double rightX = 0;
    double rightWidth = 0; // R
    double keyboardScale = 1; // C / 950
    double contentScale = 1; // the right module against one 560 wide, 0.62 to 1
    double verticalOffset = 0; // T: the 100-point content centred in a taller strip
    double leftScale = 1; // s: scale of the left module's controls
    bool handlesVisible = false; // only on wide screens
    LayoutRect leftHandle; // straddles the left module's outer edge
    LayoutRect rightHandle; // straddles the right module's outer edge
    // The outer widths to keep for the next layout: on wide screens the
    // clamped values, on compact screens the stored ones unchanged.
    double storedLeftWidth = kStripMinimumLeftWidth;
    double storedRightWidth = kStripMinimumRightWidth;
};

// The modules of a strip width x height, given the stored outer widths
// (360 and 760 at start). A 1440-wide strip gives L 300, C 708, R 432,
// keyboard x 300, right module x 1008, keyboard scale 708 / 950.
[[nodiscard]] StripModules stripModulesForSize(
    double width, double height, double storedLeftWidth, double storedRightWidth);

// The modules laid out for a strip's size over zoom, as they stand in the
// strip itself, height high: every place and width times zoom, the controls
// at their own size (scale at most 1) centred in the taller module.
[[nodiscard]] StripModules stripModulesScaled(const StripModules& modules, double zoom, double height);

// The left module's width after its handle moved by delta from where the drag
// began (negative delta widens it): within 360 ... max(360, margin).
[[nodiscard]] double resizedLeftModuleWidth(double viewWidth, double dragStartLeftWidth, double delta);
// The right module's width after its handle moved by delta (positive widens).
[[nodiscard]] double resizedRightModuleWidth(double viewWidth, double dragStartRightWidth, double delta);

// The four values the controller hands to the canvas in strip mode; zero
// (not positive) values mean "not set yet".
struct StripCanvasValues {
    double keyboardX = 0;
    double keyboardScale = 0;
    double contentScale = 0;
    double rightWidth = 0;
};

[[nodiscard]] StripCanvasValues stripCanvasValuesFor(const StripModules& modules);

// Sizes of the chord module that depend on full or reduced content size.
struct StripSizes {
    double textGap; // keyboard module to chord text
    double symbolFontSize;
    double nameFontSize;
    double staffGap; // chord text to staff panel
    double linesGap; // staff panel to lines
    double minimumLinesWidth;
};

// The canvas's strip picture for a view of width x height. Everything but the
// symbol box, whose width follows the measured symbol, is fixed here.
struct StripLayout {
    bool fullSize = true;
    double keyboardScale = 1; // k
    double keyboardX = 0; // KX
    double keyboardWidth = 0; // KW = 950 k
    double keyboardRight = 0; // KR: where the divider is drawn
    LayoutRect piano; // the 920 k keyboard after the 30 k pedal column
    LayoutRect pedalDot;
    std::array<LayoutRect, 3> pedalLetters; // "S", "U", "S"
    double pedalLetterFontSize = 9;
    double rightWidth = 0; // R: the chord module's width
    double textX = 0; // TX: left edge of the symbol box
    double staffPanelWidth = 150;
    double staffPanelRadius = 0;
    StripSizes sizes {};
};

[[nodiscard]] StripLayout stripLayoutFor(double width, double height, const StripCanvasValues& values);

// The left edge, in whole view pixels, of everything the strip draws for a
// chord (the pedal marks, the keys, the chord columns, the quiet line): left
// of it lies only the ground, under the controls of the left module.
[[nodiscard]] int stripChordAreaLeft(const StripLayout& layout);

// The narrowest symbol box of a reduced strip: a root, two characters and
// an ellipsis at 12.5 points.
inline constexpr double kStripNarrowestSymbolBox = 36;

// The symbol box's width and the symbol's font size for a symbol whose
// one-line width at the layout's symbol size is measuredWidth. A reduced
// strip whose chord module shows narrower than the usual box gets a box that
// fits in what shows.
struct StripSymbolBox {
    double width;
    double fontSize;
};
[[nodiscard]] StripSymbolBox stripSymbolBoxFor(const StripLayout& layout, double measuredWidth);

// The staff panel and the information lines once the symbol box is known.
struct StripChordColumns {
    LayoutRect symbol;
    LayoutRect nameLine;
    LayoutRect staffPanel;
    LayoutRect staff; // the panel inset by 8 horizontally and 4 vertically
    LayoutRect noteStrip;
    LayoutRect intervalLine;
    LayoutRect alternateLine;
    bool operator==(const StripChordColumns&) const = default;
};
[[nodiscard]] StripChordColumns stripChordColumnsFor(
    const StripLayout& layout, double symbolBoxWidth, double height);

} // namespace orvane
