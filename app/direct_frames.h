#pragma once

#include "presentation/chord_presentation.h"

#include <QAbstractNativeEventFilter>
#include <QImage>
#include <QObject>
#include <QRegion>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace orvane {

class CanvasView;

// The property of a widget over the canvas that draws nothing (a grip of a
// transparent edge): the canvas's frames go out under it as elsewhere.
inline constexpr char kDrawsNothing[] = "orvaneDrawsNothing";

// On X11 every paint through Qt's window surface that meets pixels it
// flushed before waits for the server to have read them. DirectFrames takes
// a chord's frame past that wait: of two shared-memory images it takes the
// one the server is not reading, has the canvas draw in it, part by part,
// what changed since the chord that image last showed, and has the server
// put in the window what changed since the chord the window shows; the
// server tells when it read an image. No frame waits for the server to read
// the last; when it still reads both images, the frame is drawn as soon as
// one is free.
//
// It serves at a pixel ratio of 1, in an opaque 24-bit window; where
// widgets lie over the canvas (the strip's controls, a banner), Qt draws
// the chord's changes under them, with them over it. Elsewhere, and once
// the server refused an image, the canvas is drawn through Qt as ever.
class DirectFrames final : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    // Frames for canvas, a child of it; nullptr off the xcb platform or
    // where the server has no shared images passed by descriptor.
    [[nodiscard]] static DirectFrames* attach(CanvasView* canvas);
    ~DirectFrames() override;

    // Asks for a frame of the canvas's present chord, at most one per pass
    // of the event loop. False when the canvas must be redrawn through Qt
    // instead (the frames then hand the whole canvas back to Qt).
    bool requestFrame();

    struct Counts {
        std::uint64_t frames = 0; // frames drawn here
        std::uint64_t waited = 0; // of which found the server reading both images
        std::uint64_t drawingNanoseconds = 0; // the canvas took to draw them
    };
    [[nodiscard]] Counts counts() const { return _counts; }
    // What the last frame drew of the canvas.
    [[nodiscard]] QRegion lastDrawn() const;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    // A frame of the present chord is drawn, past the canvas's paint
    // events, and goes to the server next (a frame that changes nothing the
    // image showed draws nothing).
    void frameDrawn();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Connection;
    struct Image {
        std::uint32_t segment = 0;
        std::uint8_t* pixels = nullptr;
        std::size_t bytes = 0;
        QImage picture; // over the pixels
        std::optional<ChordPresentation> pictured; // the chord it shows
        std::uint64_t generation = 0; // of the canvas's layout it shows
        QRegion redraw; // Qt painted there meanwhile, for a reason beside the chord
        bool reading = false; // the server may still read it
        std::uint16_t sequence = 0; // of the put the server will report
    };

    DirectFrames(CanvasView* canvas, std::unique_ptr<Connection> connection);
    [[nodiscard]] bool usable() const;
    // Where widgets over the canvas draw, in its coordinates.
    [[nodiscard]] QRegion covered() const;
    void present();
    // Has the server put region of image in the window.
    void send(Image& image, const QRegion& region);
    bool makeImages(QSize size);
    void dropImages();
    void handBack();

    CanvasView* _canvas;
    std::unique_ptr<Connection> _x;
    bool _active = false;
    bool _refused = false; // the server refused an image: Qt draws from now on
    bool _posted = false;
    bool _waiting = false; // a frame waits for an image the server read
    QObject* _watchedWindow = nullptr;
    QSize _size;
    std::array<Image, 2> _images;
    Image* _shown = nullptr; // the image the window shows
    Counts _counts;
    std::vector<QRect> _lastDrawn; // the parts the last frame drew
};

} // namespace orvane
