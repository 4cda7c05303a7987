#pragma once

#include "display/cached_layer.h"
#include "presentation/chord_presentation.h"

#include <QPainter>
#include <QRectF>

#include <functional>
#include <string>
#include <unordered_map>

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

// The images of sounding keys drawSoundingKeys made, by what each shows:
// the key, its neighbours' states, the keyboard's naming and its ground. A
// few hundred of some kilobytes each at most; then they are made anew.
class SoundingKeyImages {
public:
    [[nodiscard]] CachedLayer& imageFor(std::string look);
    void clear() { _images.clear(); }

private:
    std::unordered_map<std::string, CachedLayer> _images;
};

// Draws the sounding keys of shown over a copy of the keyboard with no key
// down in rect: each within its own pixels, in the same order of strokes as
// a full drawing, so the result is the same to the pixel. Each key is drawn
// on an image of just those pixels rather than through a clip (the
// rasterizer's clipped path rounds some edges one level apart), over what
// ground paints there (all that lies under the keyboard, as groundKey
// names it), and kept in images.
void drawSoundingKeys(QPainter& painter, const QRectF& rect, const ChordPresentation& shown,
    const std::string& groundKey, const std::function<void(QPainter&, const QRectF&)>& ground,
    SoundingKeyImages& images);

} // namespace orvane
