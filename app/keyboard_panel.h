#pragma once

#include "app/app_ports.h"
#include "app/app_settings.h"
#include "display/panel_placement.h"
#include "presentation/app_state.h"
#include "presentation/chord_presentation.h"
#include "typing/typing_view.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>

#include <deque>
#include <functional>
#include <optional>

class QWidget;

namespace orvane {

// The virtual keyboard panel: a tool window above the main window with the
// typing view, created when first opened and then only hidden, so the view
// and its octave survive. Its visibility is the state's; it travels with
// the main window, and hiding it releases every typed key. Over the
// standard window it keeps the place the user gives it (stored as
// "OrvaneKeyboardPanelOffset"); over the strip it sits just above it.
class KeyboardPanel : public QObject {
    Q_OBJECT
public:
    // focusCanvas gives the focus back to the main window's canvas;
    // terminating tells whether the application is shutting down.
    // settings keeps the panel's place between runs; it may be null.
    KeyboardPanel(AppState& state, MidiControl* midi, std::function<void()> focusCanvas,
        std::function<bool()> terminating, AppSettings* settings = nullptr);
    ~KeyboardPanel() override;

    // The main window it sits above and follows, and the presentation of
    // the sounding notes it draws (kept by the canvas; may be null).
    void attach(QWidget* window, const ChordPresentation* presentation);
    // The work area the panel stays within (the main window's screen's).
    void setScreenArea(std::function<std::optional<QRect>()> area) { _screenArea = std::move(area); }

    // Ctrl+K, the keyboard button and the menu item.
    void toggleScreenKeyboard();
    // The main window moved or changed its size, by the user or by the
    // controller: the open panel keeps its offset to the window's
    // bottom-left corner, or its place above the strip.
    void followWindow();
    // After the main window got a new native window and frame: the open
    // panel is shown again at its offset to the new frame.
    void showAgainFollowing();
    // "Clear MIDI Notes": the view forgets the keys it holds, so the next
    // press of a key that was down plays again.
    void releaseTypedKeys();
    // Shutdown: every typed key released, the panel hidden.
    void releaseAndHide();

    // The typing view takes the focus back when the panel is open.
    [[nodiscard]] bool takesFocus() const;
    void focusView();

    void setLanguage(Language language);
    void redraw();

    [[nodiscard]] QWidget* panel() const { return _typingPanel; }
    [[nodiscard]] TypingView* view() const { return _typingView; }
    // The place the user gave the panel over the standard window, as
    // keyboardPanelOffset measures it; absent until the panel first opened.
    [[nodiscard]] std::optional<ScreenPoint> offset() const { return _offset; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createTypingPanel();
    void typingPanelClosed();
    void retitle();
    void placePanel();
    void rememberPlace();
    void storeOffset();

    AppState& _state;
    MidiControl* _midi;
    std::function<void()> _focusCanvas;
    std::function<bool()> _terminating;
    QPointer<QWidget> _window;
    const ChordPresentation* _presentation = nullptr;
    QPointer<QWidget> _typingPanel;
    QPointer<TypingView> _typingView;
    AppSettings* _settings = nullptr;
    std::optional<ScreenPoint> _offset;
    std::optional<ScreenPoint> _storedOffset;
    std::optional<int> _stripX;
    std::function<std::optional<QRect>()> _screenArea;
    // Where the panel was last put: a move to one of them is ours, any
    // other the user's (the window system reports ours late).
    std::deque<QPoint> _placedPositions;
};

} // namespace orvane
