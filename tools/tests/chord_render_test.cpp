// orvane-chord --png / --svg driven in-process: sizes, formats and the
// arguments it refuses.

#include "display/tests/test_support.h"
#include "drawing/drawing_toolkit.h"
#include "tools/chord_modes.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane {
namespace {

    class ChordRender : public ::testing::Test {
    protected:
        static void SetUpTestSuite() { testing::ensureApplication(); }
    };

    int runRender(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), "orvane-chord");
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        return RunRenderMode(static_cast<int>(arguments.size()), argv.data());
    }

    TEST_F(ChordRender, ChordPicturesAtTheirDefaultAndChosenSizes)
    {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        struct Case {
            std::vector<std::string> options;
            QSize size;
        };
        const Case cases[] = {
            { { "60", "64", "67" }, { 920, 438 } },
            { { "--strip", "C3", "E3", "G3" }, { 1440, 100 } },
            { { "--size", "640x300", "--key", "D", "--lang", "zh", "F#2", "62", "A3" }, { 640, 300 } },
            { { "--strip", "--size", "2560x100", "--sustain" }, { 2560, 100 } },
        };
        int index = 0;
        for (const Case& c : cases) {
            const std::string path = dir.filePath(QStringLiteral("chord%1.png").arg(index++)).toStdString();
            SCOPED_TRACE(path);
            std::vector<std::string> arguments { "--png", path };
            arguments.insert(arguments.end(), c.options.begin(), c.options.end());
            ASSERT_EQ(runRender(arguments), 0);
            const QImage image(QString::fromStdString(path));
            EXPECT_EQ(image.size(), c.size);
        }

        // The standard picture of C major: root key in the accent colour.
        const QImage major(dir.filePath("chord0.png"));
        const double keyWidth = 920.0 / 52;
        EXPECT_TRUE(
            testing::near(major.pixelColor(static_cast<int>(23.5 * keyWidth), 344 + 70), accentColor()));
    }

    TEST_F(ChordRender, ChordPictureAsSvg)
    {
        QTemporaryDir dir;
        const std::string path = dir.filePath("chord.svg").toStdString();
        ASSERT_EQ(runRender({ "--svg", path, "--key", "Bb", "58", "62", "65", "68" }), 0);
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray svg = file.readAll();
        EXPECT_TRUE(svg.contains("<svg"));
        EXPECT_TRUE(svg.contains("viewBox=\"0 0 920 438\""));
        // Texts are outlines, so the picture does not depend on the viewer's fonts.
        EXPECT_FALSE(svg.contains("<text"));
    }

    TEST_F(ChordRender, ChordPictureRejectsBadArgumentsAndWritesNothing)
    {
        QTemporaryDir dir;
        const std::string path = dir.filePath("bad.png").toStdString();
        const std::vector<std::vector<std::string>> cases = {
            { "--png", path, "--key", "H", "60" },
            { "--png", path, "--size", "0x100", "60" },
            { "--png", path, "--size", "wide", "60" },
            { "--png", path, "--lang", "fr", "60" },
            { "--png", path, "128" },
            { "--png", path, "X9" },
            { "--png", path, "--frobnicate" },
            { "--png" },
            { "60", "64" },
        };
        for (const auto& arguments : cases) {
            SCOPED_TRACE(arguments.back());
            EXPECT_EQ(runRender(arguments), 2);
            EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
        }
        // A file that cannot be written is a failure, not a success.
        EXPECT_EQ(runRender({ "--png", dir.filePath("missing/folder/x.png").toStdString(), "60" }), 1);
    }

} // namespace
} // namespace orvane
