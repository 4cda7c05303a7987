#pragma once

#include "presentation/history_model.h"
#include "presentation/language.h"

#include <QFontMetrics>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QMenu;
class QPushButton;
class QToolButton;
class QTreeView;

namespace orvane {

// The "Chord History" window: the rows of the history, newest first, or the
// chords of an open MIDI file with how they are read above them (every
// change, or one chord a beat, half bar or bar; the pedal ignored or not;
// the tracks); "Clear History" and "Save History…" below.
// Ctrl+C on selected rows and Space on the list are passed on as requests;
// the window keeps no history of its own.
class HistoryWindow : public QWidget {
    Q_OBJECT
public:
    explicit HistoryWindow(QWidget* parent = nullptr);

    // Where the list takes its rows from, one at a time as it shows them.
    using RowSource = std::function<HistoryRow(std::size_t)>;

    // Shows `count` rows made by `row`; `revision` changes whenever they do
    // (the list starts again only then). `positions` says whether the first
    // column holds bar and beat ("Position") or the time ("Time").
    void setRows(
        std::size_t count, RowSource row, uint64_t revision, bool positions, const QString& fileName);
    [[nodiscard]] std::size_t rowCount() const;
    // The texts of a row's columns: position, chord, notes.
    [[nodiscard]] QStringList rowTexts(std::size_t row) const;
    // The selected rows, top to bottom; without a selection the current row.
    [[nodiscard]] std::vector<std::size_t> selectedRows() const;
    // Selects and shows the row without announcing it.
    void showRow(std::size_t row);
    void retitle(Language language);

    // How a file is read, shown above its rows while one is open. The
    // choices go back to every change, the pedal and every track when a
    // file opens.
    enum class Rhythm { EveryChange, Beat, HalfBar, Bar };
    // The file key choice is offered when the file has key signatures.
    void showFileChoices(
        bool shown, const std::vector<std::string>& trackNames = {}, bool fileHasKeys = false);
    [[nodiscard]] Rhythm rhythm() const;
    void setRhythm(Rhythm rhythm);
    [[nodiscard]] bool ignoresPedal() const;
    // The rows are spelled by the file's own key signatures.
    [[nodiscard]] bool keyFromFile() const;
    // One per track, true when it is read.
    [[nodiscard]] std::vector<bool> chosenTracks() const;

    [[nodiscard]] QTreeView* list() const { return _list; }
    [[nodiscard]] QComboBox* rhythmBox() const { return _rhythmBox; }
    [[nodiscard]] QCheckBox* pedalBox() const { return _pedalBox; }
    [[nodiscard]] QCheckBox* fileKeyBox() const { return _fileKeyBox; }
    [[nodiscard]] QToolButton* tracksButton() const { return _tracksButton; }
    [[nodiscard]] QPushButton* clearButton() const { return _clearButton; }
    [[nodiscard]] QPushButton* saveButton() const { return _saveButton; }

signals:
    void rowChosen(int row);
    void copyRequested();
    void playRequested();
    void clearRequested();
    void saveRequested();
    void shownChanged(bool shown);
    // The rhythm, the pedal or the tracks chosen changed.
    void fileChoicesChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void applyTitles();
    [[nodiscard]] QFontMetrics titleMetrics() const;
    [[nodiscard]] QRect availableArea() const;
    [[nodiscard]] QString elidedFileName(const QString& title) const;
    void fitTitle();

    // What a title bar takes besides its text: the icon, the buttons, the
    // margins.
    static constexpr int kTitleBarControls = 150;

    QWidget* _fileChoices = nullptr;
    QComboBox* _rhythmBox = nullptr;
    QCheckBox* _pedalBox = nullptr;
    QCheckBox* _fileKeyBox = nullptr;
    QToolButton* _tracksButton = nullptr;
    QMenu* _tracksMenu = nullptr;
    class Rows;
    Rows* _rows = nullptr;
    QTreeView* _list = nullptr;
    QPushButton* _clearButton = nullptr;
    QPushButton* _saveButton = nullptr;
    Language _language = Language::English;
    bool _positions = false;
    QString _fileName;
    std::optional<uint64_t> _revision;
    bool _announcing = true;
};

} // namespace orvane
