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

    // The pixels a placed staff's notes cover: their heads with the ring of
    // a melody note, their signs and ledger lines, the ottavas with their
    // labels.
    QRectF notesReach(const StaffPlacement& placement, double gap)
    {
        QRectF reach;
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

    // The ledger lines of a note, counted where it is drawn (which an
    // ottava may have moved).
    int ledgerCount(const PlacedNote& note)
    {
        if (note.step <= -2)
            return -note.step / 2;
        return note.step >= 10 ? (note.step - 10) / 2 + 1 : 0;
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
    const QRectF reach = notesReach(placement, gap);
    if (!clipReaches(painter, reach))
        return reach;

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
        for (int ledgers = ledgerCount(note); ledgers > 0 && nextLedger != placement.ledgerLines.end();
             --ledgers, ++nextLedger)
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

QRectF staffNotesReach(const QRectF& rect, const WrittenStaff& written, const StaffBounds& bounds)
{
    if (!staffPictureAvailable())
        return {};
    const StaffLayout metrics = metricsFor(rect);
    return notesReach(placeStaff(metrics, written, bounds), metrics.gap);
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
    const QPaintDevice* device = painter.device();
    const double ratio = device ? device->devicePixelRatioF() : 1.0;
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

} // namespace orvane
