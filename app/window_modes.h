#pragma once

#include "app/canvas_port.h"
#include "presentation/app_state.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>

#include <functional>
#include <optional>

namespace orvane {

class HeaderBar;
class KeyboardPanel;
class MainWindow;
class ResizeHandleView;
class RootView;

// The window's modes: the standard and the strip interface, pinning above
// other windows, the strip's module resizing on wide screens, and refitting
// the strip when the window moves to another screen. It lays the root view
// out for the mode it is in.
class WindowModes : public QObject {
    Q_OBJECT
public:
    WindowModes(
        AppState& state, HeaderBar& header, KeyboardPanel& panel, std::function<void()> restoreInputFocus);

    void attach(MainWindow* window, RootView* root, CanvasPort* canvas);
    // The drag handles of the strip's outer modules, in the root view.
    void createResizeHandles();

    void toggleInterfaceMode();
    void setStripMode(bool strip);
    void togglePinned();
    void fitStripToCurrentScreen();
    void resizeLeftModuleBy(double delta, bool began);
    void resizeRightModuleBy(double delta, bool began);
    void layoutMainInterface();
    // Connects to the native window's screen changes (again after the
    // native window was replaced).
    void watchScreenChanges();
    // Stops watching the canvas, before the window holding it goes.
    void detach();

    // The available area of the window's screen (top-left coordinates).
    [[nodiscard]] std::optional<QRect> availableScreenArea() const;
    // Places the strip on this available screen area instead of the
    // window's screen, for tests of wide screens.
    void setScreenAreaOverride(std::optional<QRect> area) { _screenAreaOverride = area; }

    [[nodiscard]] ResizeHandleView* leftResizeHandle() const { return _leftResizeHandle; }
    [[nodiscard]] ResizeHandleView* rightResizeHandle() const { return _rightResizeHandle; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyPinnedFlags();
    void windowDidChangeScreen();

    AppState& _state;
    HeaderBar& _header;
    KeyboardPanel& _panel;
    std::function<void()> _restoreInputFocus;
    QPointer<MainWindow> _window;
    QPointer<RootView> _rootView;
    CanvasPort* _canvas = nullptr;
    ResizeHandleView* _leftResizeHandle = nullptr;
    ResizeHandleView* _rightResizeHandle = nullptr;

    QRect _standardFrame;
    Qt::WindowFlags _standardWindowFlags;
    double _dragStartLeftWidth = 360;
    double _dragStartRightWidth = 760;
    std::optional<QRect> _screenAreaOverride;
    std::optional<QPoint> _stripDragOffset; // pointer to window origin while the strip is dragged
};

} // namespace orvane
