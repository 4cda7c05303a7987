#include "display/canvas_geometry.h"

#include <cstddef>

namespace orvane {

namespace {

    // The symbol and the lines start right of the chord panel and keep this
    // margin from the view's right edge.
    constexpr double kLinesX = 466;
    constexpr double kLinesRightMargin = 56;
    constexpr double kPianoHeight = 92;

    constexpr double kKeyPitch = 38;
    constexpr double kKeyboardLeft = 146;

} // namespace

CanvasLayout canvasLayoutFor(double width, double height)
{
    CanvasLayout layout;
    layout.chordPanel = { 68, 28, 342, 248 };
    layout.noteStrip = { 92, 52, 294, 30 };
    layout.staff = { 120, 98, 268, 166 };
    const double linesWidth = width - kLinesX - kLinesRightMargin;
    layout.symbol = { kLinesX, 34, linesWidth, 58 };
    layout.nameLine = { kLinesX, 96, linesWidth, 22 };
    layout.numeralLine = { kLinesX, 116, linesWidth, 19 };
    layout.intervalLine = { kLinesX, 132, linesWidth, 28 };
    layout.alternateLine = { kLinesX, 184, linesWidth, 46 };
    const double pianoTop = height - 94;
    layout.pedalDot = { 64, pianoTop - 25, 9, 9 };
    layout.sustainLabel = { 78, pianoTop - 30, 88, 18 };
    layout.piano = { 0, pianoTop, width, kPianoHeight };
    return layout;
}

TypingPanelLayout typingPanelLayoutFor(double width, double height, const std::array<int, 7>& blackKeyAfter)
{
    TypingPanelLayout layout;
    layout.surface = { 12, 20, width - 24, height - 32 };
    layout.inputCaption = { 24, 28, 100, 14 };
    layout.pedalButton = { 24, 48, 100, 34 };
    layout.pedalCaption = { 24, 57, 100, 16 };
    layout.octaveCaption = { 24, 97, 100, 14 };
    layout.octaveDown = { 24, 116, 46, 28 };
    layout.octaveDownCaption = { 24, 124, 46, 14 };
    layout.octaveUp = { 78, 116, 46, 28 };
    layout.octaveUpCaption = { 78, 124, 46, 14 };
    layout.keyboardCaption = { kKeyboardLeft, 28, 220, 14 };
    for (std::size_t i = 0; i < layout.whiteKeys.size(); ++i) {
        const double x = kKeyboardLeft + kKeyPitch * static_cast<double>(i);
        layout.whiteKeys[i] = { x, 48, 35, 102 };
        layout.whiteLabels[i] = { x + 6, 126, 26, 16 };
    }
    for (std::size_t i = 0; i < layout.blackKeys.size(); ++i) {
        const double x = (blackKeyAfter[i] + 0.7) * kKeyPitch + kKeyboardLeft;
        layout.blackKeys[i] = { x, 48, 35, 52 };
        layout.blackLabels[i] = { x, 80, 35, 16 };
    }
    return layout;
}

} // namespace orvane
