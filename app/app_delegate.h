#pragma once

#include "app/app_ports.h"
#include "app/app_settings.h"
#include "app/app_state_settings.h"
#include "app/canvas_port.h"
#include "app/history_controller.h"
#include "app/main_window.h"
#include "app/settings_banner.h"
#include "app/update_controller.h"
#include "presentation/app_state.h"
#include "update/update_client.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QMenu;

namespace orvane {

class HeaderBar;
class KeyDetection;
class KeyboardPanel;
class MainMenu;
class RootView;
class WindowModes;

// What the controller is built from. Only main() and the tests choose.
struct AppEnvironment {
    std::function<std::unique_ptr<UpdateClient>()> makeUpdateClient;
    std::function<std::unique_ptr<MidiControl>(AppSettings&)> makeMidi;
    std::unique_ptr<AppSettings> settings; // the user's settings when absent
    std::unique_ptr<DialogRunner> dialogs; // real modal dialogs when absent
    int silentCheckDelayMs = 2500;
    std::unique_ptr<FileDialogs> fileDialogs; // real file choosers when absent
    HistoryClock historyClock; // a monotonic clock when empty
    double playbackSpeed = 1.0; // 1 plays a MIDI file in real time
};

// The application's controller: starts and stops the application and wires
// the pieces around one AppState: the header bar, the main menu, the window
// modes, the keyboard panel and the update controller, the MIDI manager and
// the canvas. It owns them all for the whole run.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    explicit AppDelegate(AppEnvironment environment);
    ~AppDelegate() override;

    void applicationDidFinishLaunching();
    void applicationWillTerminate();

    // Redraws the canvas and, when it exists, the keyboard panel; the MIDI
    // manager calls it after every change.
    void updateUI();
    [[nodiscard]] QString tr(const QString& text) const;

    // Actions that span the pieces.
    void clear();
    void toggleLanguage();
    void applyLanguage();
    void layoutMainInterface();
    // Opens the MIDI file into the chord history; a broken one shows why.
    bool openMidiFile(const QString& path);
    // The same for a path as the system's bytes (from the command line).
    bool openEncodedMidiFile(const QByteArray& path);
    // View ▸ Zoom: the canvas's size in percent, one of the zoom steps
    // (stored as "OrvaneZoom"); View ▸ Hold Last Chord ("OrvaneHoldChord").
    void setZoomPercent(int percent);
    void zoomBy(int direction);
    [[nodiscard]] int zoomPercent() const { return _zoomPercent; }
    void setHoldChord(bool hold);
    [[nodiscard]] bool holdChord() const { return _holdChord; }
    // After every action: the focus goes back to the typing view when the
    // panel is open, else to the canvas.
    void restoreInputFocus();

    [[nodiscard]] AppState& state() { return _state; }
    [[nodiscard]] HeaderBar& header() const { return *_header; }
    [[nodiscard]] MainMenu& mainMenu() const { return *_mainMenu; }
    [[nodiscard]] WindowModes& windowModes() const { return *_modes; }
    [[nodiscard]] KeyboardPanel& keyboardPanel() const { return *_panel; }
    [[nodiscard]] UpdateController& updates() const { return *_updates; }
    [[nodiscard]] HistoryController& history() const { return *_history; }
    [[nodiscard]] KeyDetection& keyDetection() const { return *_keyDetection; }
    [[nodiscard]] MainWindow* window() const { return _window; }
    [[nodiscard]] CanvasPort* canvas() const { return _canvas.get(); }
    [[nodiscard]] MidiControl* midi() const { return _midi.get(); }
    [[nodiscard]] bool terminating() const { return _terminating; }
    // The band saying the settings file was set aside; null when it was not.
    [[nodiscard]] SettingsBanner* settingsBanner() const { return _settingsBanner; }
    int shutdownCount = 0;

private:
    // The steps of applicationDidFinishLaunching, in order.
    void buildControllers();
    RootView* buildWindow();
    void buildCanvas(RootView* root);
    void connectSources(RootView* root);
    void showFirstFrame();
    // A call of the action that does nothing once this is gone.
    std::function<void()> weakly(void (AppDelegate::*action)());
    void focusCanvas();
    void observeState();
    void fillContextMenu(QMenu& menu);
    void placeSettingsBanner();
    void buildMainMenu();
    void showWindow();
    void connectMidi();
    void applyViewChoices();

    AppEnvironment _environment;
    std::unique_ptr<AppSettings> _settings;
    std::unique_ptr<DialogRunner> _dialogs;
    std::unique_ptr<FileDialogs> _fileDialogs;
    AppState _state;
    AppStateSettings _storedState;

    std::unique_ptr<MidiControl> _midi;
    std::unique_ptr<UpdateController> _updates;
    std::unique_ptr<HeaderBar> _header;
    std::unique_ptr<KeyboardPanel> _panel;
    std::unique_ptr<WindowModes> _modes;
    std::unique_ptr<MainMenu> _mainMenu;
    std::unique_ptr<HistoryController> _history;
    std::unique_ptr<KeyDetection> _keyDetection;
    QPointer<MainWindow> _window;
    std::unique_ptr<CanvasPort> _canvas;
    QPointer<SettingsBanner> _settingsBanner;
    bool _terminating = false;
    bool _launched = false;
    int _zoomPercent = 100;
    bool _holdChord = false;
};

} // namespace orvane
