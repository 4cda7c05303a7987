#pragma once

#include "presentation/history_model.h"
#include "presentation/language.h"

#include <QStringList>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QPushButton;
class QTreeView;

namespace orvane {

// The "Chord History" window: the rows of the history, newest first, or the
// chords of an open MIDI file; "Clear History" and "Save History…" below.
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

    [[nodiscard]] QTreeView* list() const { return _list; }
    [[nodiscard]] QPushButton* clearButton() const { return _clearButton; }
    [[nodiscard]] QPushButton* saveButton() const { return _saveButton; }

signals:
    void rowChosen(int row);
    void copyRequested();
    void playRequested();
    void clearRequested();
    void saveRequested();
    void shownChanged(bool shown);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void applyTitles();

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
