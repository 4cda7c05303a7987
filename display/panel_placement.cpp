#include "display/panel_placement.h"

#include <algorithm>
#include <charconv>

namespace orvane {

namespace {

    // Into [low, high − size], or at low when it does not fit.
    int keptWithin(int position, int size, int low, int extent)
    {
        return std::max(low, std::min(position, low + extent - size));
    }

    std::optional<int> coordinateFromText(std::string_view text)
    {
        int value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < -100000
            || value > 100000)
            return std::nullopt;
        return value;
    }

} // namespace

ScreenPoint keyboardPanelPosition(const KeyboardPanelPlacement& placement)
{
    const ScreenBox& frame = placement.windowFrame;
    ScreenPoint position;
    if (placement.strip) {
        // The strip has no frame of its own: its content is the window.
        const ScreenBox& strip = placement.windowClient;
        position.x = strip.x + placement.stripX.value_or((strip.width - placement.panelWidth) / 2);
        position.y = strip.y - placement.panelHeight;
    } else if (placement.offset) {
        const ScreenBox& client = placement.windowClient;
        position = { client.x + placement.offset->x, client.y + client.height + placement.offset->y };
    } else {
        position = { frame.x + frame.width / 2 - 304, frame.y + frame.height - 246 };
    }
    if (const auto& area = placement.available) {
        position.x = keptWithin(position.x, placement.panelWidth, area->x, area->width);
        // Over the strip it stays above the strip whatever the area says.
        if (!placement.strip)
            position.y = keptWithin(position.y, placement.panelHeight, area->y, area->height);
    }
    return position;
}

ScreenPoint keyboardPanelOffset(ScreenPoint position, const ScreenBox& windowClient)
{
    return { position.x - windowClient.x, position.y - (windowClient.y + windowClient.height) };
}

std::string keyboardPanelOffsetText(ScreenPoint offset)
{
    return std::to_string(offset.x) + "," + std::to_string(offset.y);
}

std::optional<ScreenPoint> keyboardPanelOffsetFromText(std::string_view text)
{
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    const auto x = coordinateFromText(text.substr(0, comma));
    const auto y = coordinateFromText(text.substr(comma + 1));
    if (!x || !y)
        return std::nullopt;
    return ScreenPoint { *x, *y };
}

} // namespace orvane
