#pragma once

#include "presentation/language.h"
#include "presentation/naming.h"

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QAction;
class QActionGroup;
class QMainWindow;
class QMenu;

namespace orvane {

// What the history commands do.
struct HistoryCommands {
    std::function<void()> openMidiFile;
    std::function<void()> exportChordChart;
    std::function<void()> copyChord;
    std::function<void()> copyChordAndNotes;
    std::function<void()> toggleChordHistory;
};

// What the View menu's zoom and hold commands do.
struct ViewCommands {
    std::function<void()> zoomIn;
    std::function<void()> zoomOut;
    std::function<void()> actualSize;
    std::function<void(bool)> holdLastChord;
};

// The application menu "Orvane" of the main window: "Toggle Screen
// Keyboard" (Ctrl+K), "Clear MIDI Notes" (Ctrl+Shift+K), a separator and
// "Quit Orvane" (Ctrl+Q). The shortcuts work in every window of the
// application, also while the strip hides the menu bar. After it, the
// history commands: File ▸ "Open MIDI File…" (Ctrl+O), Edit ▸ "Copy Chord"
// (Ctrl+C) and "Copy Chord and Notes" (Ctrl+Shift+C), which work in the
// main window, and View ▸ "Show Chord History" (Ctrl+H).
class MainMenu : public QObject {
    Q_OBJECT
public:
    // Built with English titles; retitle() gives them the interface language.
    MainMenu(QMainWindow& window, std::function<void()> toggleScreenKeyboard, std::function<void()> clear);

    // Adds the File, Edit and View menus after the application menu.
    void addHistoryCommands(HistoryCommands commands);
    // Adds to the View menu (made when missing) "Zoom In" (Ctrl++ and
    // Ctrl+=), "Zoom Out" (Ctrl+-), "Actual Size" (Ctrl+0) and, checkable,
    // "Hold Last Chord"; the shortcuts work while the strip hides the menu bar.
    void addViewCommands(ViewCommands commands);
    // Zoom In and Zoom Out are disabled at the ends of the steps; Hold Last
    // Chord is checked when on.
    void showView(int zoomPercent, bool holdLastChord);
    [[nodiscard]] QAction* zoomInAction() const { return _zoomInAction; }
    [[nodiscard]] QAction* zoomOutAction() const { return _zoomOutAction; }
    [[nodiscard]] QAction* actualSizeAction() const { return _actualSizeAction; }
    [[nodiscard]] QAction* holdLastChordAction() const { return _holdLastChordAction; }
    // "Show Chord History" or "Hide Chord History" from now on.
    void setChordHistoryShown(bool shown);

    // Adds to the View menu (made when missing) a submenu per naming
    // preference: "Note Names", "Middle C", "Chord Symbols", "Degree
    // Numerals", "Interval Names" and "Melody Split" (Off or a split at C of
    // three octaves, named in the current numbering, and a stored split
    // note that is none of them) and "Chord Names" (Standard or Theory). Each holds exclusive,
    // checked choices; choosing one calls choose with the preferences it
    // makes.
    void addNamingMenus(std::function<void(const NamingPreferences&)> choose);
    // Checks the choices of these preferences.
    void showNaming(const NamingPreferences& naming);
    // The submenu of a preference by its English title ("Middle C"); null
    // before addNamingMenus.
    [[nodiscard]] QMenu* namingMenu(const QString& englishTitle) const;

    // The items' titles in the language; items are known by what they do,
    // never by their title.
    void retitle(Language language);
    // The menu's title with its Alt mnemonic: "&Orvane", "Orvane(&O)".
    [[nodiscard]] static QString menuTitle(Language language);

    [[nodiscard]] QAction* toggleKeyboardAction() const { return _toggleKeyboardAction; }
    [[nodiscard]] QAction* clearAction() const { return _clearAction; }
    [[nodiscard]] QAction* quitAction() const { return _quitAction; }
    [[nodiscard]] QAction* openMidiFileAction() const { return _openMidiFileAction; }
    [[nodiscard]] QAction* exportChordChartAction() const { return _exportChordChartAction; }
    [[nodiscard]] QAction* copyChordAction() const { return _copyChordAction; }
    [[nodiscard]] QAction* copyChordAndNotesAction() const { return _copyChordAndNotesAction; }
    [[nodiscard]] QAction* chordHistoryAction() const { return _chordHistoryAction; }

private:
    void retitleHistoryCommands();
    void retitleViewCommands();
    void retitleNamingMenus();
    QMenu* addNamingMenu(
        const QString& englishTitle, const QStringList& englishChoices, std::function<void(int)> chosen);

    // One naming submenu: its English title and choices, in the order of the actions.
    struct NamingMenu {
        QString title;
        QMenu* menu = nullptr;
        QStringList choices;
        QActionGroup* group = nullptr;
    };

    QMainWindow& _window;
    QAction* _toggleKeyboardAction = nullptr;
    QAction* _clearAction = nullptr;
    QAction* _quitAction = nullptr;
    QMenu* _fileMenu = nullptr;
    QMenu* _editMenu = nullptr;
    QMenu* _viewMenu = nullptr;
    QAction* _openMidiFileAction = nullptr;
    QAction* _exportChordChartAction = nullptr;
    QAction* _copyChordAction = nullptr;
    QAction* _copyChordAndNotesAction = nullptr;
    QAction* _chordHistoryAction = nullptr;
    QAction* _zoomInAction = nullptr;
    QAction* _zoomOutAction = nullptr;
    QAction* _actualSizeAction = nullptr;
    QAction* _holdLastChordAction = nullptr;
    Language _language = Language::English;
    bool _chordHistoryShown = false;
    std::vector<NamingMenu> _namingMenus;
    NamingPreferences _naming;
    std::function<void(const NamingPreferences&)> _chooseNaming;
};

} // namespace orvane
