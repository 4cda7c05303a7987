#pragma once

#include <QObject>
#include <QRegion>

class QWidget;

namespace orvane {

// On X11, Qt's window surface is shared memory the X server reads after each
// flush, and the next paint over the same pixels first waits for the server
// to answer a round trip. A widget redrawn many times a second meets that
// wait at the start of every frame, after the event that asked for it.
// FrameSettle takes the wait when the event loop is about to sleep after a
// paint of the widget instead, so the next frame starts at once. Elsewhere
// (offscreen, Wayland) it does nothing.
class FrameSettle final : public QObject {
public:
    // Watches widget's paints, on the xcb platform only; a child of widget.
    explicit FrameSettle(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void settle();

    QWidget* _widget;
    QRegion _painted; // in the window's coordinates, since the last settle
};

} // namespace orvane
