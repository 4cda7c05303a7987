#include "display/strip_geometry.h"

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

    double clamp(double value, double low, double high) { return std::min(std::max(value, low), high); }

    double wideMargin(double width)
    {
        return std::max(0.0, std::floor((width - kStripKeyboardModuleWidth) * 0.5));
    }

} // namespace

StripModules stripModulesForSize(double width, double height, double storedLeftWidth, double storedRightWidth)
{
    StripModules m;
    m.storedLeftWidth = storedLeftWidth;
    m.storedRightWidth = storedRightWidth;
    if (width < kStripWideScreenWidth) {
        m.leftWidth = std::min(300.0, 0.24 * width);
        m.rightWidth = std::min(500.0, std::max(400.0, 0.3 * width));
        m.keyboardWidth
            = std::min(kStripKeyboardModuleWidth, std::max(560.0, width - m.leftWidth - m.rightWidth));
        double margin
            = std::max(0.0, std::floor((width - (m.leftWidth + m.keyboardWidth + m.rightWidth)) * 0.5));
        m.leftX = margin;
        m.keyboardX = margin + m.leftWidth;
        m.rightX = margin + m.leftWidth + m.keyboardWidth;
        m.keyboardScale = m.keyboardWidth / kStripKeyboardModuleWidth;
        m.contentScale = std::min(1.0, std::max(0.62, m.rightWidth / 560));
        m.handlesVisible = false;
    } else {
        double margin = wideMargin(width);
        m.storedLeftWidth = std::min(
            std::max(kStripMinimumLeftWidth, storedLeftWidth), std::max(kStripMinimumLeftWidth, margin));
        m.storedRightWidth = std::min(std::max(kStripMinimumRightWidth, storedRightWidth),
            std::max(kStripMinimumRightWidth, width - kStripKeyboardModuleWidth - margin));
        m.leftWidth = m.storedLeftWidth;
        m.rightWidth = m.storedRightWidth;
        m.keyboardWidth = kStripKeyboardModuleWidth;
        m.leftX = margin - m.leftWidth;
        m.keyboardX = margin;
        m.rightX = margin + kStripKeyboardModuleWidth;
        m.keyboardScale = 1;
        m.contentScale = 1;
        m.handlesVisible = true;
    }
    m.verticalOffset = std::max(0.0, std::floor((height - 100) * 0.5));
    m.leftScale = std::min(1.0, std::max(0.86, m.leftWidth / 300));
    m.leftHandle = { m.leftX - 5, 0, 10, height };
    m.rightHandle = { m.rightX + m.rightWidth - 5, 0, 10, height };
    return m;
}

StripModules stripModulesScaled(const StripModules& modules, double zoom, double height)
{
    StripModules m = modules;
    for (double* length :
        { &m.leftX, &m.leftWidth, &m.keyboardX, &m.keyboardWidth, &m.rightX, &m.rightWidth })
        *length *= zoom;
    m.verticalOffset = std::max(0.0, std::floor((height - 100) * 0.5));
    m.leftScale = std::min(1.0, std::max(0.86, m.leftWidth / 300));
    m.leftHandle = { m.leftX - 5, 0, 10, height };
    m.rightHandle = { m.rightX + m.rightWidth - 5, 0, 10, height };
    return m;
}

double resizedLeftModuleWidth(double viewWidth, double dragStartLeftWidth, double delta)
{
    double margin = wideMargin(viewWidth);
    return std::min(std::max(kStripMinimumLeftWidth, margin),
        std::max(kStripMinimumLeftWidth, dragStartLeftWidth - delta));
}

double resizedRightModuleWidth(double viewWidth, double dragStartRightWidth, double delta)
{
    double margin = wideMargin(viewWidth);
    return std::min(std::max(kStripMinimumRightWidth, viewWidth - kStripKeyboardModuleWidth - margin),
        std::max(kStripMinimumRightWidth, dragStartRightWidth + delta));
}

StripCanvasValues stripCanvasValuesFor(const StripModules& modules)
{
    return { modules.keyboardX, modules.keyboardScale, modules.contentScale, modules.rightWidth };
}

StripLayout stripLayoutFor(double width, double height, const StripCanvasValues& values)
{
    StripLayout l;
    double k = values.keyboardScale > 0 ? values.keyboardScale : 1;
    l.keyboardScale = k;
    l.keyboardWidth = kStripKeyboardModuleWidth * k;
    l.keyboardX = values.keyboardX > 0 ? values.keyboardX : std::max((width - l.keyboardWidth) / 2, 0.0);
    l.keyboardRight = l.keyboardX + l.keyboardWidth;
    // Not set counts as full size, as does anything from 0.99 up.
    l.fullSize = !(values.contentScale > 0 && values.contentScale < 0.99);

    double pianoY = std::max((height - 92 * k) / 2, 0.0);
    l.piano = { l.keyboardX + 30 * k, pianoY, 920 * k, 92 * k };
    double dot = std::max(8 * k, 5.0);
    l.pedalDot = { l.keyboardX + (30 * k - dot) / 2, pianoY, dot, dot };
    for (int i = 0; i < 3; ++i)
        l.pedalLetters[static_cast<std::size_t>(i)]
            = { l.keyboardX, pianoY + 16 * k + 16 * k * i, 30 * k, std::max(13 * k, 10.0) };
    l.pedalLetterFontSize = std::max(9 * k, 7.0);

    double wanted = values.rightWidth > 0 ? values.rightWidth : 760;
    l.rightWidth = std::max(std::min(wanted, width - l.keyboardRight), 0.0);
    l.sizes = l.fullSize ? StripSizes { 16, 27, 9, 8, 10, 220 } : StripSizes { 8, 21, 7.5, 5, 6, 100 };
    l.textX = l.keyboardRight + l.sizes.textGap;
    l.staffPanelWidth = l.fullSize ? 150 : clamp(0.23 * l.rightWidth, 78, 102);
    // Very low strips get square corners so the panel meets the edges cleanly.
    l.staffPanelRadius = height > 108 ? 8 : 0;
    return l;
}

int stripChordAreaLeft(const StripLayout& layout)
{
    // A pixel of margin for the antialiased edge of the keys' frame.
    return std::max(static_cast<int>(std::floor(layout.keyboardX)) - 2, 0);
}

StripSymbolBox stripSymbolBoxFor(const StripLayout& layout, double measuredWidth)
{
    double s = std::ceil(measuredWidth) + 20;
    if (layout.fullSize)
        return { clamp(s + 4, 210, 300), layout.sizes.symbolFontSize };
    double box = clamp(0.34 * layout.rightWidth, 112, 150);
    // A chord module narrower than the box (the window cuts it) keeps the
    // box inside what shows, wide enough for the root, the start of the
    // suffix and an ellipsis at the smallest size.
    box = std::min(box, std::max(layout.rightWidth - layout.sizes.textGap - 4, kStripNarrowestSymbolBox));
    double fontSize = layout.sizes.symbolFontSize;
    if (s > box - 8)
        fontSize = std::max((box - 8) * 21 / s, 12.5);
    return { box, fontSize };
}

StripChordColumns stripChordColumnsFor(const StripLayout& layout, double symbolBoxWidth, double height)
{
    StripChordColumns c;
    c.symbol = { layout.textX, 6, symbolBoxWidth, 35 };
    c.nameLine = { layout.textX, 39, symbolBoxWidth, 30 };
    double staffX = layout.textX + symbolBoxWidth + layout.sizes.staffGap;
    c.staffPanel = { staffX, 0, layout.staffPanelWidth, height };
    c.staff = { staffX + 8, 4, layout.staffPanelWidth - 16, height - 8 };
    double linesX = staffX + layout.staffPanelWidth + layout.sizes.linesGap;
    double linesWidth = std::max(layout.keyboardRight + layout.rightWidth - linesX - layout.sizes.linesGap,
        layout.sizes.minimumLinesWidth);
    c.noteStrip = { linesX, 10, linesWidth, 27 };
    c.intervalLine = { linesX, 47, linesWidth, 30 };
    c.alternateLine = { linesX, std::max(height - 20, 78.0), linesWidth, 16 };
    return c;
}

} // namespace orvane
