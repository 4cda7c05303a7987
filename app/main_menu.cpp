#include "app/main_menu.h"

#include "app/app_translations.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace orvane {

MainMenu::MainMenu(
    QMainWindow& window, std::function<void()> toggleScreenKeyboard, std::function<void()> clear)
    : _window(window)
{
    QMenu* menu = _window.menuBar()->addMenu(menuTitle(Language::English));
    _toggleKeyboardAction
        = menu->addAction(appTr(Language::English, QStringLiteral("Toggle Screen Keyboard")));
    _toggleKeyboardAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    connect(_toggleKeyboardAction, &QAction::triggered, this, std::move(toggleScreenKeyboard));
    _clearAction = menu->addAction(appTr(Language::English, QStringLiteral("Clear MIDI Notes")));
    _clearAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
    connect(_clearAction, &QAction::triggered, this, std::move(clear));
    menu->addSeparator();
    _quitAction = menu->addAction(appTr(Language::English, QStringLiteral("Quit Orvane")));
    _quitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    _quitAction->setMenuRole(QAction::QuitRole);
    connect(_quitAction, &QAction::triggered, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    for (QAction* action : { _toggleKeyboardAction, _clearAction, _quitAction }) {
        action->setShortcutContext(Qt::ApplicationShortcut);
        _window.addAction(action);
    }
}

QString MainMenu::menuTitle(Language language)
{
    // Alt+O opens the menu; Chinese titles carry the letter after the name.
    return language == Language::Chinese ? QStringLiteral("Orvane(&O)") : QStringLiteral("&Orvane");
}

void MainMenu::retitle(Language language)
{
    const QList<QAction*> top = _window.menuBar()->actions();
    if (top.isEmpty() || !top.first()->menu())
        return;
    top.first()->menu()->setTitle(menuTitle(language));
    for (QAction* item : top.first()->menu()->actions()) {
        if (item == _toggleKeyboardAction)
            item->setText(appTr(language, QStringLiteral("Toggle Screen Keyboard")));
        else if (item == _clearAction)
            item->setText(appTr(language, QStringLiteral("Clear MIDI Notes")));
        else if (item == _quitAction)
            item->setText(appTr(language, QStringLiteral("Quit Orvane")));
    }
    _language = language;
    retitleHistoryCommands();
}

void MainMenu::addHistoryCommands(HistoryCommands commands)
{
    const auto add = [this](QMenu* menu, QKeySequence shortcut, Qt::ShortcutContext context,
                         std::function<void()> command) {
        QAction* action = menu->addAction(QString());
        action->setShortcut(shortcut);
        action->setShortcutContext(context);
        connect(action, &QAction::triggered, this, std::move(command));
        _window.addAction(action);
        return action;
    };
    QMenuBar* bar = _window.menuBar();
    _fileMenu = bar->addMenu(QString());
    _openMidiFileAction = add(_fileMenu, QKeySequence(Qt::CTRL | Qt::Key_O), Qt::ApplicationShortcut,
        std::move(commands.openMidiFile));
    // Copying belongs to the main window: in the history window Ctrl+C
    // copies the chosen rows.
    _editMenu = bar->addMenu(QString());
    _copyChordAction = add(
        _editMenu, QKeySequence(Qt::CTRL | Qt::Key_C), Qt::WindowShortcut, std::move(commands.copyChord));
    _copyChordAndNotesAction = add(_editMenu, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
        Qt::WindowShortcut, std::move(commands.copyChordAndNotes));
    _viewMenu = bar->addMenu(QString());
    _chordHistoryAction = add(_viewMenu, QKeySequence(Qt::CTRL | Qt::Key_H), Qt::ApplicationShortcut,
        std::move(commands.toggleChordHistory));
    retitleHistoryCommands();
}

void MainMenu::setChordHistoryShown(bool shown)
{
    _chordHistoryShown = shown;
    retitleHistoryCommands();
}

void MainMenu::retitleHistoryCommands()
{
    if (!_fileMenu)
        return;
    _fileMenu->setTitle(appTr(_language, QStringLiteral("File")));
    _openMidiFileAction->setText(appTr(_language, QStringLiteral("Open MIDI File…")));
    _editMenu->setTitle(appTr(_language, QStringLiteral("Edit")));
    _copyChordAction->setText(appTr(_language, QStringLiteral("Copy Chord")));
    _copyChordAndNotesAction->setText(appTr(_language, QStringLiteral("Copy Chord and Notes")));
    _viewMenu->setTitle(appTr(_language, QStringLiteral("View")));
    _chordHistoryAction->setText(appTr(_language,
        _chordHistoryShown ? QStringLiteral("Hide Chord History") : QStringLiteral("Show Chord History")));
}

} // namespace orvane
