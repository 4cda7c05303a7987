#pragma once

#include "presentation/language.h"

#include <QString>
#include <QWidget>

class QLabel;
class QToolButton;

namespace orvane {

// A band across the top of the canvas telling the user that the settings
// file was not in order and was set aside (or could not be, so nothing is
// saved this run), until its close button dismisses it.
class SettingsBanner : public QWidget {
    Q_OBJECT
public:
    // movedTo is where the file went, empty when it could not be moved.
    SettingsBanner(QWidget* parent, QString movedTo);

    void setLanguage(Language language);
    // Shown while not dismissed.
    [[nodiscard]] bool dismissed() const { return _dismissed; }
    [[nodiscard]] QString text() const;
    [[nodiscard]] QToolButton* closeButton() const { return _close; }

    // Above the chord panel, which starts 28 pixels under the header.
    static constexpr int kHeight = 26;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _movedTo;
    QLabel* _label = nullptr;
    QToolButton* _close = nullptr;
    bool _dismissed = false;
};

} // namespace orvane
