// Window modes, pinning and module resizing of the controller.

#include "app/app_delegate.h"
#include "app/frame_coordinates.h"
#include "app/header_layout.h"
#include "app/resize_handle_view.h"
#include "app/toolbar_icons.h"
#include "app/window_desktops.h"

#include <QMenuBar>
#include <QToolButton>
#include <QWindow>

#include <limits>

namespace orvane {

void AppDelegate::toggleInterfaceMode() { setStripMode(!_stripMode); }

// Switches between the normal window and the borderless strip. Both branches set flags first, then
// size limits, then geometry, and then show the window; the shared end restores the panel,
// pinning, buttons, layout and focus.
void AppDelegate::setStripMode(bool strip)
{
    // Entering the strip twice would save the strip's own geometry and flags as the standard ones.
    if (strip == _stripMode || !_window)
        return;
    // Changing the window's flags gives it a new native window, and the
    // keyboard panel above it loses its place; it is shown again after.
    const bool panelShown = _typingPanel && _typingPanel->isVisible();
    const QPoint panelAt = panelShown ? _typingPanel->pos() : QPoint();

    if (strip) {
        _standardFrame = _window->geometry();
        _standardWindowFlags = _window->windowFlags();
        _stripMode = true;
        _canvas->setStripMode(true);
        // A borderless band; the menu bar's shortcuts stay on the window.
        Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint;
        // setWindowFlags replaces the whole set, so pinning has to be included again.
        if (_pinned)
            flags |= Qt::WindowStaysOnTopHint;
        // This also hides the window, which is why each branch ends with show().
        _window->setWindowFlags(flags);
        _window->menuBar()->hide();
        // The standard 920 × 520 minimum would keep the window from shrinking to the strip's
        // height.
        _rootView->setMinimumSize(0, 0);
        _rootView->setProperty("movable", true);
        const auto area = availableScreenArea();
        // The minimum width is 1280, or the screen's width if that is smaller: 1024 on a 1024-wide
        // area, and 980 when no area is known. The height of 100 set below lies within the limits
        // 96 and 180.
        _window->setMinimumSize(area ? std::min(1280, area->width()) : 980, 96);
        _window->setMaximumSize(QWIDGETSIZE_MAX, 180);
        fitStripToCurrentScreen();
        _window->show();
    } else {
        _stripMode = false;
        _canvas->setStripMode(false);
        Qt::WindowFlags flags = _standardWindowFlags;
        // The saved flags hold the pinning from before the strip; it may have been toggled since,
        // so the current value wins.
        flags.setFlag(Qt::WindowStaysOnTopHint, _pinned);
        _window->setWindowFlags(flags);
        _window->menuBar()->show();
        // The strip's limits go before the geometry is restored, or the height would be cut to
        // 180.
        _window->setMinimumSize(0, 0);
        _window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        _rootView->setMinimumSize(920, 520);
        if (_standardFrame.isEmpty()) {
            // No saved frame: the standard size at the screen's bottom-left corner.
            const int height = 520 + _window->menuBar()->sizeHint().height();
            const auto area = availableScreenArea();
            // QRect::bottom() is the last row inside the area, so 1 is added to reach the edge:
            // 1079 becomes 1080 on a 1080-high screen at the origin.
            const TopLeftFrame frame
                = toTopLeft({ 0, 0, 920, double(height) }, area ? area->bottom() + 1 : height);
            _window->setGeometry(QRectF(frame.x, frame.y, frame.width, frame.height).toRect());
        } else {
            _window->setGeometry(_standardFrame);
        }
        _window->show();
    }
    if (panelShown) {
        _typingPanel->hide();
        _typingPanel->move(panelAt);
        _typingPanel->show();
        _typingPanel->raise();
        // The window has moved but the panel has not, so the old offset is out of date. With the
        // panel at (300, 600) and the window at (0, 980) it becomes (300, -380).
        _panelOffsetFromWindow = _typingPanel->pos() - _window->pos();
    }
    // The new native window has not been given the all-desktops setting, so pinning is applied
    // again.
    applyPinnedFlags();
    watchScreenChanges();
    updateWindowButtonChrome();
    layoutMainInterface();
    restoreInputFocus();
}

// For a 1920 × 1040 area at the origin, the strip gets y = 940 and size 1920 × 100. Without a
// known area the geometry stays as it is.
void AppDelegate::fitStripToCurrentScreen()
{
    if (!_window)
        return;
    const auto area = availableScreenArea();
    if (!area)
        return;
    // Along the bottom edge of the visible area, its full width.
    _window->setGeometry(area->x(), area->y() + area->height() - 100, area->width(), 100);
}

void AppDelegate::togglePinned()
{
    // Flipped first, because both calls below read the new value.
    _pinned = !_pinned;
    applyPinnedFlags();
    updateWindowButtonChrome();
    restoreInputFocus();
}

void AppDelegate::applyPinnedFlags()
{
    if (!_window)
        return;
    // On the native window, so a shown window is not hidden and re-shown.
    if (QWindow* handle = _window->windowHandle()) {
        handle->setFlag(Qt::WindowStaysOnTopHint, _pinned);
        setShownOnAllDesktops(handle, _pinned);
    } else {
        // Before a native window exists, the widget's flags keep the setting for when it is
        // created.
        _window->setWindowFlag(Qt::WindowStaysOnTopHint, _pinned);
    }
}

// The checked state shows the current mode, while the tool tip names what a click will do next.
void AppDelegate::updateWindowButtonChrome()
{
    if (!_layoutButton || !_pinButton)
        return;
    _layoutButton->setChecked(_stripMode);
    const QString layoutTip = tr(_stripMode ? QStringLiteral("Switch to Standard Interface")
                                            : QStringLiteral("Switch to Strip Interface"));
    _layoutButton->setToolTip(layoutTip);
    setToolbarIcon(_layoutButton,
        ToolbarSymbolImage(_stripMode ? QStringLiteral("rectangle.expand.vertical")
                                      : QStringLiteral("rectangle.compress.vertical"),
            layoutTip),
        QStringLiteral("Strip"));
    _pinButton->setChecked(_pinned);
    const QString pinTip
        = tr(_pinned ? QStringLiteral("Stop Keeping Window on Top") : QStringLiteral("Keep Window on Top"));
    _pinButton->setToolTip(pinTip);
    setToolbarIcon(_pinButton,
        ToolbarSymbolImage(_pinned ? QStringLiteral("pin.fill") : QStringLiteral("pin"), pinTip),
        QStringLiteral("Pin"));
    _pinButton->setProperty("symbol", _pinned ? QStringLiteral("pin.fill") : QStringLiteral("pin"));
    _layoutButton->setProperty("symbol",
        _stripMode ? QStringLiteral("rectangle.expand.vertical")
                   : QStringLiteral("rectangle.compress.vertical"));
}

// delta counts from the start of the drag, not from the last call, so the first call must pass
// began to store the starting width. From 360, deltas of 10 and then 25 are both applied to 360;
// adding them up would give 395.
void AppDelegate::resizeLeftModuleBy(double delta, bool began)
{
    if (!_stripMode)
        return;
    if (began)
        _dragStartLeftWidth = _leftModuleWidth;
    const double width = _rootView ? _rootView->width() : 0;
    _leftModuleWidth = resizedLeftModuleWidth(width, _dragStartLeftWidth, delta);
    layoutMainInterface();
}

// Works like the left side but keeps its own starting width, so the two drags do not disturb each
// other.
void AppDelegate::resizeRightModuleBy(double delta, bool began)
{
    if (!_stripMode)
        return;
    if (began)
        _dragStartRightWidth = _rightModuleWidth;
    const double width = _rootView ? _rootView->width() : 0;
    _rightModuleWidth = resizedRightModuleWidth(width, _dragStartRightWidth, delta);
    layoutMainInterface();
}

} // namespace orvane
