#include "app/canvas_port.h"

#include "display/canvas_view.h"

namespace orvane {

namespace {

    class CanvasViewPort final : public CanvasPort {
    public:
        explicit CanvasViewPort(CanvasView* canvas)
            : _canvas(canvas)
        {
        }
        QWidget* widget() const override { return _canvas; }
        std::optional<std::string> keyName() const override
        {
            if (_canvas->keyName().empty())
                return std::nullopt;
            return _canvas->keyName();
        }
        void setKeyName(std::optional<std::string> name) override
        {
            _canvas->setKeyName(name.value_or(std::string()));
        }
        void setLanguage(Language language) override { _canvas->setLanguage(LanguageCode(language)); }
        void setStripMode(bool strip) override { _canvas->setStripMode(strip); }
        void setMidiAvailable(bool available) override { _canvas->setMidiAvailable(available); }
        void setStripGeometry(
            double keyboardX, double keyboardScale, double contentScale, double rightWidth) override
        {
            _canvas->setStripKeyboardX(keyboardX);
            _canvas->setStripKeyboardScale(keyboardScale);
            _canvas->setStripContentScale(contentScale);
            _canvas->setStripRightWidth(rightWidth);
        }
        void refresh() override
        {
            _canvas->announceChord();
            _canvas->update();
        }

    private:
        CanvasView* _canvas;
    };

} // namespace

std::unique_ptr<CanvasPort> makeCanvas(
    const NoteSource* notes, QWidget* parent, std::function<void()> toggleRequested)
{
    auto* canvas = new CanvasView(parent);
    canvas->setMidi(notes);
    canvas->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(canvas, &CanvasView::toggleScreenKeyboardRequested, canvas, std::move(toggleRequested));
    return std::make_unique<CanvasViewPort>(canvas);
}

} // namespace orvane
