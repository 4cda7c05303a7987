#include "app/canvas_port.h"

#include <QKeyEvent>
#include <QPainter>

namespace orvane {

namespace {

// FIXME: stands in for the display layer's canvas until it is in the tree.
class PlainCanvas : public QWidget {
public:
    PlainCanvas(const NoteSource* notes, QWidget* parent, std::function<void()> toggleRequested)
        : QWidget(parent), _notes(notes), _toggleRequested(std::move(toggleRequested))
    {
        setFocusPolicy(Qt::StrongFocus);
    }
    bool strip = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), strip ? QColor::fromRgbF(0.055f, 0.065f, 0.085f) : QColor::fromRgbF(0.975f, 0.975f, 0.975f));
        QString text;
        if (_notes) {
            for (int note : _notes->activeNotes())
                text += QString::number(note) + QLatin1Char(' ');
        }
        painter.setPen(strip ? Qt::white : Qt::black);
        painter.drawText(rect(), Qt::AlignCenter, text);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_K && _toggleRequested) {
            _toggleRequested();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    const NoteSource* _notes;
    std::function<void()> _toggleRequested;
};

class PlainCanvasPort : public CanvasPort {
public:
    explicit PlainCanvasPort(PlainCanvas* canvas) : _canvas(canvas) {}
    QWidget* widget() const override { return _canvas; }
    std::optional<std::string> keyName() const override { return _keyName; }
    void setKeyName(std::optional<std::string> name) override { _keyName = std::move(name); }
    void setLanguage(const QString&) override {}
    void setStripMode(bool strip) override { _canvas->strip = strip; }
    void setStripGeometry(double, double, double, double) override {}

private:
    PlainCanvas* _canvas;
    std::optional<std::string> _keyName;
};

}  // namespace

std::unique_ptr<CanvasPort> makeCanvas(const NoteSource* notes, QWidget* parent, std::function<void()> toggleRequested)
{
    return std::make_unique<PlainCanvasPort>(new PlainCanvas(notes, parent, std::move(toggleRequested)));
}

}  // namespace orvane
