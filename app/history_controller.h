#pragma once

#include "app/app_ports.h"
#include "app/history_window.h"
#include "chart/chord_chart.h"
#include "midi/smf_reader.h"
#include "presentation/app_state.h"
#include "presentation/displayed_chord.h"
#include "presentation/history_model.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace orvane {

class DialogRunner;
struct FileLoad;

// How the file choosers run; tests answer them without a person.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // The file chosen, or "" when the chooser was cancelled.
    virtual QString openFileName(QWidget* parent, const QString& title, const QString& filter);
    virtual QString saveFileName(QWidget* parent, const QString& title, const QString& filter);
};

// Milliseconds on a steady clock.
using HistoryClock = std::function<uint64_t()>;

// Copying the chord, the chord history window and MIDI files: records the
// live notes into the history, opens files into it, and is the note source
// the display reads, which shows a chosen or playing state of the file
// until live notes arrive.
class HistoryController : public QObject, public NoteSource {
    Q_OBJECT
public:
    // clock empty: a monotonic clock started now. playbackSpeed 1 plays a
    // file in real time; redraw draws the display again.
    HistoryController(AppState& state, const NoteSource* live, DialogRunner& dialogs, FileDialogs& files,
        HistoryClock clock, double playbackSpeed, std::function<void()> redraw);
    ~HistoryController() override;

    // What the display shows: the file's chosen state, else the live notes.
    [[nodiscard]] std::set<int> activeNotes() const override;
    [[nodiscard]] bool sustain() const override;
    // The key the display spells them in: the file's key where the chosen
    // state stands while Key from File is on, else the key menu's (Auto:
    // nothing).
    [[nodiscard]] std::optional<std::string> displayKeyName() const;

    // The live notes or pedal changed: record them, and show them again in
    // place of a file's state.
    void liveNotesChanged();
    // Keeps a chord that has stood long enough by now.
    void advance();

    // Ctrl+C and Ctrl+Shift+C: the chord shown, or the last one shown;
    // nothing when no chord was ever shown.
    void copyChord(ChordCopyDetail detail);

    void toggleWindow();
    [[nodiscard]] bool windowShown() const;
    [[nodiscard]] HistoryWindow* window() const { return _window; }
    // Told whenever the window is shown or hidden.
    void setShownHandler(std::function<void(bool)> handler) { _shownHandler = std::move(handler); }

    // "Open MIDI File…": asks for a file, then opens it.
    void chooseFile(QWidget* parent);
    // Reads the file into the history window; a file that cannot be read
    // or is not a MIDI file shows why and changes nothing. True when opened.
    // The reading runs on a thread of its own while the windows go on; one
    // that takes a while shows its progress, and may be cancelled (false).
    bool openFile(const QString& path);
    // The same for a path as the system's bytes, which need not be text in
    // any encoding (a name from the command line).
    bool openEncodedFile(const QByteArray& path);
    // The file's row chosen: its state shows on the display.
    void chooseRow(std::size_t row);
    // Space: plays the file from the chosen row through the display; again
    // stops.
    void togglePlayback();
    [[nodiscard]] bool playing() const { return _playing; }
    // How long an opening goes on before its progress shows (500 ms); tests
    // shorten it.
    void setProgressDelay(int milliseconds) { _progressDelay = milliseconds; }

    void copySelectedRows();
    void clearHistory();
    void saveHistory();
    // "Export Chord Chart…": asks where, then saves the open file's chart
    // as the window reads it (or the live history's chords) as ChordPro, or
    // as MusicXML when the name ends in .musicxml or .xml.
    void exportChart(QWidget* parent);

    [[nodiscard]] const HistoryModel& model() const { return _model; }
    // Files dropped on the window are opened.
    void acceptDropsOn(QWidget* window);
    // The window error dialogs belong to while the history window is hidden.
    void setDialogParent(QWidget* parent) { _dialogParent = parent; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] uint64_t now() const;
    [[nodiscard]] std::string keyName() const;
    void liveKeyChanged();
    void showFileState(std::optional<std::size_t> state);
    void stopPlayback();
    void scheduleNextState();
    void playNextState();
    void refreshRows();
    // The open file's rows again, read as the window's choices say.
    void readFile();
    [[nodiscard]] ChartOptions fileChartOptions() const;
    void retitle();
    void showError(const QString& title, const QString& detail);
    // Reads the file at `path` (or the bytes the load holds) as `options`
    // say on a worker thread, with a progress dialog and Cancel when it
    // takes long.
    void loadInBackground(const std::shared_ptr<FileLoad>& load, const std::string& path,
        const ChartOptions& options, const QString& name);
    void waitWithProgress(FileLoad& load, const QString& name);

    AppState& _state;
    const NoteSource* _live;
    DialogRunner& _dialogs;
    FileDialogs& _files;
    HistoryClock _clock;
    double _playbackSpeed;
    std::function<void()> _redraw;
    std::function<void(bool)> _shownHandler;
    HistoryModel _model;
    QPointer<HistoryWindow> _window;
    QPointer<QWidget> _dialogParent;
    // The open file's bytes and the file read from them without its
    // channel events, kept to be read again with other choices.
    std::shared_ptr<const std::vector<uint8_t>> _midiBytes;
    std::optional<OVSMFFile> _midiFile;
    std::string _midiFileName;
    QTimer _standTimer;
    QTimer _playTimer;
    bool _playing = false;
    bool _opening = false;
    int _progressDelay = 500;
};

} // namespace orvane
