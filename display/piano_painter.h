#pragma once

#include "presentation/chord_presentation.h"

#include <QPainter>
#include <QRectF>

#include <functional>

namespace orvane {

// Draws the 88-key keyboard in rect for shown: the top line, each white key
// with its separator and C label, the black keys, the split mark. With a
// region given, only the strokes that can reach it are drawn (the caller
// clips to it).
void drawPianoKeys(
    QPainter& painter, const QRectF& rect, const ChordPresentation& shown, const QRectF* region = nullptr);

// The keyboard with no key down, labelled and marked for the naming choices
// of shown.
[[nodiscard]] const ChordPresentation& silentPresentation(const ChordPresentation& shown);

// Draws the sounding keys of shown over a copy of the keyboard with no key
// down in rect: each within its own pixels, in the same order of strokes as
// a full drawing, so the result is the same to the pixel. Each key is drawn
// on an image of just those pixels rather than through a clip (the
// rasterizer's clipped path rounds some edges one level apart), over what
// ground paints there: all that lies under the keyboard.
void drawSoundingKeys(QPainter& painter, const QRectF& rect, const ChordPresentation& shown,
    const std::function<void(QPainter&, const QRectF&)>& ground);

} // namespace orvane
