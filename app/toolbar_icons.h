#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

class QToolButton;
class QWidget;

namespace orvane {

// The text colour of toolbar symbols, and the orange of "new version".
[[nodiscard]] QColor toolbarSymbolColor();
[[nodiscard]] QColor updateAvailableColor();

// A toolbar symbol of our own (resources/icons/<symbol>.svg) drawn in the
// colour at 15 points, sharp at device pixel ratios 1 and 2; a null icon
// when there is no such symbol.
[[nodiscard]] QIcon ToolbarSymbolImage(
    const QString& symbol, const QString& description, const QColor& color = toolbarSymbolColor());

// Shows the icon alone on the button; without an icon, the fallback title
// (an empty fallback leaves the button as it was).
void applyToolbarIcon(QToolButton* button, const QIcon& icon, const QString& fallbackTitle);
// What assistive technology reads for a header control: its name, and its
// tool tip (the description its symbol was made with) as the description.
void describeControl(QWidget* control, const QString& name);

// The 18 × 18 language icon: "文" with a small "A" at its upper right,
// brighter (0.92) while the interface is Chinese than in English (0.7).
[[nodiscard]] QIcon TranslationIconImage(bool chineseShown);
[[nodiscard]] QImage translationIconPicture(bool chineseShown, qreal devicePixelRatio);

} // namespace orvane
