#pragma once

// Work handed to the main thread. The application posts through the Qt event
// loop; tests and the terminal tool drain a queue of their own.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace orvane {

class MainQueue {
public:
    virtual ~MainQueue() = default;
    // Runs work later on the main thread, in the order posted. Callable from
    // any thread.
    virtual void post(std::function<void()> work) = 0;
};

// A queue the owner drains on its own thread.
class DrainableMainQueue final : public MainQueue {
public:
    void post(std::function<void()> work) override;

    // Runs everything posted so far, and whatever that posts, until the queue
    // is empty. Returns how many items ran.
    std::size_t drain();
    // Waits until something is posted or the queue is woken, then drains.
    // Returns false once stop() was called.
    bool waitAndDrain();
    // Makes waitAndDrain return false from now on; callable from any thread.
    void stop();
    [[nodiscard]] std::size_t pending() const;

private:
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::function<void()>> _work;
    bool _stopped = false;
};

} // namespace orvane
