#include "app/main_menu.h"

#include "app/app_translations.h"
#include "display/zoom_steps.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>

#include <array>
#include <optional>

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
    retitleViewCommands();
    retitleNamingMenus();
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
    _exportChordChartAction = add(_fileMenu, QKeySequence(Qt::CTRL | Qt::Key_E), Qt::ApplicationShortcut,
        std::move(commands.exportChordChart));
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

void MainMenu::addViewCommands(ViewCommands commands)
{
    if (!_viewMenu)
        _viewMenu = _window.menuBar()->addMenu(appTr(_language, QStringLiteral("View")));
    else
        _viewMenu->addSeparator();
    const auto add = [this](QList<QKeySequence> shortcuts, std::function<void()> command) {
        QAction* action = _viewMenu->addAction(QString());
        action->setShortcuts(shortcuts);
        action->setShortcutContext(Qt::ApplicationShortcut);
        connect(action, &QAction::triggered, this, std::move(command));
        _window.addAction(action);
        return action;
    };
    _zoomInAction = add({ QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal) },
        std::move(commands.zoomIn));
    _zoomOutAction = add({ QKeySequence(Qt::CTRL | Qt::Key_Minus) }, std::move(commands.zoomOut));
    _actualSizeAction = add({ QKeySequence(Qt::CTRL | Qt::Key_0) }, std::move(commands.actualSize));
    _viewMenu->addSeparator();
    _holdLastChordAction = _viewMenu->addAction(QString());
    _holdLastChordAction->setCheckable(true);
    connect(_holdLastChordAction, &QAction::toggled, this,
        [hold = std::move(commands.holdLastChord)](bool on) { hold(on); });
    retitleViewCommands();
}

void MainMenu::showView(int zoomPercent, bool holdLastChord)
{
    if (!_zoomInAction)
        return;
    _zoomInAction->setEnabled(zoomPercent < kZoomSteps.back());
    _zoomOutAction->setEnabled(zoomPercent > kZoomSteps.front());
    const QSignalBlocker quiet(_holdLastChordAction);
    _holdLastChordAction->setChecked(holdLastChord);
}

void MainMenu::retitleViewCommands()
{
    if (!_zoomInAction)
        return;
    _zoomInAction->setText(appTr(_language, QStringLiteral("Zoom In")));
    _zoomOutAction->setText(appTr(_language, QStringLiteral("Zoom Out")));
    _actualSizeAction->setText(appTr(_language, QStringLiteral("Actual Size")));
    _holdLastChordAction->setText(appTr(_language, QStringLiteral("Hold Last Chord")));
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
    _exportChordChartAction->setText(appTr(_language, QStringLiteral("Export Chord Chart…")));
    _editMenu->setTitle(appTr(_language, QStringLiteral("Edit")));
    _copyChordAction->setText(appTr(_language, QStringLiteral("Copy Chord")));
    _copyChordAndNotesAction->setText(appTr(_language, QStringLiteral("Copy Chord and Notes")));
    _viewMenu->setTitle(appTr(_language, QStringLiteral("View")));
    _chordHistoryAction->setText(appTr(_language,
        _chordHistoryShown ? QStringLiteral("Hide Chord History") : QStringLiteral("Show Chord History")));
}

} // namespace orvane

namespace orvane {

namespace {

    // The split notes the menu offers after "Off": the Cs below, at and above middle C.
    constexpr std::array<int, 3> splitChoices { 48, 60, 72 };

} // namespace

QMenu* MainMenu::addNamingMenu(
    const QString& englishTitle, const QStringList& englishChoices, std::function<void(int)> chosen)
{
    QMenu* menu = _viewMenu->addMenu(englishTitle);
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    for (int i = 0; i < englishChoices.size(); ++i) {
        QAction* action = menu->addAction(englishChoices[i]);
        action->setCheckable(true);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [chosen, i] { chosen(i); });
    }
    _namingMenus.push_back({ englishTitle, menu, englishChoices, group });
    return menu;
}

void MainMenu::addNamingMenus(std::function<void(const NamingPreferences&)> choose)
{
    _chooseNaming = std::move(choose);
    if (!_viewMenu) {
        _viewMenu = _window.menuBar()->addMenu(appTr(_language, QStringLiteral("View")));
    } else {
        _viewMenu->addSeparator();
    }
    const auto change = [this](auto edit) {
        return [this, edit](int choice) {
            NamingPreferences naming = _naming;
            edit(naming, choice);
            if (_chooseNaming)
                _chooseNaming(naming);
            // A choice that changed nothing keeps the checks where they were.
            showNaming(_naming);
        };
    };
    addNamingMenu(QStringLiteral("Note Names"),
        { QStringLiteral("English"), QStringLiteral("German"), QStringLiteral("Solfège") },
        change([](NamingPreferences& n, int i) { n.noteNames = static_cast<NoteNames>(i); }));
    addNamingMenu(QStringLiteral("Middle C"),
        { QStringLiteral("C3"), QStringLiteral("C4"), QStringLiteral("C5") },
        change([](NamingPreferences& n, int i) { n.middleC = static_cast<MiddleC>(i); }));
    addNamingMenu(QStringLiteral("Chord Symbols"),
        { QStringLiteral("Standard"), QStringLiteral("Short"), QStringLiteral("Jazz") },
        change([](NamingPreferences& n, int i) { n.symbolStyle = static_cast<SymbolStyle>(i); }));
    addNamingMenu(QStringLiteral("Degree Numerals"), { QStringLiteral("Off"), QStringLiteral("On") },
        change([](NamingPreferences& n, int i) { n.showNumerals = i == 1; }));
    addNamingMenu(QStringLiteral("Interval Names"), { QStringLiteral("Off"), QStringLiteral("On") },
        change([](NamingPreferences& n, int i) { n.intervalNames = i == 1; }));
    // Off, the offered splits, then the stored split when it is none of
    // them, shown only then.
    QStringList splits { QStringLiteral("Off") };
    for (std::size_t i = 0; i <= splitChoices.size(); ++i)
        splits << QString();
    addNamingMenu(QStringLiteral("Melody Split"), splits, change([](NamingPreferences& n, int i) {
        if (i == 0)
            n.splitNote.reset();
        else if (static_cast<std::size_t>(i) <= splitChoices.size())
            n.splitNote = splitChoices[static_cast<std::size_t>(i - 1)];
    }));
    addNamingMenu(QStringLiteral("Chord Names"), { QStringLiteral("Standard"), QStringLiteral("Theory") },
        change([](NamingPreferences& n, int i) { n.harmony = static_cast<Harmony>(i); }));
    showNaming(_naming);
}

QMenu* MainMenu::namingMenu(const QString& englishTitle) const
{
    for (const NamingMenu& entry : _namingMenus) {
        if (entry.title == englishTitle)
            return entry.menu;
    }
    return nullptr;
}

void MainMenu::showNaming(const NamingPreferences& naming)
{
    _naming = naming;
    if (_namingMenus.size() < 7)
        return;
    int split = naming.splitNote ? static_cast<int>(splitChoices.size()) + 1 : 0;
    for (std::size_t i = 0; i < splitChoices.size(); ++i) {
        if (naming.splitNote == splitChoices[i])
            split = static_cast<int>(i) + 1;
    }
    _namingMenus[5].group->actions().back()->setVisible(split == static_cast<int>(splitChoices.size()) + 1);
    const std::array<int, 7> chosen { static_cast<int>(naming.noteNames), static_cast<int>(naming.middleC),
        static_cast<int>(naming.symbolStyle), naming.showNumerals ? 1 : 0, naming.intervalNames ? 1 : 0,
        split, static_cast<int>(naming.harmony) };
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        const QList<QAction*> actions = _namingMenus[i].group->actions();
        for (int choice = 0; choice < actions.size(); ++choice)
            actions[choice]->setChecked(choice == chosen[i]);
    }
    retitleNamingMenus();
}

void MainMenu::retitleNamingMenus()
{
    for (NamingMenu& entry : _namingMenus) {
        entry.menu->setTitle(appTr(_language, entry.title));
        const QList<QAction*> actions = entry.group->actions();
        for (int i = 0; i < actions.size() && i < entry.choices.size(); ++i) {
            if (entry.title == QStringLiteral("Melody Split") && i > 0) {
                const int note = static_cast<std::size_t>(i) <= splitChoices.size()
                    ? splitChoices[static_cast<std::size_t>(i - 1)]
                    : _naming.splitNote.value_or(0);
                actions[i]->setText(appTr(_language, QStringLiteral("Split at")) + QLatin1Char(' ')
                    + QString::fromStdString(NoteNameWithOctave(note, _naming)));
            } else {
                actions[i]->setText(appTr(_language, entry.choices[i]));
            }
        }
    }
}

} // namespace orvane
