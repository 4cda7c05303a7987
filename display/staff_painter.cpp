#include "display/staff_painter.h"

#include "display/canvas_painting.h"
#include "drawing/drawing_toolkit.h"

#include <QPen>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace orvane {

namespace {

    constexpr char kStaffPicture[] = "grand-staff-compact";

    // Heights of the accidental images in gaps and their vertical offsets; a
    // flat's image sits a little above the note so its bowl meets the line.
    struct AccidentalBox {
        double height;
        double offset;
    };

    AccidentalBox accidentalBox(std::string_view type)
    {
        if (type == "double-sharp")
            return { 0.93, 0 };
        if (type == "natural")
            return { 1.71, 0 };
        if (type == "flat")
            return { 2.28, -0.08 };
        return { 1.9, 0 };
    }

    // The images a sign is drawn from and where each goes: a double flat is
    // two flats side by side.
    template <typename Use>
    void accidentalImages(std::string_view type, QPointF centre, double gap, const Use& use)
    {
        if (type == "double-flat") {
            accidentalImages("flat", { centre.x() - 0.26 * gap, centre.y() }, gap, use);
            accidentalImages("flat", { centre.x() + 0.26 * gap, centre.y() }, gap, use);
            return;
        }
        const auto image = notationAsset("accidental-" + std::string(type));
        if (!image)
            return;
        const AccidentalBox box = accidentalBox(type);
        const double h = box.height * gap;
        const QSizeF size = image->size();
        const double w = size.height() > 0 ? h * (size.width() / size.height()) : h * 0.34;
        use(*image, QRectF(centre.x() - w / 2, centre.y() + box.offset * gap - h / 2, w, h));
    }

    QRectF wholeNoteRect(QPointF centre, double gap)
    {
        const double h = StaffDesign::noteHeadHeight * gap;
        const double w = StaffDesign::noteHeadAspect * h;
        return { centre.x() - w / 2, centre.y() - h / 2, w, h };
    }

    StaffLayout metricsFor(const QRectF& rect)
    {
        return staffMetricsForRect(rect.x(), rect.y(), rect.width(), rect.height());
    }

    // Where the picture's half for an ottava staff lies, in design units:
    // between its barlines, above or below the middle of the grand staff.
    constexpr double kExtraLeft = 9.74;
    constexpr double kExtraRight = 242.76;
    constexpr double kBarlineWidth = 1.24;
    constexpr double kStaffMiddle = 107;

    QRectF extraStaffRect(const StaffLayout& metrics, const ExtraStaff& extra)
    {
        const double s = metrics.unitScale;
        const double top = extra.treble ? 0 : kStaffMiddle;
        const double bottom = extra.treble ? kStaffMiddle : StaffDesign::canvasHeight;
        return QRectF(metrics.x0 + kExtraLeft * s, metrics.y0 + extra.offset + top * s,
            (kExtraRight - kExtraLeft) * s, (bottom - top) * s);
    }

    // The pixels a placed staff's notes cover: the ottava staves, the
    // heads with the ring of a melody note, their signs and ledger lines,
    // the ottavas with their labels.
    QRectF notesReach(const StaffLayout& metrics, const StaffPlacement& placement)
    {
        const double gap = metrics.gap;
        QRectF reach;
        for (const ExtraStaff& extra : placement.extraStaves)
            reach |= extraStaffRect(metrics, extra).adjusted(-8 * metrics.unitScale, 0, 2, 0);
        for (const PlacedNote& note : placement.notes)
            reach |= wholeNoteRect({ note.x, note.y }, gap).adjusted(-4, -4, 4, 4);
        for (const PlacedAccidental& sign : placement.accidentals)
            accidentalImages(AccidentalTypeName(sign.type), { sign.centre.x, sign.centre.y }, gap,
                [&](const NotationImage&, const QRectF& rect) { reach |= rect; });
        const double ledgerHalf = StaffDesign::ledgerHalfWidth * gap;
        for (const LedgerLine& ledger : placement.ledgerLines)
            reach |= QRectF(ledger.x - ledgerHalf, ledger.y - gap / 2, 2 * ledgerHalf, gap);
        for (const OttavaLine& line : placement.ottavas)
            reach
                |= QRectF(line.left, line.y - 1.5 * gap, std::max(line.right - line.left, 10 * gap), 3 * gap);
        return reach.isEmpty() ? reach : reach.adjusted(-2, -2, 2, 2);
    }

    // A melody note's ring, around its head.
    void drawMelodyRing(QPainter& painter, const PlacedNote& note, double gap)
    {
        const QRectF box = wholeNoteRect({ note.x, note.y }, gap);
        painter.setPen(QPen(melodyColour(), 1.6));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(note.x, note.y), 0.5 * box.width() + 2.5, 0.5 * box.height() + 2.5);
    }

} // namespace

bool staffPictureAvailable() { return notationAsset(kStaffPicture) != nullptr; }

void drawStaffPicture(QPainter& painter, const QRectF& rect, const WrittenStaff& written)
{
    const auto picture = notationAsset(kStaffPicture);
    if (!picture)
        return;
    const StaffLayout metrics = metricsFor(rect);
    picture->draw(painter, QRectF(metrics.x0, metrics.y0, metrics.width, metrics.height));

    const StaffPlacement placement
        = placeStaff(metrics, WrittenStaff { written.keySignature, written.flatSignature, {}, 0 });
    for (const PlacedKeyMark& mark : placement.keySignature) {
        drawAccidental(painter, AccidentalTypeName(mark.type), { mark.treble.x, mark.treble.y }, metrics.gap);
        drawAccidental(painter, AccidentalTypeName(mark.type), { mark.bass.x, mark.bass.y }, metrics.gap);
    }
}

QRectF drawStaffNotes(QPainter& painter, const QRectF& rect, const WrittenStaff& written,
    const StaffBounds& bounds, std::span<const int> melody)
{
    if (!staffPictureAvailable())
        return {};
    const StaffLayout metrics = metricsFor(rect);
    const StaffPlacement placement = placeStaff(metrics, written, bounds);
    const double gap = metrics.gap;
    const QRectF reach = notesReach(metrics, placement);
    if (!clipReaches(painter, reach))
        return reach;
    for (const ExtraStaff& extra : placement.extraStaves)
        drawExtraStaff(painter, metrics, placement, extra);

    // Each note draws its accidental, its head, then its ledger lines, so a
    // later note paints over an earlier one as the notes rise.
    auto nextAccidental = placement.accidentals.begin();
    auto nextLedger = placement.ledgerLines.begin();
    const auto sign = [&](const PlacedAccidental& placed) {
        drawAccidental(painter, AccidentalTypeName(placed.type), { placed.centre.x, placed.centre.y }, gap);
    };
    for (const PlacedNote& note : placement.notes) {
        if (nextAccidental != placement.accidentals.end() && nextAccidental->treble == note.treble
            && nextAccidental->centre.y == note.y) {
            sign(*nextAccidental);
            ++nextAccidental;
        }
        drawWholeNote(painter, { note.x, note.y }, gap);
        if (std::binary_search(melody.begin(), melody.end(), note.midi))
            drawMelodyRing(painter, note, gap);
        // Counted where the note is drawn, which an ottava may have moved.
        for (int ledgers = LedgerLinesAtStep(note.step);
             ledgers > 0 && nextLedger != placement.ledgerLines.end(); --ledgers, ++nextLedger)
            drawLedgerLine(painter, nextLedger->y, nextLedger->x, gap);
    }
    for (; nextAccidental != placement.accidentals.end(); ++nextAccidental)
        sign(*nextAccidental);
    for (; nextLedger != placement.ledgerLines.end(); ++nextLedger)
        drawLedgerLine(painter, nextLedger->y, nextLedger->x, gap);

    for (const OttavaLine& line : placement.ottavas)
        drawOttava(painter, line, gap);
    return reach;
}

QRectF fittedStaffRect(const QRectF& rect, const WrittenStaff& written, const StaffBounds& bounds)
{
    // The picture keeps its place unless the notes would leave the bounds.
    if (written.notes.empty())
        return rect;
    const StaffLayout usual = metricsFor(rect);
    const StaffLayout fitted = fitStaff(rect.x(), rect.y(), rect.width(), rect.height(), written, bounds);
    if (fitted.unitScale == usual.unitScale && fitted.x0 == usual.x0 && fitted.y0 == usual.y0)
        return rect;
    return QRectF(fitted.x0, fitted.y0, fitted.width, fitted.height);
}

QRectF staffNotesReach(const QRectF& rect, const WrittenStaff& written, const StaffBounds& bounds)
{
    if (!staffPictureAvailable())
        return {};
    const StaffLayout metrics = metricsFor(rect);
    return notesReach(metrics, placeStaff(metrics, written, bounds));
}

void drawAccidental(QPainter& painter, std::string_view type, QPointF centre, double gap)
{
    accidentalImages(type, centre, gap, [&](const NotationImage& image, const QRectF& rect) {
        // An image's smoothed edges reach a pixel past its box.
        if (clipReaches(painter, rect.adjusted(-1, -1, 1, 1)))
            image.draw(painter, rect);
    });
}

void drawWholeNote(QPainter& painter, QPointF centre, double gap)
{
    const auto head = notationAsset("notehead-whole");
    const QRectF box = wholeNoteRect(centre, gap);
    if (head && clipReaches(painter, box.adjusted(-1, -1, 1, 1)))
        head->draw(painter, box);
}

void drawLedgerLine(QPainter& painter, double y, double x, double gap)
{
    // In the staff picture's colour and weight, so a ledger line reads as
    // one more line of the staff; laid on whole device pixels, because a
    // line smeared over two rows looks lighter than the staff's own.
    const double ratio = pixelRatioOf(painter);
    const double rows
        = std::max(1.0, std::round(StaffDesign::staffLineWeight / StaffDesign::gap * gap * ratio));
    const double top = std::round(y * ratio - rows / 2) / ratio;
    painter.fillRect(QRectF(x - StaffDesign::ledgerHalfWidth * gap, top,
                         2 * StaffDesign::ledgerHalfWidth * gap, rows / ratio),
        colors::staffLine());
}

void drawOttava(QPainter& painter, const OttavaLine& line, double gap)
{
    const QColor ink = colors::ink();
    QFont font = InterfaceFontBold(1.05 * gap);
    font.setItalic(true);
    const QString label = qs(line.label());
    const double labelWidth = textWidth(painter, label, font);
    text(painter, label, QRectF(line.left, line.y - 0.75 * gap, labelWidth + 2, 1.5 * gap), font, ink);
    const double start = line.left + labelWidth + 0.35 * gap;
    if (start >= line.right)
        return;
    QPen pen(ink, 1.0, Qt::DashLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const double hook = line.treble ? 0.6 * gap : -0.6 * gap;
    painter.drawLine(QPointF(start, line.y), QPointF(line.right, line.y));
    pen.setStyle(Qt::SolidLine);
    painter.setPen(pen);
    painter.drawLine(QPointF(line.right, line.y), QPointF(line.right, line.y + hook));
}

void drawExtraStaff(
    QPainter& painter, const StaffLayout& metrics, const StaffPlacement& placement, const ExtraStaff& extra)
{
    const auto picture = notationAsset(kStaffPicture);
    if (!picture)
        return;
    painter.save();
    painter.setClipRect(extraStaffRect(metrics, extra), Qt::IntersectClip);
    picture->draw(painter, QRectF(metrics.x0, metrics.y0 + extra.offset, metrics.width, metrics.height));
    painter.restore();
    const double s = metrics.unitScale;
    const double line = StaffDesign::staffLineWeight * s;
    const double near = extra.treble ? metrics.trebleTop : metrics.bassTop + 4 * metrics.gap;
    const double far = extra.treble ? extra.top : extra.top + 4 * metrics.gap;
    const double top = std::min(near, far) - line / 2;
    const double height = std::abs(near - far) + line;
    for (const double x : { StaffDesign::linesLeft, kExtraRight })
        painter.fillRect(QRectF(metrics.x0 + x * s, top, kBarlineWidth * s, height), colors::staffLine());
    for (const PlacedKeyMark& mark : placement.keySignature) {
        const StaffPoint at = extra.treble ? mark.treble : mark.bass;
        drawAccidental(painter, AccidentalTypeName(mark.type), { at.x, at.y + extra.offset }, metrics.gap);
    }
}

} // namespace orvane
