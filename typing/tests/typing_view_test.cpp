#include "typing/typing_view.h"

#include "tests/qt/qt_test_application.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

namespace orvane {
namespace {

    QApplication& application() { return testing::qtTestApplication(); }

    ChordPresentation presentationOf(std::set<int> notes, bool sustain = false)
    {
        return makeChordPresentation({ std::move(notes), sustain, std::nullopt, Language::English, {} });
    }

    const QColor kAccent(219, 61, 43);

    QImage render(TypingView& view) { return view.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    bool near(QColor a, QColor b)
    {
        return std::abs(a.red() - b.red()) < 8 && std::abs(a.green() - b.green()) < 8
            && std::abs(a.blue() - b.blue()) < 8;
    }

    // A point on each white key below the black keys, and on each black key.
    QPoint whiteKey(int index) { return { 146 + 38 * index + 17, 110 }; }
    QPoint blackKey(double left) { return { int(left) + 17, 60 }; }

    TEST(TypingView, LightsTheKeysOfSoundingNotesAtTheCurrentBase)
    {
        application();
        struct Row {
            std::int64_t base;
            std::set<int> notes;
            std::vector<int> litWhite; // home-row indices
            std::vector<double> litBlack; // left edges of black keys
        };
        const Row rows[] = {
            { 60, { 60, 64, 67 }, { 0, 2, 4 }, {} }, { 72, { 72 }, { 0 }, {} }, // after X, A lights for 72
            { 72, { 60 }, {}, {} }, // 60 is below the range now
            { 60, { 61, 75 }, {}, { 172.6, 476.6 } },
            { 60, { 77 }, { 10 }, {} }, // ' is the eleventh white key
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.base);
            const ChordPresentation shown = presentationOf(row.notes);
            TypingView view;
            view.setPresentation(&shown);
            view.setKeyboardBase(row.base);
            const QImage image = render(view);
            ASSERT_EQ(image.size(), QSize(608, 198));
            for (int i = 0; i < 11; ++i) {
                const bool lit = std::find(row.litWhite.begin(), row.litWhite.end(), i) != row.litWhite.end();
                EXPECT_EQ(near(image.pixelColor(whiteKey(i)), kAccent), lit) << "white key " << i;
                if (!lit) {
                    EXPECT_TRUE(near(image.pixelColor(whiteKey(i)), Qt::white)) << "white key " << i;
                }
            }
            for (double left : { 172.6, 210.6, 286.6, 324.6, 362.6, 438.6, 476.6 }) {
                const bool lit
                    = std::find(row.litBlack.begin(), row.litBlack.end(), left) != row.litBlack.end();
                EXPECT_EQ(near(image.pixelColor(blackKey(left)), kAccent), lit) << "black key at " << left;
            }
        }
    }

    // Relative luminance of an opaque colour, as contrast ratios use it.
    double luminance(const QColor& colour)
    {
        const auto linear
            = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF())
            + 0.0722 * linear(colour.blueF());
    }

    TEST(TypingView, PedalKeyHeldStandsClearlyApartFromReleased)
    {
        application();
        ChordPresentation shown = presentationOf({});
        TypingView view;
        view.setPresentation(&shown);
        const QPoint pedal(30, 52);
        const QPoint edge(24, 65); // on the key's left edge
        const QImage released = render(view);
        shown = presentationOf({}, true);
        view.update();
        const QImage held = render(view);
        const QColor down = held.pixelColor(pedal);
        EXPECT_NEAR(down.red(), 5, 3);
        EXPECT_NEAR(down.green(), 148, 3);
        EXPECT_NEAR(down.blue(), 46, 3);
        const QColor up = released.pixelColor(pedal);
        const double contrast = (luminance(down) + 0.05) / (luminance(up) + 0.05);
        EXPECT_GE(contrast, 3.0) << up.name().toStdString();
        // Released, the key keeps its green outline.
        EXPECT_GT(released.pixelColor(edge).green(), 2 * released.pixelColor(edge).red());
        EXPECT_GT(released.pixelColor(edge).green(), 70);
    }

    TEST(TypingView, CaptionsGoThroughTheTranslator)
    {
        application();
        TypingView view;
        QStringList asked;
        view.setTranslator([&](const QString& language, const QString& text) {
            asked << language + QLatin1Char(':') + text;
            return text;
        });
        view.setLanguage(QStringLiteral("zh"));
        render(view);
        EXPECT_TRUE(asked.contains(QStringLiteral("zh:INPUT")));
        EXPECT_TRUE(asked.contains(QStringLiteral("zh:sustain  tab")));
        EXPECT_TRUE(asked.contains(QStringLiteral("zh:Octave")));
        EXPECT_TRUE(asked.contains(QStringLiteral("zh:HOME ROW PLAYS NOTES")));
        EXPECT_FALSE(asked.contains(QStringLiteral("zh:Z  \u2212")));
    }

} // namespace
} // namespace orvane
