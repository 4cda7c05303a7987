#include "app/history_window.h"
#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

#include "app/app_translations.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace orvane {

namespace {

    QString notesText(const ChordHistoryChord& chord)
    {
        QStringList notes;
        for (const std::string& note : chord.spelledNotes)
            notes << QString::fromStdString(note);
        return notes.join(QLatin1Char(' '));
    }

} // namespace

// The list's rows as a table whose texts are made when a row is drawn, so a
// file of a million chords costs no more than the few on the screen.
class HistoryWindow::Rows final : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void reset(std::size_t count, RowSource row)
    {
        beginResetModel();
        _count = std::min<std::size_t>(count, std::numeric_limits<int>::max());
        _row = std::move(row);
        _cachedRow.reset();
        endResetModel();
    }

    void setHeaders(const QStringList& headers)
    {
        _headers = headers;
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    }

    [[nodiscard]] QStringList texts(std::size_t row) const
    {
        if (row >= _count || !_row)
            return {};
        // The columns of one row are asked for one after another.
        if (!_cachedRow || *_cachedRow != row) {
            const HistoryRow made = _row(row);
            _cachedTexts = { QString::fromStdString(made.position), QString::fromStdString(made.chord.symbol),
                notesText(made.chord) };
            _cachedRow = row;
        }
        return _cachedTexts;
    }

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(_count);
    }
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : 3;
    }
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return texts(static_cast<std::size_t>(index.row())).value(index.column());
    }
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        return _headers.value(section);
    }

private:
    std::size_t _count = 0;
    RowSource _row;
    QStringList _headers;
    mutable std::optional<std::size_t> _cachedRow;
    mutable QStringList _cachedTexts;
};

HistoryWindow::HistoryWindow(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("chordHistory"));
    resize(420, 480);
    _rows = new Rows(this);
    _list = new QTreeView(this);
    _list->setObjectName(QStringLiteral("chordHistoryList"));
    _list->setModel(_rows);
    _list->setRootIsDecorated(false);
    _list->setUniformRowHeights(true);
    _list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    _list->setSelectionBehavior(QAbstractItemView::SelectRows);
    _list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _list->header()->setStretchLastSection(true);
    _list->installEventFilter(this);
    _clearButton = new QPushButton(this);
    _saveButton = new QPushButton(this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(_clearButton);
    buttons->addStretch(1);
    buttons->addWidget(_saveButton);
    _fileChoices = new QWidget(this);
    _rhythmBox = new QComboBox(_fileChoices);
    _rhythmBox->setObjectName(QStringLiteral("chordHistoryRhythm"));
    for (int i = 0; i < 4; ++i)
        _rhythmBox->addItem(QString());
    _pedalBox = new QCheckBox(_fileChoices);
    _pedalBox->setObjectName(QStringLiteral("chordHistoryIgnorePedal"));
    _fileKeyBox = new QCheckBox(_fileChoices);
    _fileKeyBox->setObjectName(QStringLiteral("chordHistoryKeyFromFile"));
    _tracksButton = new QToolButton(_fileChoices);
    _tracksButton->setObjectName(QStringLiteral("chordHistoryTracks"));
    _tracksButton->setPopupMode(QToolButton::InstantPopup);
    _tracksMenu = new QMenu(_tracksButton);
    _tracksButton->setMenu(_tracksMenu);
    auto* choices = new QHBoxLayout(_fileChoices);
    choices->setContentsMargins(0, 0, 0, 0);
    choices->addWidget(_rhythmBox);
    choices->addWidget(_pedalBox);
    choices->addWidget(_fileKeyBox);
    choices->addWidget(_tracksButton);
    choices->addStretch(1);
    _fileChoices->hide();
    connect(_rhythmBox, &QComboBox::currentIndexChanged, this, &HistoryWindow::fileChoicesChanged);
    connect(_pedalBox, &QCheckBox::toggled, this, &HistoryWindow::fileChoicesChanged);
    connect(_fileKeyBox, &QCheckBox::toggled, this, &HistoryWindow::fileChoicesChanged);
    connect(_tracksMenu, &QMenu::triggered, this, &HistoryWindow::fileChoicesChanged);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(_fileChoices);
    layout->addWidget(_list, 1);
    layout->addLayout(buttons);
    connect(_clearButton, &QPushButton::clicked, this, &HistoryWindow::clearRequested);
    connect(_saveButton, &QPushButton::clicked, this, &HistoryWindow::saveRequested);
    connect(_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex& current) {
            if (_announcing && current.isValid())
                emit rowChosen(current.row());
        });
    applyTitles();
}

void HistoryWindow::setRows(
    std::size_t count, RowSource row, uint64_t revision, bool positions, const QString& fileName)
{
    const bool titlesChanged = positions != _positions || fileName != _fileName;
    _positions = positions;
    _fileName = fileName;
    if (titlesChanged)
        applyTitles();
    if (_revision == revision)
        return;
    _revision = revision;
    _announcing = false;
    _rows->reset(count, std::move(row));
    _announcing = true;
}

std::size_t HistoryWindow::rowCount() const { return static_cast<std::size_t>(_rows->rowCount()); }

QStringList HistoryWindow::rowTexts(std::size_t row) const { return _rows->texts(row); }

std::vector<std::size_t> HistoryWindow::selectedRows() const
{
    std::vector<std::size_t> rows;
    // By ranges, not row by row: a whole long file may be selected.
    for (const QItemSelectionRange& range : _list->selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(static_cast<std::size_t>(row));
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // Nothing selected: the row the keyboard is on.
    if (rows.empty() && _list->currentIndex().isValid())
        rows.push_back(static_cast<std::size_t>(_list->currentIndex().row()));
    return rows;
}

void HistoryWindow::showRow(std::size_t row)
{
    if (row >= rowCount())
        return;
    const QModelIndex index = _rows->index(static_cast<int>(row), 0);
    _announcing = false;
    _list->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    _list->scrollTo(index);
    _announcing = true;
}

void HistoryWindow::showFileChoices(bool shown, const std::vector<std::string>& trackNames, bool fileHasKeys)
{
    const QSignalBlocker rhythm(_rhythmBox);
    const QSignalBlocker pedal(_pedalBox);
    const QSignalBlocker fileKey(_fileKeyBox);
    _rhythmBox->setCurrentIndex(0);
    _pedalBox->setChecked(false);
    _fileKeyBox->setChecked(false);
    _fileKeyBox->setEnabled(fileHasKeys);
    _tracksMenu->clear();
    for (std::size_t track = 0; track < trackNames.size(); ++track) {
        const QString name = QString::fromStdString(trackNames[track]);
        QAction* action = _tracksMenu->addAction(
            QString::number(track + 1) + (name.isEmpty() ? QString() : QStringLiteral("  ") + name));
        action->setCheckable(true);
        action->setChecked(true);
    }
    _tracksButton->setEnabled(!trackNames.empty());
    _fileChoices->setVisible(shown);
}

HistoryWindow::Rhythm HistoryWindow::rhythm() const
{
    return static_cast<Rhythm>(std::max(0, _rhythmBox->currentIndex()));
}

void HistoryWindow::setRhythm(Rhythm rhythm)
{
    const QSignalBlocker blocker(_rhythmBox);
    _rhythmBox->setCurrentIndex(static_cast<int>(rhythm));
}

bool HistoryWindow::ignoresPedal() const { return _pedalBox->isChecked(); }

bool HistoryWindow::keyFromFile() const { return _fileKeyBox->isEnabled() && _fileKeyBox->isChecked(); }

std::vector<bool> HistoryWindow::chosenTracks() const
{
    std::vector<bool> tracks;
    for (const QAction* action : _tracksMenu->actions())
        tracks.push_back(action->isChecked());
    return tracks;
}

void HistoryWindow::retitle(Language language)
{
    _language = language;
    applyTitles();
}

// The title bar's font is the window manager's; the application's bold
// font of the same size measures it closely enough.
QFontMetrics HistoryWindow::titleMetrics() const
{
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font);
}

QRect HistoryWindow::availableArea() const
{
    const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
    return shown ? shown->availableGeometry() : QRect(0, 0, 1280, 800);
}

// A file name too long for the widest window the screen allows loses its
// middle ("a very lo…ame.mid").
QString HistoryWindow::elidedFileName(const QString& title) const
{
    const int room
        = availableArea().width() - kTitleBarControls - titleMetrics().horizontalAdvance(title + " - ");
    return titleMetrics().elidedText(_fileName, Qt::ElideMiddle, std::max(room, 80));
}

// Wide enough for the whole title beside the title bar's buttons; never
// narrowed, so a width the user chose stays.
void HistoryWindow::fitTitle()
{
    const int wanted = std::min(
        titleMetrics().horizontalAdvance(windowTitle()) + kTitleBarControls, availableArea().width());
    if (width() < wanted)
        resize(wanted, height());
}

void HistoryWindow::applyTitles()
{
    const QString title = appTr(_language, QStringLiteral("Chord History"));
    setWindowTitle(_fileName.isEmpty() ? title : title + QStringLiteral(" - ") + elidedFileName(title));
    fitTitle();
    _rows->setHeaders({ appTr(_language, _positions ? QStringLiteral("Position") : QStringLiteral("Time")),
        appTr(_language, QStringLiteral("Chord")), appTr(_language, QStringLiteral("Notes")) });
    const QString rhythms[] = { QStringLiteral("Every Change"), QStringLiteral("Beat"),
        QStringLiteral("Half Bar"), QStringLiteral("Bar") };
    for (int i = 0; i < 4; ++i)
        _rhythmBox->setItemText(i, appTr(_language, rhythms[i]));
    _pedalBox->setText(appTr(_language, QStringLiteral("Ignore Pedal")));
    _fileKeyBox->setText(appTr(_language, QStringLiteral("Key from File")));
    _tracksButton->setText(appTr(_language, QStringLiteral("Tracks")));
    _clearButton->setText(appTr(_language, QStringLiteral("Clear History")));
    _saveButton->setText(appTr(_language, QStringLiteral("Save History…")));
}

bool HistoryWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _list && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy)) {
            emit copyRequested();
            return true;
        }
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
            if (!key->isAutoRepeat())
                emit playRequested();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void HistoryWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    emit shownChanged(true);
}

void HistoryWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    emit shownChanged(false);
}

} // namespace orvane
