#include "app/history_controller.h"

#include "app/app_translations.h"
#include "app/history_window.h"
#include "app/update_controller.h"
#include "app/update_dialog_text.h"
#include "chart/chart_writers.h"
#include "chart/chord_chart.h"
#include "engine/pitch.h"
#include "midi/midi_file_bytes.h"
#include "midi/midi_timeline.h"
#include "midi/smf_reader.h"
#include "presentation/naming.h"

#include <QClipboard>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressDialog>
#include <QSaveFile>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <span>
#include <thread>
#include <vector>

namespace orvane {

namespace {

    HistoryClock steadyClock()
    {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        return [timer] { return static_cast<uint64_t>(timer->elapsed()); };
    }

    void putOnClipboard(const std::string& text)
    {
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setText(QString::fromStdString(text));
    }

    ChartRhythm chartRhythmOf(HistoryWindow::Rhythm rhythm)
    {
        switch (rhythm) {
        case HistoryWindow::Rhythm::EveryChange:
            break;
        case HistoryWindow::Rhythm::Beat:
            return ChartRhythm::Beat;
        case HistoryWindow::Rhythm::HalfBar:
            return ChartRhythm::HalfBar;
        case HistoryWindow::Rhythm::Bar:
            return ChartRhythm::Bar;
        }
        return ChartRhythm::Change;
    }

    // A window's chord as a state of the file: its kept notes sound.
    OVMIDIFileState stateOfChord(const ChartChord& chord)
    {
        OVMIDIFileState state;
        state.tick = chord.tick;
        state.timeMilliseconds = chord.timeMilliseconds;
        state.bar = chord.bar;
        state.beatThousandths = chord.beatThousandths;
        for (const int note : chord.notes)
            state.notes.insert(note);
        state.sustain = chord.sustain;
        return state;
    }

    // The live history as a chart: 120 BPM in 4/4 at 500 ticks a quarter,
    // so a tick is a millisecond; each chord stands until the next, the last
    // for a bar. Its notes are rebuilt upwards from the spelled notes.
    ChordChart liveChart(const ChordHistory& live, NoteNames names)
    {
        ChordChart chart;
        chart.title = "Orvane";
        chart.ticksPerQuarter = 500;
        chart.meters.push_back({});
        const std::vector<ChordHistoryEntry> entries = live.newestFirst();
        const uint64_t start = entries.empty() ? 0 : entries.back().milliseconds;
        for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
            ChartChord chord;
            chord.tick = entry->milliseconds - start;
            chord.timeMilliseconds = chord.tick;
            chord.keyName = entry->chord.keyName;
            chord.symbol = entry->chord.symbol;
            int note = 47;
            for (const std::string& spelled : entry->chord.spelledNotes) {
                const int pitchClass = PitchClassForName(EnglishNoteName(spelled, names));
                if (pitchClass < 0 || pitchClass > 11)
                    continue;
                do
                    ++note;
                while (PitchClassOf(note) != pitchClass && note < 127);
                chord.notes.push_back(note);
            }
            if (!chart.chords.empty()) {
                chart.chords.back().endTick = chord.tick;
                chart.chords.back().endMilliseconds = chord.tick;
            }
            chord.endTick = chord.tick + 2000;
            chord.endMilliseconds = chord.endTick;
            chart.chords.push_back(std::move(chord));
        }
        chart.endTick = chart.chords.empty() ? 0 : chart.chords.back().endTick;
        return chart;
    }

} // namespace

// A MIDI file read on a worker thread. The worker writes error, readFailed
// and states before it sets done; the window's thread reads them only after
// joining it. The counters only show progress.
struct FileLoad {
    std::atomic<bool> cancelled = false;
    std::atomic<bool> done = false;
    std::atomic<std::size_t> found = 0; // states gathered so far
    std::atomic<std::size_t> total = 0; // states in the file, once counted
    std::string error;
    bool readFailed = false; // the bytes could not be read, rather than understood
    // The file's bytes and the file read from them without its channel
    // events: given when it is read again, else read first.
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    std::optional<OVSMFFile> file;
    std::vector<OVMIDIFileState> states;
    // How the rows are listed, given before the work starts; then the rows
    // it found.
    std::string keyName;
    HistoryFileKeys fileKeys;
    NamingPreferences naming;
    std::vector<std::size_t> listed;
};

namespace {

    // Far beyond any song, and what keeps the app's memory bounded for any
    // file under the size limit: each state costs some 80 bytes.
    constexpr std::size_t largestTimeline = 3'000'000;

    bool readFileOnce(const std::string& path, FileLoad& load)
    {
        if (!load.bytes) {
            OVMIDIFileBytes file = OVReadMIDIFileBytes(path);
            if (!file.bytes) {
                load.error = file.error;
                load.readFailed = true;
                return false;
            }
            load.bytes = std::make_shared<const std::vector<uint8_t>>(std::move(*file.bytes));
        }
        if (!load.file) {
            OVSMFReadResult read = OVReadSMF(*load.bytes,
                { .keepEvents = false, .keepTempoMap = true, .mostMapEntries = mostChartedMapEntries });
            if (!read.file) {
                load.error = read.error;
                return false;
            }
            load.file = std::move(read.file);
        }
        return true;
    }

    // The windows' chords as states: each chord's kept notes sound, and the
    // last ends in silence.
    void gatherChords(const ChartOptions& options, FileLoad& load)
    {
        OVForEachChartChord(*load.file, options, [&](const ChartChord& chord) {
            if (load.cancelled.load(std::memory_order_relaxed) || load.states.size() > largestTimeline)
                return;
            std::vector<OVMIDIFileState>& states = load.states;
            states.push_back(stateOfChord(chord));
            OVMIDIFileState end;
            end.tick = chord.endTick;
            end.timeMilliseconds = chord.endMilliseconds;
            if (states.size() >= 2 && states[states.size() - 2].notes.empty())
                states.erase(states.end() - 2);
            states.push_back(end);
            load.found = states.size();
        });
        if (load.states.size() > largestTimeline)
            load.error = "more than " + std::to_string(largestTimeline) + " chords, too many to list";
    }

    // The file's bytes, then its timeline straight from them. The states are
    // counted first and then gathered into a list of exactly that size: a
    // growing list would hold twice the room and copy itself on the way.
    void readStates(const std::string& path, ChartOptions options, FileLoad& load)
    {
        if (!readFileOnce(path, load))
            return;
        options.bytes = *load.bytes;
        if (options.rhythm != ChartRhythm::Change) {
            gatherChords(options, load);
            return;
        }
        const auto going = [&load] { return !load.cancelled.load(std::memory_order_relaxed); };
        std::size_t count = 0;
        OVForEachMIDIFileStateOfRead(*load.bytes, *load.file, options.timeline, [&](const OVMIDIFileState&) {
            ++count;
            return going() && count <= largestTimeline;
        });
        if (!going())
            return;
        if (count > largestTimeline) {
            load.error = "more than " + std::to_string(largestTimeline)
                + " changes of the sounding notes and pedal, too many to list";
            return;
        }
        load.total = std::max<std::size_t>(count, 1);
        load.states.reserve(count);
        OVForEachMIDIFileStateOfRead(
            *load.bytes, *load.file, options.timeline, [&](const OVMIDIFileState& state) {
                load.states.push_back(state);
                if (load.states.size() % 4096 == 0)
                    load.found = load.states.size();
                return going();
            });
    }

    // The states, then the rows they make: the chords are named here, off
    // the window's thread, and only the rows' indices are kept.
    void readTimeline(const std::string& path, const ChartOptions& options, FileLoad& load)
    {
        readStates(path, options, load);
        if (!load.error.empty() || load.cancelled)
            return;
        load.listed = HistoryListedStates(load.states, load.keyName, load.fileKeys, load.naming,
            [&load] { return !load.cancelled.load(std::memory_order_relaxed); });
    }

} // namespace

QString FileDialogs::openFileName(QWidget* parent, const QString& title, const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, title, QString(), filter);
}

QString FileDialogs::saveFileName(QWidget* parent, const QString& title, const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, title, QString(), filter);
}

HistoryController::HistoryController(AppState& state, const NoteSource* live, DialogRunner& dialogs,
    FileDialogs& files, HistoryClock clock, double playbackSpeed, std::function<void()> redraw)
    : _state(state)
    , _live(live)
    , _dialogs(dialogs)
    , _files(files)
    , _clock(clock ? std::move(clock) : steadyClock())
    , _playbackSpeed(playbackSpeed > 0 ? playbackSpeed : 1.0)
    , _redraw(std::move(redraw))
    , _model(_clock())
{
    _standTimer.setSingleShot(true);
    connect(&_standTimer, &QTimer::timeout, this, [this] { advance(); });
    _playTimer.setSingleShot(true);
    connect(&_playTimer, &QTimer::timeout, this, [this] { playNextState(); });
    _state.observe(AppField::Key, [this] { liveKeyChanged(); });
    _state.observe(AppField::Language, [this] { retitle(); });
    _model.setNaming(_state.naming());
    _state.observe(AppField::Naming, [this] {
        _model.setNaming(_state.naming());
        liveKeyChanged();
    });
}

HistoryController::~HistoryController()
{
    // The menu that hears of the window may be gone with the main window.
    _shownHandler = nullptr;
    delete _window;
}

uint64_t HistoryController::now() const { return _clock(); }

std::string HistoryController::keyName() const { return _state.spellingKeyName().value_or(std::string()); }

std::set<int> HistoryController::activeNotes() const
{
    if (const OVMIDIFileState* shown = _model.shownState()) {
        std::set<int> notes;
        for (const int note : shown->notes)
            notes.insert(note);
        return notes;
    }
    return _live ? _live->activeNotes() : std::set<int>();
}

bool HistoryController::sustain() const
{
    if (const OVMIDIFileState* shown = _model.shownState())
        return shown->sustain;
    return _live && _live->sustain();
}

void HistoryController::liveNotesChanged()
{
    stopPlayback();
    _model.showFileState(std::nullopt);
    const std::set<int> notes = _live ? _live->activeNotes() : std::set<int>();
    _model.showLive(now(), notes, keyName());
    _model.noteShown(now(), displayedChord(notes, keyName(), _state.naming()));
    _standTimer.start(static_cast<int>(ChordHistory::minimumStandMilliseconds));
    refreshRows();
}

std::optional<std::string> HistoryController::displayKeyName() const
{
    if (auto fileKey = _model.shownFileKeyName())
        return fileKey;
    return _state.spellingKeyName();
}

void HistoryController::liveKeyChanged()
{
    _model.respell(keyName());
    const std::set<int> notes = activeNotes();
    if (!_model.shownState())
        _model.showLive(now(), notes, keyName());
    _model.noteShown(now(), displayedChord(notes, displayKeyName().value_or(""), _state.naming()));
    _standTimer.start(static_cast<int>(ChordHistory::minimumStandMilliseconds));
    refreshRows();
}

void HistoryController::advance()
{
    _model.advance(now());
    refreshRows();
}

void HistoryController::copyChord(ChordCopyDetail detail)
{
    std::optional<ChordHistoryChord> chord
        = displayedChord(activeNotes(), displayKeyName().value_or(""), _state.naming());
    if (!chord)
        chord = _model.lastShown(now());
    if (chord)
        putOnClipboard(ChordCopyText(*chord, detail));
}

bool HistoryController::windowShown() const { return _window && _window->isVisible(); }

void HistoryController::toggleWindow()
{
    if (!_window) {
        _window = new HistoryWindow;
        _window->retitle(_state.language());
        connect(_window, &HistoryWindow::rowChosen, this,
            [this](int row) { chooseRow(static_cast<std::size_t>(row)); });
        connect(_window, &HistoryWindow::copyRequested, this, [this] { copySelectedRows(); });
        connect(_window, &HistoryWindow::playRequested, this, [this] { togglePlayback(); });
        connect(_window, &HistoryWindow::clearRequested, this, [this] { clearHistory(); });
        connect(_window, &HistoryWindow::saveRequested, this, [this] { saveHistory(); });
        connect(_window, &HistoryWindow::fileChoicesChanged, this, [this] { readFile(); });
        connect(_window, &HistoryWindow::shownChanged, this, [this](bool shown) {
            if (_shownHandler)
                _shownHandler(shown);
        });
        refreshRows();
    }
    if (_window->isVisible()) {
        _window->hide();
        return;
    }
    _window->show();
    _window->raise();
    _window->activateWindow();
    _window->list()->setFocus(Qt::OtherFocusReason);
}

void HistoryController::refreshRows()
{
    if (!_window)
        return;
    const auto& file = _model.file();
    _window->setRows(
        _model.rowCount(), [this](std::size_t row) { return _model.row(row); }, _model.revision(),
        file.has_value(), file ? QString::fromStdString(file->name) : QString());
}

void HistoryController::retitle()
{
    if (_window)
        _window->retitle(_state.language());
}

void HistoryController::chooseFile(QWidget* parent)
{
    const Language language = _state.language();
    const QString path = _files.openFileName(parent, appTr(language, QStringLiteral("Open MIDI File…")),
        appTr(language, QStringLiteral("MIDI Files (*.mid *.midi)")));
    if (!path.isEmpty())
        openFile(path);
}

bool HistoryController::openFile(const QString& path) { return openEncodedFile(QFile::encodeName(path)); }

bool HistoryController::openEncodedFile(const QByteArray& path)
{
    // One file at a time: a second asked for while one opens is refused.
    if (_opening)
        return false;
    _opening = true;
    const QString shownPath = QFile::decodeName(path);
    const QString name = QFileInfo(shownPath).fileName();
    // A file opens read as every change, whatever the choices were.
    ChartOptions options;
    options.rhythm = ChartRhythm::Change;
    options.timeline.minimumDurationMilliseconds = ChordHistory::minimumStandMilliseconds;
    const auto load = std::make_shared<FileLoad>();
    load->keyName = keyName();
    load->naming = _model.naming();
    loadInBackground(load, path.toStdString(), options, name);
    _opening = false;
    if (load->cancelled)
        return false;
    if (!load->error.empty()) {
        showError(QStringLiteral("Couldn't open the MIDI file"),
            (load->readFailed ? shownPath : name) + QStringLiteral(": ")
                + QString::fromStdString(load->error));
        return false;
    }
    stopPlayback();
    _midiBytes = load->bytes;
    _midiFile = std::move(load->file);
    _midiFileName = name.toStdString();
    _model.setFileKeys({});
    _model.openFile(_midiFileName, std::move(load->states), std::move(load->listed), keyName());
    if (!windowShown())
        toggleWindow();
    std::vector<std::string> trackNames;
    for (const OVSMFTrack& track : _midiFile->tracks)
        trackNames.push_back(track.name.value_or(std::string()));
    _window->showFileChoices(true, trackNames, !_midiFile->keySignatures.empty());
    refreshRows();
    if (_redraw)
        _redraw();
    return true;
}

ChartOptions HistoryController::fileChartOptions() const
{
    ChartOptions options;
    options.rhythm = _window ? chartRhythmOf(_window->rhythm()) : ChartRhythm::Change;
    options.timeline.ignorePedal = _window && _window->ignoresPedal();
    if (_window) {
        const std::vector<bool> tracks = _window->chosenTracks();
        if (std::find(tracks.begin(), tracks.end(), false) != tracks.end())
            options.timeline.tracks = tracks;
    }
    options.timeline.minimumDurationMilliseconds = ChordHistory::minimumStandMilliseconds;
    options.key.name = keyName();
    options.key.fromFile = _window && _window->keyFromFile();
    options.naming = _state.naming();
    return options;
}

void HistoryController::readFile()
{
    if (!_midiFile)
        return;
    ChartOptions options = fileChartOptions();
    // A file whose tempo map or keys were too long to keep is read only as
    // every change, in the key chosen.
    const bool mapped = options.rhythm != ChartRhythm::Change || options.key.fromFile;
    const std::string mapError = mapped ? ChartMapError(*_midiFile) : std::string();
    if (!mapError.empty()) {
        options.rhythm = ChartRhythm::Change;
        options.key.fromFile = false;
        showError(QStringLiteral("Couldn't open the MIDI file"),
            QString::fromStdString(_midiFileName) + QStringLiteral(": ") + QString::fromStdString(mapError));
    }
    std::vector<std::pair<uint64_t, std::string>> keys;
    for (const OVSMFKeySignature& signature : _midiFile->keySignatures) {
        const auto key = ChartKeyForSignature(signature);
        if (options.key.fromFile && key)
            keys.emplace_back(signature.tick, *key);
    }
    const std::string error = ChartRhythmError(*_midiFile, options.rhythm);
    if (!error.empty()) {
        options.rhythm = ChartRhythm::Change;
        if (_window)
            _window->setRhythm(HistoryWindow::Rhythm::EveryChange);
        showError(QStringLiteral("Couldn't open the MIDI file"),
            QString::fromStdString(_midiFileName) + QStringLiteral(": ") + QString::fromStdString(error));
    }
    stopPlayback();
    // Read again off the window's thread from the bytes kept; cancelled,
    // the rows stay as they were.
    const auto load = std::make_shared<FileLoad>();
    load->bytes = _midiBytes;
    load->file = _midiFile;
    load->keyName = keyName();
    load->fileKeys = std::move(keys);
    load->naming = _model.naming();
    loadInBackground(load, std::string(), options, QString::fromStdString(_midiFileName));
    if (load->cancelled)
        return;
    if (!load->error.empty()) {
        showError(QStringLiteral("Couldn't open the MIDI file"),
            QString::fromStdString(_midiFileName) + QStringLiteral(": ")
                + QString::fromStdString(load->error));
        return;
    }
    _model.setFileKeys(std::move(load->fileKeys));
    _model.openFile(_midiFileName, std::move(load->states), std::move(load->listed), keyName());
    refreshRows();
    if (_redraw)
        _redraw();
}

void HistoryController::loadInBackground(const std::shared_ptr<FileLoad>& load, const std::string& path,
    const ChartOptions& options, const QString& name)
{
    std::thread worker([load, path, options] {
        readTimeline(path, options, *load);
        load->done = true;
    });
    // Most files are read at once; the window waits only for longer ones,
    // and goes on drawing meanwhile.
    for (int waited = 0; waited < std::min(_progressDelay, 100) && !load->done; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!load->done)
        waitWithProgress(*load, name);
    worker.join();
}

void HistoryController::waitWithProgress(FileLoad& load, const QString& name)
{
    const Language language = _state.language();
    QWidget* parent = _window && _window->isVisible() ? static_cast<QWidget*>(_window) : _dialogParent.data();
    QProgressDialog progress(
        appTr(language, QStringLiteral("Opening the MIDI file…")) + QLatin1Char('\n') + name,
        appTr(language, QStringLiteral("Cancel")), 0, 0, parent);
    progress.setWindowTitle(QStringLiteral("Orvane"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    // Shown once the work has gone on for half a second.
    progress.setMinimumDuration(std::max(_progressDelay - 100, 0));
    QEventLoop loop;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (load.done || progress.wasCanceled()) {
            load.cancelled = load.cancelled || progress.wasCanceled();
            loop.quit();
            return;
        }
        // While the states are counted no end is known; then they are
        // gathered. Only a change is passed on: setting the dialog's first
        // value again would put off its showing.
        const std::size_t total = load.total;
        if (total == 0)
            return;
        constexpr int scale = 1000;
        if (progress.maximum() != scale)
            progress.setMaximum(scale);
        const int value = static_cast<int>(std::min<std::size_t>(load.found * scale / total, scale - 1));
        if (value > progress.value())
            progress.setValue(value);
    });
    connect(&progress, &QProgressDialog::canceled, &loop, [&] {
        load.cancelled = true;
        loop.quit();
    });
    // The application quitting ends this loop too: the work stops with it.
    poll.start(30);
    loop.exec();
    if (!load.done)
        load.cancelled = true;
}

void HistoryController::chooseRow(std::size_t row)
{
    const auto state = _model.stateOfRow(row);
    if (!state)
        return;
    stopPlayback();
    showFileState(state);
}

void HistoryController::showFileState(std::optional<std::size_t> state)
{
    _model.showFileState(state);
    _model.noteShown(now(), displayedChord(activeNotes(), displayKeyName().value_or(""), _state.naming()));
    if (_redraw)
        _redraw();
}

void HistoryController::togglePlayback()
{
    if (_playing) {
        stopPlayback();
        return;
    }
    if (!_model.file() || _model.file()->states.empty())
        return;
    std::optional<std::size_t> start;
    if (_window) {
        if (const QModelIndex current = _window->list()->currentIndex(); current.isValid())
            start = _model.stateOfRow(static_cast<std::size_t>(current.row()));
    }
    _playing = true;
    showFileState(start.value_or(0));
    scheduleNextState();
}

void HistoryController::scheduleNextState()
{
    const auto shown = _model.shownFileState();
    if (!_playing || !shown)
        return stopPlayback();
    if (_window) {
        if (const auto row = _model.rowOfState(*shown))
            _window->showRow(*row);
    }
    const auto& states = _model.file()->states;
    if (*shown + 1 >= states.size())
        return stopPlayback();
    const uint64_t gap = states[*shown + 1].timeMilliseconds - states[*shown].timeMilliseconds;
    const double delay = std::min(static_cast<double>(gap) / _playbackSpeed, 24.0 * 3600 * 1000);
    _playTimer.start(static_cast<int>(std::llround(delay)));
}

void HistoryController::playNextState()
{
    const auto shown = _model.shownFileState();
    if (!_playing || !shown)
        return stopPlayback();
    showFileState(*shown + 1);
    scheduleNextState();
}

void HistoryController::stopPlayback()
{
    _playing = false;
    _playTimer.stop();
}

void HistoryController::copySelectedRows()
{
    if (!_window)
        return;
    // The text is made a block of rows at a time: a whole long file may be
    // selected, and its rows are never all held at once.
    std::string text;
    std::vector<HistoryRow> block;
    const auto flush = [&] {
        text += HistoryRowsText(block);
        block.clear();
    };
    for (const std::size_t row : _window->selectedRows()) {
        if (row >= _model.rowCount())
            continue;
        block.push_back(_model.row(row));
        if (block.size() == 4096)
            flush();
    }
    flush();
    if (!text.empty())
        putOnClipboard(text);
}

void HistoryController::clearHistory()
{
    stopPlayback();
    const bool showedFile = _model.shownState() != nullptr;
    _model.clear(now());
    _model.setFileKeys({});
    _midiFile.reset();
    _midiBytes.reset();
    if (_window)
        _window->showFileChoices(false);
    refreshRows();
    if (showedFile && _redraw)
        _redraw();
}

void HistoryController::saveHistory()
{
    const Language language = _state.language();
    const QString path = _files.saveFileName(_window, appTr(language, QStringLiteral("Save History…")),
        appTr(language, QStringLiteral("Text Files (*.txt)")));
    if (path.isEmpty())
        return;
    QSaveFile file(path);
    bool saved = file.open(QIODevice::WriteOnly);
    // A block of rows at a time: a long file's text is never held whole.
    constexpr std::size_t block = 4096;
    for (std::size_t first = 0; saved && first < _model.rowCount(); first += block) {
        std::vector<HistoryRow> rows;
        for (std::size_t row = first; row < std::min(first + block, _model.rowCount()); ++row)
            rows.push_back(_model.row(row));
        const std::string text = HistoryRowsText(rows);
        saved = file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
    }
    saved = saved && file.commit();
    if (!saved)
        showError(
            QStringLiteral("Couldn't save the history"), path + QStringLiteral(": ") + file.errorString());
}

void HistoryController::exportChart(QWidget* parent)
{
    const Language language = _state.language();
    const QString path = _files.saveFileName(parent ? parent : _window.data(),
        appTr(language, QStringLiteral("Export Chord Chart…")),
        appTr(language, QStringLiteral("ChordPro Files (*.cho *.chordpro)")) + QStringLiteral(";;")
            + appTr(language, QStringLiteral("MusicXML Files (*.musicxml)")));
    if (path.isEmpty())
        return;
    // A file's chords are read once for the chart's extent and again as
    // the text is written, so that none is kept.
    ChordChart chart;
    ChartOptions fromBytes;
    ChartChords chords;
    std::string error;
    if (_midiFile) {
        const ChartOptions options = fileChartOptions();
        // A chart counts beats: a file timed in SMPTE frames has none.
        error = ChartMapError(*_midiFile);
        if (error.empty())
            error = ChartRhythmError(
                *_midiFile, _midiFile->division.smpte() ? ChartRhythm::Beat : options.rhythm);
        if (error.empty()) {
            fromBytes = options;
            fromBytes.bytes = *_midiBytes;
            chart = OVMakeChordChartHead(*_midiFile, fromBytes, _midiFileName);
            chords = [&](const std::function<void(const ChartChord&)>& each) {
                OVForEachChordChartChord(*_midiFile, fromBytes, each);
            };
        }
    } else {
        chart = liveChart(_model.live(), _state.naming().noteNames);
        chords = [&](const std::function<void(const ChartChord&)>& each) {
            for (const ChartChord& chord : chart.chords)
                each(chord);
        };
    }
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool musicXML = suffix == QStringLiteral("musicxml") || suffix == QStringLiteral("xml");
    if (error.empty())
        error = musicXML ? MusicXMLError(chart) : ChordProError(chart);
    QSaveFile file(path);
    bool saved = error.empty() && file.open(QIODevice::WriteOnly);
    if (saved) {
        const ChartOutput out = [&](std::string_view piece) {
            saved = saved
                && file.write(piece.data(), static_cast<qint64>(piece.size()))
                    == static_cast<qint64>(piece.size());
        };
        error = musicXML ? WriteMusicXML(chart, _state.naming(), chords, out)
                         : WriteChordPro(chart, chords, out);
        saved = saved && error.empty() && file.commit();
    }
    if (!saved)
        showError(QStringLiteral("Couldn't export the chord chart"),
            path + QStringLiteral(": ")
                + (error.empty() ? file.errorString() : QString::fromStdString(error)));
}

void HistoryController::acceptDropsOn(QWidget* window)
{
    window->setAcceptDrops(true);
    window->installEventFilter(this);
}

bool HistoryController::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::DragEnter && event->type() != QEvent::Drop)
        return QObject::eventFilter(watched, event);
    auto* drop = static_cast<QDropEvent*>(event);
    QString path;
    if (drop->mimeData()) {
        for (const QUrl& url : drop->mimeData()->urls()) {
            if (url.isLocalFile()) {
                path = url.toLocalFile();
                break;
            }
        }
    }
    if (path.isEmpty())
        return false;
    drop->acceptProposedAction();
    if (event->type() == QEvent::Drop)
        openFile(path);
    return true;
}

void HistoryController::showError(const QString& title, const QString& detail)
{
    const Language language = _state.language();
    QWidget* parent = _window && _window->isVisible() ? static_cast<QWidget*>(_window) : _dialogParent.data();
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Orvane"), appTr(language, title),
        QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(detail);
    box.addButton(appTr(language, QStringLiteral("OK")), QMessageBox::AcceptRole);
    makeDialogTextPlain(box);
    _dialogs.run(box);
}

} // namespace orvane
