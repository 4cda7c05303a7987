/*
 * A first-in, first-out queue of callbacks, filled by post and emptied by drain. One mutex guards
 * both the work and the stop flag.
 */
#include "midi/main_queue.h"

namespace orvane {

void DrainableMainQueue::post(std::function<void()> work)
{
    {
        std::lock_guard lock(_mutex);
        _work.push_back(std::move(work));
    }
    _wake.notify_one();
}

std::size_t DrainableMainQueue::drain()
{
    std::size_t ran = 0;
    for (;;) {
        std::function<void()> next;
        {
            std::lock_guard lock(_mutex);
            if (_work.empty())
                return ran;
            next = std::move(_work.front());
            _work.pop_front();
        }
        // Runs without the lock, so the work may itself call post without deadlocking.
        next();
        ++ran;
    }
}

bool DrainableMainQueue::waitAndDrain()
{
    {
        std::unique_lock lock(_mutex);
        _wake.wait(lock, [this] { return _stopped || !_work.empty(); });
        // Stopping wins over waiting work, which stays in the queue unless drain is called
        // directly.
        if (_stopped)
            return false;
    }
    drain();
    return true;
}

void DrainableMainQueue::stop()
{
    {
        std::lock_guard lock(_mutex);
        _stopped = true;
    }
    _wake.notify_all();
}

std::size_t DrainableMainQueue::pending() const
{
    std::lock_guard lock(_mutex);
    return _work.size();
}

} // namespace orvane
