#include "presentation/app_state.h"

namespace orvane {

void AppState::observe(AppField field, Observer observer)
{
    _observers[static_cast<std::size_t>(field)].push_back(std::move(observer));
}

void AppState::notify(AppField field) const
{
    // By index: an observer may add another observer while it runs.
    const auto& observers = _observers[static_cast<std::size_t>(field)];
    for (std::size_t i = 0; i < observers.size(); ++i)
        observers[i]();
}

} // namespace orvane
