#pragma once

#include "app/app_ports.h"
#include "display/frame_coordinates.h"
#include "display/strip_geometry.h"
#include "presentation/app_state.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QComboBox;
class QIcon;
class QLabel;
class QToolButton;
class QWidget;

namespace orvane {

// What the header's buttons ask for; each is the controller's action.
struct HeaderActions {
    std::function<void()> toggleLanguage;
    std::function<void()> checkForUpdates;
    std::function<void()> toggleScreenKeyboard;
    std::function<void()> toggleInterfaceMode;
    std::function<void()> togglePinned;
    std::function<void()> restoreInputFocus;
};

// The header of the main window: the logo and labels, the input and key
// menus and the buttons, their texts in the current language and their
// places in both interfaces. The chosen key goes into the state; the chosen
// input into the MIDI manager.
class HeaderBar : public QObject {
    Q_OBJECT
public:
    HeaderBar(AppState& state, MidiControl* midi, HeaderActions actions);

    // The style of the header's controls, for the root view.
    [[nodiscard]] static QString styleSheet();
    // The faded white of the credit and version labels over the header.
    [[nodiscard]] static QColor creditTextColour();
    [[nodiscard]] static QColor versionTextColour();

    // The logo (also the window icon), the labels and the controls, in root.
    void build(QWidget* root, const QString& version);

    // Places everything in a root view of width × height (bottom-left
    // origin); the frame left for the canvas.
    [[nodiscard]] BottomLeftFrame layoutStandard(double width, double height);
    // The strip's left module.
    void layoutStrip(const StripModules& modules);

    // The input menu from the MIDI manager's devices.
    void rebuildMenu();
    void deviceChanged(int menuIndex);
    // The key menu with the state's key selected.
    void rebuildKeyMenu();
    void keyChanged(int menuIndex);
    // The state's key choice shown without rebuilding the menu: while
    // detecting, the Detect Key item reads the key found so far.
    void showKeyChoice();
    // The last layout made room for a detected key's longer title.
    [[nodiscard]] bool laidOutForDetection() const { return _laidOutForDetection; }

    // Texts and images of the buttons for the state as it is now.
    void applyLanguageButton();
    void updateKeyboardButtonChrome();
    void updateWindowButtonChrome();
    // On a compositor that places windows itself and decides which stays on
    // top (native Wayland), Pin is disabled and says so.
    void setCompositorPlacesWindows(bool places) { _compositorPlacesWindows = places; }
    [[nodiscard]] bool compositorPlacesWindows() const { return _compositorPlacesWindows; }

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
    // The controls in the order Tab visits them: left to right, as they stand.
    [[nodiscard]] std::vector<QWidget*> tabOrder() const;

private:
    [[nodiscard]] QString tr(const QString& text) const;
    void showLogo(double width, double height);
    // "Detect Key", or while it is chosen "Key: E♭ major (detected)" or
    // "Key: Detecting…".
    [[nodiscard]] QString detectTitle() const;
    [[nodiscard]] int detectIndex() const;

    AppState& _state;
    bool _compositorPlacesWindows = false;
    MidiControl* _midi;
    HeaderActions _actions;
    QWidget* _root = nullptr;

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
    bool _laidOutForDetection = false;
};

} // namespace orvane
