#pragma once

#include "app/app_ports.h"
#include "app/app_settings.h"
#include "app/canvas_port.h"
#include "typing/typing_view.h"
#include "update/update_client.h"

#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QAction;
class QComboBox;
class QLabel;
class QMenuBar;
class QMessageBox;
class QToolButton;

namespace orvane {

class ResizeHandleView;

// How modal dialogs run and how the download page opens; tests answer
// dialogs without a person and record what would have opened.
class DialogRunner {
public:
    virtual ~DialogRunner() = default;
    // Runs the box modally; the button chosen, or null when it was closed
    // without one.
    virtual QAbstractButton* run(QMessageBox& box);
    // Opens the address in the desktop's browser; false when that failed.
    virtual bool openURL(const QUrl& url);
};

// What the controller is built from. Only main() and the tests choose.
struct AppEnvironment {
    std::function<std::unique_ptr<UpdateClient>()> makeUpdateClient;
    std::function<std::unique_ptr<MidiControl>(AppSettings&)> makeMidi;
    std::unique_ptr<AppSettings> settings; // the user's settings when absent
    std::unique_ptr<DialogRunner> dialogs; // real modal dialogs when absent
    int silentCheckDelayMs = 2500;
};

// The main window: a menu bar above the content, closing it quits.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    using QMainWindow::QMainWindow;
signals:
    void closed();
    void moved();
    void resized();
    void screenChanged();

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

// The application's controller: builds and owns the windows, the header
// controls, the MIDI manager and the update client, and keeps them in step.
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

    // Actions of the main menu and the header.
    void toggleScreenKeyboard();
    void clear();
    void deviceChanged(int menuIndex);
    void keyChanged(int menuIndex);
    void toggleLanguage();
    void toggleInterfaceMode();
    void togglePinned();
    void checkForUpdates();

    // Window modes.
    void setStripMode(bool strip);
    void fitStripToCurrentScreen();
    void resizeLeftModuleBy(double delta, bool began);
    void resizeRightModuleBy(double delta, bool began);
    void layoutMainInterface();

    // Menus, language, focus.
    void rebuildMenu();
    void rebuildKeyMenu();
    void resetKeySelection();
    void restoreInputFocus();
    void applyLanguage();
    void updateMainMenuLanguage();

    // Updates.
    void performSilentUpdateCheck();
    void applyUpdateResult(const OVUpdateInfo& info);
    void applyUpdateButtonChrome();
    void setUpdateChecking(bool checking);
    void showAvailableUpdate(const OVUpdateInfo& info);
    void showUpdateError(const QString& message);

    void updateKeyboardButtonChrome();
    void updateWindowButtonChrome();

    // For tests and the harnesses.
    [[nodiscard]] MainWindow* window() const { return _window; }
    [[nodiscard]] QWidget* rootView() const { return _rootView; }
    [[nodiscard]] QWidget* canvasWidget() const { return _canvas ? _canvas->widget() : nullptr; }
    [[nodiscard]] CanvasPort* canvas() const { return _canvas.get(); }
    [[nodiscard]] MidiControl* midi() const { return _midi.get(); }
    [[nodiscard]] QWidget* typingPanel() const { return _typingPanel; }
    [[nodiscard]] TypingView* typingView() const { return _typingView; }
    [[nodiscard]] QComboBox* inputMenu() const { return _popup; }
    [[nodiscard]] QComboBox* keyMenu() const { return _keyPopup; }
    [[nodiscard]] QToolButton* keyboardButton() const { return _keyboardButton; }
    [[nodiscard]] QToolButton* languageButton() const { return _languageButton; }
    [[nodiscard]] QToolButton* updateButton() const { return _updateButton; }
    [[nodiscard]] QToolButton* layoutButton() const { return _layoutButton; }
    [[nodiscard]] QToolButton* pinButton() const { return _pinButton; }
    [[nodiscard]] QLabel* logoView() const { return _logoView; }
    [[nodiscard]] QLabel* brandLabel() const { return _brandLabel; }
    [[nodiscard]] QLabel* creditLabel() const { return _creditLabel; }
    [[nodiscard]] QLabel* versionLabel() const { return _versionLabel; }
    [[nodiscard]] ResizeHandleView* leftResizeHandle() const { return _leftResizeHandle; }
    [[nodiscard]] ResizeHandleView* rightResizeHandle() const { return _rightResizeHandle; }
    [[nodiscard]] QMenuBar* menuBar() const;
    [[nodiscard]] QAction* toggleKeyboardAction() const { return _toggleKeyboardAction; }
    [[nodiscard]] QAction* clearAction() const { return _clearAction; }
    [[nodiscard]] QAction* quitAction() const { return _quitAction; }
    [[nodiscard]] AppSettings& settings() const { return *_settings; }
    [[nodiscard]] QString language() const { return _language; }
    [[nodiscard]] bool stripMode() const { return _stripMode; }
    [[nodiscard]] bool pinned() const { return _pinned; }
    [[nodiscard]] bool checkingForUpdate() const { return _checkingForUpdate; }
    [[nodiscard]] bool updateAvailable() const { return _updateAvailable; }
    [[nodiscard]] bool updateTinted() const { return _updateTinted; }
    [[nodiscard]] double leftModuleWidth() const { return _leftModuleWidth; }
    [[nodiscard]] double rightModuleWidth() const { return _rightModuleWidth; }
    [[nodiscard]] const std::optional<OVUpdateInfo>& pendingUpdate() const { return _pendingUpdate; }
    [[nodiscard]] bool terminating() const { return _terminating; }
    int shutdownCount = 0;

    // Places the strip on this available screen area instead of the
    // window's screen, for tests of wide screens (top-left coordinates).
    void setScreenAreaOverride(std::optional<QRect> area) { _screenAreaOverride = area; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMainMenu();
    void createTypingPanel();
    void typingPanelClosed();
    [[nodiscard]] std::optional<QRect> availableScreenArea() const;
    void place(QWidget* widget, double x, double y, double width, double height) const;
    void applyPinnedFlags();
    void watchScreenChanges();
    void windowDidChangeScreen();
    void setToolbarIcon(QToolButton* button, const QIcon& icon, const QString& fallbackTitle);

    AppEnvironment _environment;
    std::unique_ptr<AppSettings> _settings;
    std::unique_ptr<DialogRunner> _dialogs;

    QPointer<MainWindow> _window;
    QPointer<QWidget> _typingPanel;
    QPointer<QWidget> _rootView;
    std::unique_ptr<MidiControl> _midi;
    std::unique_ptr<CanvasPort> _canvas;
    QPointer<TypingView> _typingView;
    QComboBox* _popup = nullptr;
    QComboBox* _keyPopup = nullptr;
    QToolButton* _keyboardButton = nullptr;
    QToolButton* _languageButton = nullptr;
    QToolButton* _updateButton = nullptr;
    QToolButton* _layoutButton = nullptr;
    QToolButton* _pinButton = nullptr;
    QLabel* _logoView = nullptr;
    QLabel* _brandLabel = nullptr;
    QLabel* _creditLabel = nullptr;
    QLabel* _versionLabel = nullptr;
    ResizeHandleView* _leftResizeHandle = nullptr;
    ResizeHandleView* _rightResizeHandle = nullptr;
    std::unique_ptr<UpdateClient> _updateManager;
    QString _language = QStringLiteral("en");
    bool _terminating = false;
    bool _stripMode = false;
    bool _pinned = false;
    bool _checkingForUpdate = false;
    bool _updateAvailable = false;
    bool _updateTinted = false;
    std::optional<OVUpdateInfo> _pendingUpdate;
    std::optional<QString> _lastSeenUpdateVersion;
    QRect _standardFrame;
    double _leftModuleWidth = 360;
    double _rightModuleWidth = 760;
    double _dragStartLeftWidth = 360;
    double _dragStartRightWidth = 760;
    Qt::WindowFlags _standardWindowFlags;

    QAction* _toggleKeyboardAction = nullptr;
    QAction* _clearAction = nullptr;
    QAction* _quitAction = nullptr;
    QPoint _panelOffsetFromWindow;
    std::optional<QRect> _screenAreaOverride;
    std::optional<QPoint> _stripDragOffset; // pointer to window origin while the strip is dragged
    bool _launched = false;
};

} // namespace orvane
