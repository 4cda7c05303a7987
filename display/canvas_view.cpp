#include "display/canvas_view.h"

#include "display/canvas_painting.h"
#include "display/piano_painter.h"
#include "display/staff_painter.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <string>
#include <vector>

namespace orvane {

QRectF panelPixels(const QPainter& painter, const QRectF& panelRect)
{
    return CachedLayer::devicePixels(panelRect.adjusted(-1, -1, 1, 1), pixelRatioOf(painter));
}

void drawPanelWithEmptyStaff(QPainter& painter, const QRectF& panelRect, double radius, const QColor& fill,
    const QColor& border, const QColor& ground, const QRectF& staffRect, const WrittenStaff& written)
{
    const QRectF area = panelPixels(painter, panelRect);
    CachedLayer image;
    image.draw(painter, area, {}, [&](QPainter& target) {
        target.fillRect(area, ground);
        panel(target, panelRect, radius, fill, border);
        drawStaffPicture(target, staffRect, written);
    });
}

CanvasView::CanvasView(QWidget* parent)
    : QWidget(parent)
{
    // Accepts the keyboard focus so Ctrl+K reaches it while the window is active.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    _nextFrame.setSingleShot(true);
    _nextFrame.setTimerType(Qt::PreciseTimer);
    connect(&_nextFrame, &QTimer::timeout, this, &CanvasView::updateChordArea);
}

CanvasView::~CanvasView() = default;

void CanvasView::setBackgroundCache(BackgroundCache cache)
{
    _backgroundCache = cache;
    _background.clear();
    _keyImages.clear();
    _painted.reset();
}

const ChordPresentation& CanvasView::presentation() const
{
    static const ChordPresentation silent = makeChordPresentation({});
    return _presentation ? *_presentation : silent;
}

void CanvasView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (_zoom != 1.0) {
        // Laid out at the view's size over the zoom and drawn scaled: the
        // copies of cached layers give way to drawing (they copy only one
        // to one), which a scaled picture needs anyway.
        painter.scale(_zoom, _zoom);
        drawRegion(painter, layoutRegion(event->region()), layoutWidth(), layoutHeight());
    } else {
        drawRegion(painter, event->region(), width(), height());
    }
    _painted = presentation();
    _paintedSize = size();
    _sincePaint.start();
}

namespace {

    // Each rectangle of region scaled by factor, grown to whole pixels.
    QRegion scaledRegion(const QRegion& region, double factor)
    {
        QRegion scaled;
        for (const QRect& rect : region) {
            const QRectF exact(
                rect.x() * factor, rect.y() * factor, rect.width() * factor, rect.height() * factor);
            scaled += exact.toAlignedRect().adjusted(-1, -1, 1, 1);
        }
        return scaled;
    }

} // namespace

QRegion CanvasView::viewRegion(const QRegion& layoutRegion) const
{
    return _zoom == 1.0 ? layoutRegion : scaledRegion(layoutRegion, _zoom) & rect();
}

QRegion CanvasView::layoutRegion(const QRegion& viewRegion) const
{
    if (_zoom == 1.0)
        return viewRegion;
    return scaledRegion(viewRegion, 1.0 / _zoom) & QRect(0, 0, qCeil(layoutWidth()), qCeil(layoutHeight()));
}

void CanvasView::drawRegion(QPainter& painter, const QRegion& region, double width, double height) const
{
    constexpr int kMostParts = 48;
    if (region.rectCount() <= kMostParts && region != QRegion(0, 0, qCeil(width), qCeil(height))) {
        drawParts(painter, std::vector<QRect>(region.begin(), region.end()), width, height);
        return;
    }
    drawRect(painter, width, height);
    drawQuietLine(painter);
}

void CanvasView::drawParts(
    QPainter& painter, const std::vector<QRect>& parts, double width, double height) const
{
    // Each under a clip of its own: one clip of several rectangles would
    // take the raster engine off its plain fills and copies, and draw the
    // edges of some strokes a level apart from a whole drawing.
    // The strip's texts are measured once for all parts.
    std::optional<StripFrame> frame;
    if (_stripMode && !parts.empty())
        frame = stripFrameFor(painter, width, height);
    for (const QRect& part : parts) {
        painter.save();
        painter.setClipRect(part);
        if (frame) {
            setRenderHints(painter);
            drawStrip(painter, width, height, *frame);
        } else {
            drawRect(painter, width, height);
        }
        drawQuietLine(painter);
        painter.restore();
    }
}

void CanvasView::setRenderHints(QPainter& painter)
{
    painter.setRenderHints(
        QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
}

void CanvasView::drawRect(QPainter& painter, double width, double height) const
{
    setRenderHints(painter);
    if (_stripMode)
        drawStrip(painter, width, height);
    else
        drawStandard(painter, width, height);
}

bool CanvasView::prepareBackground(const QPainter& painter, double width, double height,
    const std::string& key, const std::function<void(QPainter&)>& paint) const
{
    return _backgroundCache == BackgroundCache::Enabled
        && _background.prepare(painter, QRectF(0, 0, width, height), key, paint);
}

QRegion CanvasView::chordChangeArea(const ChordPresentation& before, const ChordPresentation& after,
    double width, double height, double pixelRatio) const
{
    if (_stripMode)
        return stripChordArea(width, height);
    return standardChangeArea(before, after, width, height, pixelRatio);
}

void CanvasView::updateChordArea()
{
    if (_nextFrame.isActive())
        return;
    if (_sincePaint.isValid()) {
        const qint64 left = kFrameIntervalMs * qint64 { 1'000'000 } - _sincePaint.nsecsElapsed();
        if (left > 0) {
            _nextFrame.start(static_cast<int>((left + 999'999) / 1'000'000));
            return;
        }
    }
    // A scaled picture draws everything directly; under a part's clip its
    // smoothed edges would not meet the rest exactly, so it is redrawn whole
    // (the strip: its chord area).
    if (!_painted || _paintedSize != size() || _zoom != 1.0) {
        if (_stripMode)
            update(viewRegion(stripChordArea(layoutWidth(), layoutHeight())));
        else
            update();
        return;
    }
    update(chordChangeArea(*_painted, presentation(), width(), height(), devicePixelRatioF()));
}

QString CanvasView::quietLine() const
{
    if (_midiAvailable || !presentation().notes.empty())
        return QString();
    return qs(presentation().noMidiLine);
}

QRectF CanvasView::quietLineRect(double width, double height) const
{
    if (_stripMode)
        return stripQuietLinePlace(width, height).rect;
    return { 68, 140, width - 136, 40 };
}

QFont CanvasView::quietLineFont() const { return InterfaceFont(_stripMode ? 10 : 13); }

QString CanvasView::quietLineText(double width, double height) const
{
    if (!_stripMode || quietLine().isEmpty())
        return quietLine();
    return stripQuietLinePlace(width, height).text;
}

// Only the live window shows it, over the empty chord area: pictures drawn
// with drawRect alone never do.
void CanvasView::drawQuietLine(QPainter& painter) const
{
    if (quietLine().isEmpty())
        return;
    const double width = layoutWidth();
    const double height = layoutHeight();
    if (_stripMode) {
        const QuietLinePlace place = stripQuietLinePlace(width, height);
        text(painter, place.text, place.rect, quietLineFont(), QColor::fromRgbF(0.72f, 0.72f, 0.72f),
            TextAlign::Center);
        return;
    }
    text(painter, quietLine(), quietLineRect(width, height), quietLineFont(), colors::secondaryText(),
        TextAlign::Center);
}

void CanvasView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_K && (event->modifiers() & Qt::ControlModifier)) {
        emit toggleScreenKeyboardRequested();
        event->accept();
        return;
    }
    // The canvas plays no notes itself.
    QWidget::keyPressEvent(event);
}

QString CanvasView::accessibleChordText() const { return qs(presentation().spoken); }

void CanvasView::announceChord()
{
    const QString text = accessibleChordText();
    if (text == accessibleName())
        return;
    // Qt raises the accessibility name-change event for it, which the
    // desktop's bridge passes on to screen readers.
    setAccessibleName(text);
}

QRectF CanvasView::staff(
    QPainter& painter, const QRectF& rect, const StaffBounds& bounds, StaffPicture picture) const
{
    if (!staffPictureAvailable())
        return {};
    const ChordPresentation& shown = presentation();
    if (picture == StaffPicture::Draw)
        drawStaffPicture(painter, rect, shown.staff);
    if (!_held)
        return drawStaffNotes(painter, rect, shown.staff, bounds, shown.melody);
    // A held chord's notes: ink at this opacity over the staff's white is
    // the secondary text colour.
    painter.save();
    painter.setOpacity(0.66);
    const QRectF reach = drawStaffNotes(painter, rect, shown.staff, bounds, shown.melody);
    painter.restore();
    return reach;
}

void CanvasView::piano(QPainter& painter, const QRectF& rect) const
{
    drawPianoKeys(painter, rect, presentation());
}

NoteChipRow CanvasView::chipRow(const QRectF& rect) const { return chipRowFor(presentation(), rect); }

NoteChipRow CanvasView::chipRowFor(const ChordPresentation& shown, const QRectF& rect) const
{
    std::vector<std::string> spellings;
    spellings.reserve(shown.chips.size());
    for (const NoteChip& note : shown.chips)
        spellings.push_back(note.spelling);
    return layoutNoteChips(
        spellings, rect.x(), rect.right(), compactText() ? LineSize::Compact : LineSize::Normal);
}

QRectF CanvasView::chipsReach(const ChordPresentation& shown, const QRectF& rect) const
{
    // The last chip may end past the row's right edge.
    const double right = std::max(rect.right(), chipRowFor(shown, rect).right());
    return QRectF(rect.x(), rect.y(), right - rect.x(), rect.height()).adjusted(-2, -2, 2, 2);
}

void CanvasView::noteStrip(QPainter& painter, const QRectF& rect) const
{
    const InfoLineMetrics& m = infoLineMetrics(compactText() ? LineSize::Compact : LineSize::Normal);
    const QFont font = InterfaceFontBold(m.chipFontSize);
    const QColor chipText = colors::ink();
    const NoteChipRow row = chipRow(rect);
    const std::vector<NoteChip>& chips = presentation().chips;
    // A chip and its text, inset as given; its smoothed edges reach a pixel
    // past its box.
    const auto chipAt = [&](const QRectF& chip, const QString& label, double insetX, const QColor& fill,
                            const QColor& ink) {
        if (!clipReaches(painter, chip.adjusted(-1, -1, 1, 1)))
            return;
        panel(painter, chip, m.chipRadius, fill);
        text(painter, label, chip.adjusted(insetX, m.chipInsetY, -insetX, -m.chipInsetY), font, ink,
            TextAlign::Center);
    };
    for (std::size_t i = 0; i < row.chips.size() && i < chips.size(); ++i) {
        const NoteChip& note = chips[i];
        // A held chord's chips are alike, lettered in the secondary colour.
        const bool root = note.root && !_held;
        chipAt(QRectF(row.chips[i].x, rect.y(), row.chips[i].width, rect.height()), qs(note.text),
            m.chipInsetX,
            root                        ? accentColor()
                : note.melody && !_held ? melodyColour().lighter(150)
                                        : colors::grey(0.93),
            root ? QColor(Qt::white) : heldOr(chipText));
    }
    // The notes that found no room are counted on a last chip.
    if (row.hidden > 0)
        chipAt(QRectF(row.more.x, rect.y(), row.more.width, rect.height()),
            QStringLiteral("+%1").arg(row.hidden), m.chipInsetX / 2, colors::grey(0.86), heldOr(chipText));
}

CanvasView::PlacedText CanvasView::intervalText(
    QPainter& painter, const ChordPresentation& shown, const QRectF& rect) const
{
    const InfoLineMetrics& m = infoLineMetrics(compactText() ? LineSize::Compact : LineSize::Normal);
    const QString line = qs(shown.intervalLine);
    return { line, rect,
        fittedFont(painter, line, rect, InterfaceFont(m.intervalFontSize), 0.7 * m.intervalFontSize),
        colors::secondaryText() };
}

CanvasView::PlacedText CanvasView::alternateText(
    QPainter& painter, const ChordPresentation& shown, const QRectF& rect) const
{
    if (shown.alternateLine.empty())
        return { {}, rect, {}, {} };
    const InfoLineMetrics& m = infoLineMetrics(compactText() ? LineSize::Compact : LineSize::Normal);
    const QString line = qs(shown.alternateLine);
    return { line, rect,
        fittedFont(painter, line, rect, InterfaceFont(m.alternateFontSize), 0.7 * m.alternateFontSize),
        heldOr(colors::grey(0.48)) };
}

void CanvasView::intervalLine(QPainter& painter, const QRectF& rect) const
{
    const PlacedText line = intervalText(painter, presentation(), rect);
    text(painter, line.string, line.box, line.font, line.colour);
}

void CanvasView::alternateLine(QPainter& painter, const QRectF& rect) const
{
    const PlacedText line = alternateText(painter, presentation(), rect);
    if (!line.string.isEmpty())
        text(painter, line.string, line.box, line.font, line.colour);
}

} // namespace orvane
