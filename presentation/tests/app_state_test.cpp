#include "presentation/app_state.h"

#include <gtest/gtest.h>

#include <array>

namespace orvane {
namespace {

    // How often each field's observers ran.
    struct Counts {
        std::array<int, kAppFieldCount> calls {};
        explicit Counts(AppState& state)
        {
            for (std::size_t i = 0; i < kAppFieldCount; ++i)
                state.observe(static_cast<AppField>(i), [this, i] { ++calls[i]; });
        }
        [[nodiscard]] int total() const
        {
            int sum = 0;
            for (const int count : calls)
                sum += count;
            return sum;
        }
    };

    TEST(AppState, StartsAsEveryLaunchDoes)
    {
        const AppState state;
        EXPECT_EQ(state.keyName(), std::nullopt);
        EXPECT_EQ(state.language(), Language::English);
        EXPECT_EQ(state.interfaceMode(), InterfaceMode::Standard);
        EXPECT_FALSE(state.pinned());
        EXPECT_EQ(state.leftModuleWidth(), 360);
        EXPECT_EQ(state.rightModuleWidth(), 760);
        EXPECT_FALSE(state.keyboardPanelVisible());
        EXPECT_EQ(state.update(), UpdateState {});
    }

    TEST(AppState, AChangeNotifiesItsFieldOnceAndTheSameValueNobody)
    {
        UpdateState found;
        found.available = true;
        found.pending = OVUpdateInfo { true, false, "2.0.0", "", "https://github.com/orvanelabs/orvane" };
        struct Row {
            const char* name;
            AppField field;
            std::function<void(AppState&)> change;
        };
        const Row rows[] = {
            { "key", AppField::Key, [](AppState& s) { s.setKeyName("Eb"); } },
            { "language", AppField::Language, [](AppState& s) { s.setLanguage(Language::Chinese); } },
            { "mode", AppField::InterfaceMode,
                [](AppState& s) { s.setInterfaceMode(InterfaceMode::Strip); } },
            { "pinned", AppField::Pinned, [](AppState& s) { s.setPinned(true); } },
            { "left width", AppField::ModuleWidths, [](AppState& s) { s.setLeftModuleWidth(460); } },
            { "right width", AppField::ModuleWidths, [](AppState& s) { s.setRightModuleWidth(800); } },
            { "panel", AppField::KeyboardPanel, [](AppState& s) { s.setKeyboardPanelVisible(true); } },
            { "update", AppField::Update, [found](AppState& s) { s.setUpdate(found); } },
            { "checking", AppField::Update,
                [](AppState& s) {
                    UpdateState update = s.update();
                    update.checking = true;
                    s.setUpdate(update);
                } },
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            AppState state;
            Counts counts(state);
            row.change(state);
            EXPECT_EQ(counts.calls[static_cast<std::size_t>(row.field)], 1);
            EXPECT_EQ(counts.total(), 1);
            // Again with the value it now has: nothing.
            row.change(state);
            EXPECT_EQ(counts.total(), 1);
        }
    }

    TEST(AppState, ObserversSeeTheNewValueInTheOrderTheyWereAdded)
    {
        AppState state;
        std::vector<std::string> seen;
        state.observe(AppField::Key, [&] { seen.push_back("first " + state.keyName().value_or("Auto")); });
        state.observe(AppField::Key, [&] { seen.push_back("second " + state.keyName().value_or("Auto")); });
        state.setKeyName("F#m");
        state.setKeyName(std::nullopt);
        EXPECT_EQ(
            seen, (std::vector<std::string> { "first F#m", "second F#m", "first Auto", "second Auto" }));
        // Auto after Auto is no change.
        state.setKeyName(std::nullopt);
        EXPECT_EQ(seen.size(), 4u);
    }

} // namespace
} // namespace orvane
