/*
 * Checks the drawing toolkit by its visible results: which glyphs a font delivers, where ink lands
 * in a painted image, which size a fitted font gets, and which file a notation image is loaded
 * from. The helpers turn those results into numbers, such as missing glyphs or the first and last
 * inked column. Image lookup is tested on temporary folders filled by the test, then on the
 * bundled images. The last test sends key events to a canvas and counts the signals. All tests
 * share one application object, which the fixture sets up before the first of them.
 */
#include "display/tests/test_support.h"

#include "drawing/drawing_toolkit.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QKeyEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace orvane {
namespace {

    // The leading colons matter: inside orvane, plain testing means orvane::testing, the helpers'
    // namespace, not GoogleTest's.
    class Toolkit : public ::testing::Test {
    protected:
        // Qt needs a GUI application object before fonts and text can be used, so this runs once
        // ahead of the suite's tests.
        static void SetUpTestSuite() { testing::ensureApplication(); }
    };

    // Every glyph of the laid-out text comes from a font that has it; a
    // missing glyph would be index 0 in its run.
    int missingGlyphs(const QString& text, const QFont& font)
    {
        // Glyph runs exist only for lines that have been laid out, so one line is created between
        // beginLayout and endLayout.
        QTextLayout layout(text, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        int missing = 0;
        // Qt splits the text into a run for each font it falls back to, so all runs must be
        // searched, not just the first.
        for (const QGlyphRun& run : layout.glyphRuns()) {
            for (quint32 index : run.glyphIndexes()) {
                if (index == 0)
                    ++missing;
            }
        }
        return missing;
    }

    TEST_F(Toolkit, InterfaceTextsNeverShowMissingGlyphs)
    {
        // The texts mix Latin letters, musical signs and Chinese, which one face seldom covers. A
        // \U escape takes exactly eight digits, so the "dim" and the "7" after the double sharp
        // and double flat are ordinary text.
        const QString texts[] = {
            QStringLiteral("F\U0001D12Adim"),
            QStringLiteral("B\U0001D12B7"),
            QStringLiteral("其他叫法"),
            QStringLiteral("C♯ D♭ E♮"),
            QStringLiteral("延音  根音 低音 音 第一转位"),
        };
        const QFont fonts[]
            = { InterfaceFont(34), InterfaceFont(14), InterfaceFontBold(12), InterfaceFontBold(9.5) };
        for (const QString& text : texts) {
            for (const QFont& font : fonts) {
                SCOPED_TRACE(text.toStdString() + " at " + std::to_string(font.pointSizeF()));
                // The count is taken after fallback, so a glyph may come from another family in
                // the font's list or from the system.
                EXPECT_EQ(missingGlyphs(text, font), 0);
            }
        }
    }

    TEST_F(Toolkit, GlyphFontIsBundledAndAskedForAfterTheInterfaceFace)
    {
        const QString music = ensureGlyphFonts();
        ASSERT_FALSE(music.isEmpty());
        const QStringList families = InterfaceFont(12).families();
        // An assert, because the indexing below would run past the end of a shorter list.
        ASSERT_GE(families.size(), 3);
        EXPECT_EQ(families[1], music);
        EXPECT_EQ(families[2], QString::fromUtf8(kChineseFamily));
    }

    TEST_F(Toolkit, MissingInterfaceFaceFallsBackToTheSystemFont)
    {
        // With the face installed no fallback takes place, so there would be nothing to check.
        if (QFontDatabase::hasFamily(QStringLiteral("Avenir Next")))
            GTEST_SKIP() << "the interface face is installed here";
        // QFontInfo gives the family really in use, which can differ from the one the system font
        // asks for.
        const QString system = QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family();
        const QFont regular = InterfaceFont(15);
        EXPECT_EQ(regular.families().first(), system);
        EXPECT_EQ(regular.weight(), QFont::Normal);
        // The fallback must keep the requested weight, and the bold variant means DemiBold rather
        // than Bold.
        EXPECT_EQ(InterfaceFont(15, QFont::Medium).weight(), QFont::Medium);
        const QFont bold = InterfaceFontBold(12);
        EXPECT_EQ(bold.families().first(), system);
        EXPECT_EQ(bold.weight(), QFont::DemiBold);
        // Sizes are view points: 15 points of text are 15 pixels on a 96 dpi image.
        QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
        EXPECT_NEAR(QFontInfo(regular).pixelSize(), 15, 1);
    }

    // Columns of an image that hold any ink darker than mid grey.
    std::pair<int, int> inkColumns(const QImage& image)
    {
        // The start values lie outside the image so that the first dark pixel replaces both.
        // Without any ink the result is { width, -1 }, which makes last - first + 1 negative or
        // zero.
        int first = image.width();
        int last = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qGray(image.pixel(x, y)) < 128) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
            }
        }
        return { first, last };
    }

    TEST_F(Toolkit, AWordTooWideForItsBoxIsSetSmallerNeverCut)
    {
        // A narrow box (a compact chip, a piano key in a small window) must
        // still show the whole word, set smaller, never its first letters only.
        const auto inkWidth = [](double boxWidth) {
            // The image extends past a narrow box on both sides, so ink that spills out of the box
            // is measured too.
            QImage image(120, 30, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            text(painter, QStringLiteral("C#m7"), QRectF(40, 4, boxWidth, 20), InterfaceFontBold(12),
                Qt::black, TextAlign::Center);
            // Painting must be finished before the pixels are read.
            painter.end();
            const auto [first, last] = inkColumns(image);
            return last - first + 1;
        };
        const int whole = inkWidth(80);
        // If the whole word spans 40 columns, this box is 28 wide and the ink must span 24 to 32
        // columns.
        const int narrow = inkWidth(0.7 * whole);
        EXPECT_GE(narrow, 0.6 * whole) << "the end of the word was cut off";
        EXPECT_LE(narrow, 0.75 * whole + 2) << "the word was not set smaller";
    }

    TEST_F(Toolkit, ColoursByValue)
    {
        // QColor compares its stored components exactly, so even a small change to a colour fails
        // here.
        EXPECT_EQ(accentColor(), QColor::fromRgbF(0.86f, 0.24f, 0.17f));
        EXPECT_EQ(colors::ink(), QColor::fromRgbF(0.12f, 0.12f, 0.11f));
        EXPECT_EQ(colors::secondaryText(), QColor::fromRgbF(0.42f, 0.41f, 0.38f));
        EXPECT_EQ(colors::background(), QColor::fromRgbF(0.975f, 0.975f, 0.975f));
        EXPECT_EQ(colors::panelFill(), QColor::fromRgbF(0.995f, 0.995f, 0.995f));
        EXPECT_EQ(colors::panelBorder(), QColor::fromRgbF(0.88f, 0.88f, 0.88f));
    }

    TEST_F(Toolkit, TextWrapsInsideItsBoxAndShowsOnlyWholeLines)
    {
        const QFont font = InterfaceFont(14);
        const QString words
            = QStringLiteral("R root   3 tone   5 tone   b7 tone   9 tone   #11 tone   13 tone");
        // Room for one and a half lines: the second line is left out, not cut.
        const QImage image = testing::paint(200, 100,
            [&](QPainter& painter) { text(painter, words, QRectF(10, 10, 120, 26), font, Qt::black); });
        EXPECT_GT(testing::darkPixels(image, 10, 10, 120, 18), 30);
        // The limit of 250 counts even faint antialiased traces, so any sliver of a second line
        // from row 28 down would show. The next check does the same to the right of the box, which
        // ends at 130.
        EXPECT_EQ(testing::darkPixels(image, 0, 28, 200, 72, 250), 0);
        EXPECT_EQ(testing::darkPixels(image, 131, 0, 69, 100, 250), 0);

        // Given room, the words wrap onto further lines within the width.
        const QImage tall = testing::paint(200, 100,
            [&](QPainter& painter) { text(painter, words, QRectF(10, 10, 120, 90), font, Qt::black); });
        // Rows 45 to 85 lie below the first line, so ink there proves that the text went on.
        EXPECT_GT(testing::darkPixels(tall, 10, 45, 120, 40), 30);
        EXPECT_EQ(testing::darkPixels(tall, 131, 0, 69, 100, 250), 0);
    }

    TEST_F(Toolkit, FittedFontShrinksOnlyWhatDoesNotFit)
    {
        // The painter needs a device for its text metrics; nothing is drawn on this one.
        QImage scratch(10, 10, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&scratch);
        const QFont base = InterfaceFont(34);
        const QString symbol = QStringLiteral("Cdim(add9,b9,add11,3)");
        // With 4 points to spare the text fits, so the very same font must come back.
        const double wide = textWidth(painter, symbol, base) + 4;
        EXPECT_EQ(fittedFont(painter, symbol, QRectF(0, 0, wide, 58), base, 20), base);

        const QRectF narrow(0, 0, wide * 0.8, 58);
        const QFont smaller = fittedFont(painter, symbol, narrow, base, 20);
        EXPECT_LT(smaller.pointSizeF(), base.pointSizeF());
        EXPECT_LE(textWidth(painter, symbol, smaller), narrow.width());

        // Never below the floor, even when the text still does not fit.
        const QFont floor = fittedFont(painter, symbol, QRectF(0, 0, 40, 58), base, 20);
        // A box 40 wide is far too small, so the result stops at the last argument, 20, and the
        // text overflows.
        EXPECT_DOUBLE_EQ(floor.pointSizeF(), InterfaceFont(20).pointSizeF());
    }

    void writeSvg(const QString& path)
    {
        // A failed assert leaves only this helper, not the test that called it. The file is
        // flushed and closed when it goes out of scope.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 30 60" width="30" height="60">)"
                   R"(<rect width="30" height="60" fill="#000"/></svg>)");
    }

    void writePng(const QString& path, int width, int height)
    {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(Qt::black);
        ASSERT_TRUE(image.save(path, "PNG"));
    }

    // Each format has its own size, so the size reveals which file was chosen: 30 x 60 for the
    // SVG, 40 x 20 pixels for @2x and 10 x 30 for the plain PNG.
    TEST_F(Toolkit, NotationAssetPrefersSvgThenRetinaPngThenPng)
    {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        writeSvg(dir.filePath("all.svg"));
        writePng(dir.filePath("all@2x.png"), 40, 20);
        writePng(dir.filePath("all.png"), 10, 30);
        writePng(dir.filePath("pngs@2x.png"), 40, 20);
        writePng(dir.filePath("pngs.png"), 10, 30);
        writePng(dir.filePath("plain.png"), 10, 30);

        NotationAssetCache cache(dir.path());
        const auto all = cache.asset("all");
        ASSERT_TRUE(all);
        EXPECT_TRUE(all->isVector());
        EXPECT_EQ(all->size(), QSizeF(30, 60));
        const auto pngs = cache.asset("pngs");
        ASSERT_TRUE(pngs);
        EXPECT_FALSE(pngs->isVector());
        EXPECT_EQ(pngs->size(), QSizeF(20, 10)); // twice the density
        const auto plain = cache.asset("plain");
        ASSERT_TRUE(plain);
        EXPECT_EQ(plain->size(), QSizeF(10, 30));
        // Loaded images are kept.
        EXPECT_EQ(cache.asset("all"), all);
    }

    TEST_F(Toolkit, NotationAssetMissesAreNotCachedAndBrokenFilesGiveNothing)
    {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        NotationAssetCache cache(dir.path());
        // The name is asked for twice before the file exists; if a miss were remembered, the
        // lookup after writePng would fail.
        EXPECT_FALSE(cache.asset("later"));
        EXPECT_FALSE(cache.asset("later"));
        writePng(dir.filePath("later.png"), 8, 8);
        EXPECT_TRUE(cache.asset("later"));

        // A broken SVG decides: the PNG after it is not tried.
        QFile broken(dir.filePath("broken.svg"));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("not an svg");
        // Closing writes the buffered bytes out, so the cache reads the broken content and not an
        // empty file.
        broken.close();
        writePng(dir.filePath("broken.png"), 8, 8);
        EXPECT_FALSE(cache.asset("broken"));
        EXPECT_FALSE(cache.asset(""));
    }

    TEST_F(Toolkit, BundledNotationImagesLoad)
    {
        for (const char* name : { "grand-staff-compact", "notehead-whole", "accidental-sharp",
                 "accidental-flat", "accidental-natural", "accidental-double-sharp" }) {
            SCOPED_TRACE(name);
            const auto image = notationAsset(name);
            // An assert, since the image is dereferenced next.
            ASSERT_TRUE(image);
            EXPECT_TRUE(image->isVector());
            EXPECT_GT(image->size().height(), 0);
        }
        EXPECT_EQ(notationAsset("grand-staff-compact")->size(), QSizeF(248, 200));
        // The notehead is checked by its proportions, width over height, so it may be stored at
        // any scale.
        EXPECT_NEAR(notationAsset("notehead-whole")->size().width()
                / notationAsset("notehead-whole")->size().height(),
            1.42, 1e-3);
        EXPECT_FALSE(notationAsset("accidental-double-flat")); // drawn as two flats
    }

    TEST_F(Toolkit, CtrlKAsksForTheKeyboardPanelAndKAloneDoesNot)
    {
        CanvasView canvas;
        int requests = 0;
        QObject::connect(&canvas, &CanvasView::toggleScreenKeyboardRequested, [&] { ++requests; });
        QKeyEvent plain(QEvent::KeyPress, Qt::Key_K, Qt::NoModifier, QStringLiteral("k"));
        // sendEvent delivers the event before it returns, so the counter can be read straight away
        // without an event loop.
        QCoreApplication::sendEvent(&canvas, &plain);
        EXPECT_EQ(requests, 0);
        // With Ctrl held, the K key yields the control character 0x0b as its text, so the shortcut
        // has to be recognised by key and modifier, not by the letter.
        QKeyEvent shortcut(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier, QStringLiteral("\x0b"));
        QCoreApplication::sendEvent(&canvas, &shortcut);
        EXPECT_EQ(requests, 1);
        // Ctrl with another key must leave the count at 1.
        QKeyEvent other(QEvent::KeyPress, Qt::Key_J, Qt::ControlModifier);
        QCoreApplication::sendEvent(&canvas, &other);
        EXPECT_EQ(requests, 1);
    }

} // namespace
} // namespace orvane
