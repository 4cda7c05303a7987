#pragma once

#include "presentation/history_model.h"
#include "presentation/language.h"

#include <QFontMetrics>
#include <QRect>
#include <QWidget>

#include <cstddef>
#include <vector>

class QPushButton;
class QTreeWidget;

namespace orvane {

// The "Chord History" window: the rows of the history, newest first, or the
// chords of an open MIDI file; "Clear History" and "Save History…" below.
// Ctrl+C on selected rows and Space on the list are passed on as requests;
// the window keeps no history of its own.
class HistoryWindow : public QWidget {
    Q_OBJECT
public:
    explicit HistoryWindow(QWidget* parent = nullptr);

    // Shows the rows; `positions` says whether the first column holds bar
    // and beat ("Position") or the time ("Time").
    void setRows(const std::vector<HistoryRow>& rows, bool positions, const QString& fileName);
    // The selected rows, top to bottom; without a selection the current row.
    [[nodiscard]] std::vector<std::size_t> selectedRows() const;
    // Selects and shows the row without announcing it.
    void showRow(std::size_t row);
    void retitle(Language language);

    [[nodiscard]] QTreeWidget* list() const { return _list; }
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
    [[nodiscard]] QFontMetrics titleMetrics() const;
    [[nodiscard]] QRect availableArea() const;
    [[nodiscard]] QString elidedFileName(const QString& title) const;
    void fitTitle();

    // What a title bar takes besides its text: the icon, the buttons, the
    // margins.
    static constexpr int kTitleBarControls = 150;

    QTreeWidget* _list = nullptr;
    QPushButton* _clearButton = nullptr;
    QPushButton* _saveButton = nullptr;
    Language _language = Language::English;
    bool _positions = false;
    QString _fileName;
    std::vector<HistoryRow> _rows;
    bool _announcing = true;
};

} // namespace orvane
