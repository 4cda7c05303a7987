#pragma once

#include "display/layout_rect.h"

#include <array>

// Geometry of the canvas's standard layout and of the keyboard panel: where
// each part of the picture goes for a view of a given size. Pure functions;
// no Qt.

namespace orvane {

// The standard layout: the chord panel with the note chips and the staff on
// the left, the symbol and the information lines on its right, the pedal
// and the keyboard along the bottom.
struct CanvasLayout {
    LayoutRect chordPanel;
    double chordPanelRadius = 16;
    LayoutRect noteStrip;
    LayoutRect staff;
    LayoutRect symbol;
    double symbolFontSize = 34;
    double symbolMinimumFontSize = 20;
    LayoutRect nameLine;
    double nameFontSize = 15;
    double nameMinimumFontSize = 11;
    // The degree numeral, between the name line and the interval line.
    LayoutRect numeralLine;
    double numeralFontSize = 15; // the name line's size, so it reads as far
    LayoutRect intervalLine;
    LayoutRect alternateLine;
    LayoutRect pedalDot;
    LayoutRect sustainLabel;
    double sustainFontSize = 11;
    LayoutRect piano;
};

// The standard layout for a view of width x height. The chord panel and the
// lines keep their places from the top; the keyboard fills the bottom 92
// points and the pedal sits just above its left end. A 920 x 438 view puts
// the keyboard at (0, 344, 920, 92) and the symbol at (466, 34, 398, 58).
[[nodiscard]] CanvasLayout canvasLayoutFor(double width, double height);

// The keyboard panel: the controls on the left, the eleven home-row keys
// and the seven upper-row keys between them on the right.
struct TypingPanelLayout {
    LayoutRect surface;
    double surfaceRadius = 10;
    double buttonRadius = 7;
    double keyRadius = 6;
    LayoutRect inputCaption;
    LayoutRect pedalButton;
    LayoutRect pedalCaption;
    LayoutRect octaveCaption;
    LayoutRect octaveDown;
    LayoutRect octaveDownCaption;
    LayoutRect octaveUp;
    LayoutRect octaveUpCaption;
    LayoutRect keyboardCaption;
    std::array<LayoutRect, 11> whiteKeys;
    std::array<LayoutRect, 11> whiteLabels;
    std::array<LayoutRect, 7> blackKeys;
    std::array<LayoutRect, 7> blackLabels;
};

// The keyboard panel for a view of width x height; blackKeyAfter gives, for
// each upper-row key from the left, the index of the home-row key it sits
// right of (it straddles that key's right edge).
[[nodiscard]] TypingPanelLayout typingPanelLayoutFor(
    double width, double height, const std::array<int, 7>& blackKeyAfter);

} // namespace orvane
