#pragma once

#include "spelling/staff_layout.h"

#include <QPainter>
#include <QPointF>
#include <QRectF>

#include <span>
#include <string_view>

namespace orvane {

// Draws the grand staff of the chord display in a rectangle: the staff
// picture with its clefs, the key signature, and the written notes with
// their accidentals, ledger lines and ottava marks. Where each goes comes
// from the staff placement (spelling/staff_layout); this only paints it.
// Notation images that are missing are left out: without the staff picture
// nothing is drawn at all.

// Whether the staff picture exists, without which no staff is drawn.
[[nodiscard]] bool staffPictureAvailable();

// The staff picture fitted and centred in rect, with written's key
// signature; no notes.
void drawStaffPicture(QPainter& painter, const QRectF& rect, const WrittenStaff& written);

// written's notes placed in the staff picture fitted in rect, kept within
// bounds: each note's accidental, head and ledger lines, rising, so a later
// note paints over an earlier one; a note whose MIDI number is in melody
// (ascending) is ringed in the melody colour; then the ottava marks.
// Returns the pixels all of it may cover, empty when nothing is drawn; it
// draws nothing under a clip it does not reach.
QRectF drawStaffNotes(QPainter& painter, const QRectF& rect, const WrittenStaff& written,
    const StaffBounds& bounds, std::span<const int> melody);

// The rectangle the staff picture is fitted into for written's notes: rect,
// or a smaller one where the placed notes, signs and ottava marks would
// leave bounds (fitStaff).
[[nodiscard]] QRectF fittedStaffRect(
    const QRectF& rect, const WrittenStaff& written, const StaffBounds& bounds);

// The pixels drawStaffNotes covers for the same staff, drawing nothing.
[[nodiscard]] QRectF staffNotesReach(
    const QRectF& rect, const WrittenStaff& written, const StaffBounds& bounds);

// An accidental sign of type ("sharp", "flat", "natural", "double-sharp",
// "double-flat": two flats side by side) centred at centre, sized by the
// staff's line gap.
void drawAccidental(QPainter& painter, std::string_view type, QPointF centre, double gap);

// A whole-note head centred at centre.
void drawWholeNote(QPainter& painter, QPointF centre, double gap);

// One ledger line centred at x, in the weight of the staff's own lines.
void drawLedgerLine(QPainter& painter, double y, double x, double gap);

// An ottava mark: its label, then a dashed line to a short hook toward the
// notes.
void drawOttava(QPainter& painter, const OttavaLine& line, double gap);

// An ottava staff beside the grand staff: the staff of its clef from the
// picture, moved, with the key signature, and the barlines joining it to
// the grand staff.
void drawExtraStaff(
    QPainter& painter, const StaffLayout& metrics, const StaffPlacement& placement, const ExtraStaff& extra);

} // namespace orvane
