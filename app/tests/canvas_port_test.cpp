#include "app/canvas_port.h"
#include "app/tests/app_test_support.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>

namespace orvane {
namespace {

    TEST(CanvasPort, PresentsOncePerChangeNeverPerPaint)
    {
        testing::application();
        FixedNoteSource notes;
        const std::unique_ptr<CanvasPort> port = makeCanvas(&notes, nullptr, [] {});
        port->widget()->resize(920, 438);
        const auto picture = [&] { return port->widget()->grab().toImage(); };

        struct Step {
            const char* what;
            std::function<void()> change;
            std::size_t computed;
        };
        const Step steps[] = {
            { "nothing changed", [&] { port->refresh(); }, 0 },
            { "a chord sounds",
                [&] {
                    notes = FixedNoteSource({ 60, 64, 67 });
                    port->refresh();
                },
                1 },
            { "the same chord", [&] { port->refresh(); }, 0 },
            { "the pedal goes down",
                [&] {
                    notes = FixedNoteSource({ 60, 64, 67 }, true);
                    port->refresh();
                },
                1 },
            { "a key", [&] { port->setKeyName("Eb"); }, 1 },
            { "the same key", [&] { port->setKeyName("Eb"); }, 0 },
            { "the strip", [&] { port->setStripMode(true); }, 0 },
            { "the standard layout", [&] { port->setStripMode(false); }, 0 },
            { "Chinese", [&] { port->setLanguage(Language::Chinese); }, 1 },
            { "Chinese again", [&] { port->setLanguage(Language::Chinese); }, 0 },
            { "silence",
                [&] {
                    notes = FixedNoteSource();
                    port->refresh();
                },
                1 },
        };
        QImage shown = picture();
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            const std::size_t before = port->presentationComputations();
            step.change();
            EXPECT_EQ(port->presentationComputations() - before, step.computed);
            const std::size_t presented = port->presentationComputations();
            QImage painted;
            for (int i = 0; i < 5; ++i)
                painted = picture();
            EXPECT_EQ(port->presentationComputations(), presented) << "painting presents nothing";
            // A new presentation is what the canvas then draws.
            if (step.computed > 0) {
                EXPECT_NE(painted, shown);
            }
            shown = painted;
        }
        EXPECT_EQ(port->keyName(), std::optional<std::string>("Eb"));
    }

} // namespace
} // namespace orvane
