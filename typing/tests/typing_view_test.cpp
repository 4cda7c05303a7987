#include "typing/typing_view.h"

#include "tests/qt/qt_test_application.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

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

    TEST(TypingView, PedalButtonIsGreenEitherWayAndSlightlyFainterWhenUp)
    {
        application();
        ChordPresentation shown = presentationOf({});
        TypingView view;
        view.setPresentation(&shown);
        const QPoint pedal(30, 52);
        const QColor up = render(view).pixelColor(pedal);
        shown = presentationOf({}, true);
        view.update();
        const QColor down = render(view).pixelColor(pedal);
        EXPECT_NEAR(down.red(), 5, 3);
        EXPECT_NEAR(down.green(), 148, 3);
        EXPECT_NEAR(down.blue(), 46, 3);
        // 0.88 of the green over the 0.125 grey of the surface.
        EXPECT_NEAR(up.green(), int(0.88 * 148 + 0.12 * 32), 3);
        EXPECT_GT(down.green(), up.green());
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
