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
}

} // namespace orvane
