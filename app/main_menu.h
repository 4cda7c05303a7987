#pragma once

#include "presentation/language.h"

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QMainWindow;

namespace orvane {

// The application menu "Orvane" of the main window: "Toggle Screen
// Keyboard" (Ctrl+K), "Clear MIDI Notes" (Ctrl+Shift+K), a separator and
// "Quit Orvane" (Ctrl+Q). The shortcuts work in every window of the
// application, also while the strip hides the menu bar.
class MainMenu : public QObject {
    Q_OBJECT
public:
    // Built with English titles; retitle() gives them the interface language.
    MainMenu(QMainWindow& window, std::function<void()> toggleScreenKeyboard, std::function<void()> clear);

    // The items' titles in the language; items are known by what they do,
    // never by their title.
    void retitle(Language language);
    // The menu's title with its Alt mnemonic: "&Orvane", "Orvane(&O)".
    [[nodiscard]] static QString menuTitle(Language language);

    [[nodiscard]] QAction* toggleKeyboardAction() const { return _toggleKeyboardAction; }
    [[nodiscard]] QAction* clearAction() const { return _clearAction; }
    [[nodiscard]] QAction* quitAction() const { return _quitAction; }

private:
    QMainWindow& _window;
    QAction* _toggleKeyboardAction = nullptr;
    QAction* _clearAction = nullptr;
    QAction* _quitAction = nullptr;
};

} // namespace orvane
