#pragma once

#include "app/canvas_port.h"
#include "presentation/app_state.h"

#include <QMenu>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <functional>
#include <optional>

namespace orvane {

class HeaderBar;
class KeyboardPanel;
class MainWindow;
class ResizeHandleView;
class RootView;
class TopEdgeHandleView;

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
    // Dragging the strip's top edge: the bottom edge stays, the height goes
    // from the height at mouse-down by -delta, within 96…180.
    void resizeStripHeightBy(double delta, bool began);
    // What a right click on the window's background offers; filled afresh
    // each time, so its texts follow the language and the states.
    void setContextMenuFiller(std::function<void(QMenu&)> fill) { _fillContextMenu = std::move(fill); }
    // The context menu now open, if any.
    [[nodiscard]] QMenu* contextMenu() const { return _contextMenu; }
    void layoutMainInterface();
    // The canvas's zoom (1 = 100 %): the standard window's least size and
    // the strip's height grow with it, and the window grows to fit within
    // the screen's work area.
    void setZoom(double zoom);
    [[nodiscard]] double zoom() const { return _zoom; }
    // The least size of the root view in the standard interface: the canvas
    // at the zoom below the header, within the screen's work area.
    [[nodiscard]] QSize standardMinimumSize() const;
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
    [[nodiscard]] TopEdgeHandleView* topEdgeHandle() const { return _topEdgeHandle; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyPinnedFlags();
    void applyStandardMinimumSize();
    [[nodiscard]] int stripHeight(int height) const;
    void windowDidChangeScreen();
    void showContextMenu(QPoint globalPosition);

    AppState& _state;
    HeaderBar& _header;
    KeyboardPanel& _panel;
    std::function<void()> _restoreInputFocus;
    QPointer<MainWindow> _window;
    QPointer<RootView> _rootView;
    CanvasPort* _canvas = nullptr;
    ResizeHandleView* _leftResizeHandle = nullptr;
    ResizeHandleView* _rightResizeHandle = nullptr;
    TopEdgeHandleView* _topEdgeHandle = nullptr;
    std::function<void(QMenu&)> _fillContextMenu;
    QPointer<QMenu> _contextMenu;

    QRect _standardFrame;
    Qt::WindowFlags _standardWindowFlags;
    double _dragStartLeftWidth = 360;
    double _dragStartRightWidth = 760;
    QRect _dragStartStripFrame;
    std::optional<QRect> _screenAreaOverride;
    std::optional<QPoint> _stripDragOffset; // pointer to window origin while the strip is dragged
    double _zoom = 1.0;
};

} // namespace orvane
