#include "app/update_dialog_text.h"

#include "update/display_text.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QString>

namespace orvane {

namespace {

    void plainLabels(QMessageBox& box)
    {
        box.setTextFormat(Qt::PlainText);
        for (QLabel* label : box.findChildren<QLabel*>()) {
            label->setTextFormat(Qt::PlainText);
            label->setOpenExternalLinks(false);
            label->setTextInteractionFlags(label->textInteractionFlags()
                & ~(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard));
        }
    }

    [[nodiscard]] QRect availableArea(const QMessageBox& box)
    {
        const QScreen* screen = box.screen() != nullptr ? box.screen() : QGuiApplication::primaryScreen();
        return screen != nullptr ? screen->availableGeometry() : QRect();
    }

    // The message box sets its own size whenever it is shown or its texts
    // change, and style changes give its labels back their link flags; this
    // keeps both in check for the box's whole life.
    class DialogGuard final : public QObject {
    public:
        explicit DialogGuard(QMessageBox& box)
            : QObject(&box)
            , _box(box)
        {
            box.installEventFilter(this);
        }

        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (watched == &_box && !_adjusting) {
                const QEvent::Type type = event->type();
                if (type == QEvent::Show || type == QEvent::StyleChange || type == QEvent::Polish) {
                    plainLabels(_box);
                } else if (type == QEvent::Resize) {
                    fitIntoScreen();
                }
            }
            return QObject::eventFilter(watched, event);
        }

    private:
        // Shortens the informative text until the box fits the available area;
        // the texts are bounded already, so this matters only on small screens.
        void fitIntoScreen()
        {
            const QRect area = availableArea(_box);
            if (area.isEmpty()) {
                return;
            }
            _adjusting = true;
            QString text = _box.informativeText();
            const QString ellipsis = QStringLiteral("\u2026");
            while (_box.frameGeometry().height() > area.height() && text.size() > 1) {
                text = text.left(text.size() * 2 / 3).trimmed() + ellipsis;
                _box.setInformativeText(text);
                plainLabels(_box);
                _box.adjustSize();
            }
            _adjusting = false;
        }

        QMessageBox& _box;
        bool _adjusting = false;
    };

} // namespace

QString LimitCombiningMarks(const QString& text, int maximum)
{
    QString out;
    out.reserve(text.size());
    int marks = 0;
    for (qsizetype at = 0; at < text.size();) {
        const bool pair = text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate();
        const char32_t point = pair ? QChar::surrogateToUcs4(text[at], text[at + 1]) : text[at].unicode();
        const qsizetype length = pair ? 2 : 1;
        const QChar::Category category = QChar::category(point);
        const bool mark = category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
            || category == QChar::Mark_Enclosing;
        marks = mark ? marks + 1 : 0;
        if (!mark || marks <= maximum) {
            out += text.mid(at, length);
        }
        at += length;
    }
    return out;
}

namespace {

    // The marks are limited before the text is bounded, so that the bounds
    // count only what will show; the controls go first, so that none can
    // part a run of marks from its base.
    std::string withFewMarks(std::string_view text)
    {
        return LimitCombiningMarks(QString::fromStdString(StripInvisibleControls(text))).toStdString();
    }

} // namespace

QString shownUpdateVersion(std::string_view version)
{
    return QString::fromStdString(ShownUpdateVersion(withFewMarks(version)));
}

QString shownReleaseNotes(std::string_view notes)
{
    return QString::fromStdString(ShownReleaseNotes(withFewMarks(notes)));
}

void makeDialogTextPlain(QMessageBox& box)
{
    plainLabels(box);
    new DialogGuard(box);
}

} // namespace orvane
