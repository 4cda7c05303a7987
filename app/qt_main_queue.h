#pragma once

#include "midi/main_queue.h"

#include <QSocketNotifier>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace orvane {

// Posts work onto the Qt event loop of the main thread; callable from any
// thread, as the MIDI service's receive thread does. Made on the main thread
// once the application object exists.
//
// Posting allocates nothing once the queue has grown to its working size:
// the work waits in a list that keeps its capacity, and the first post after
// a drain wakes the main thread through an eventfd, which costs a write and
// no event object. Work posted before a drain runs in one pass, in order.
class QtMainQueue final : public MainQueue {
public:
    QtMainQueue();
    ~QtMainQueue() override;
    QtMainQueue(const QtMainQueue&) = delete;
    QtMainQueue& operator=(const QtMainQueue&) = delete;

    void post(std::function<void()> work) override;

private:
    // Main thread: runs everything posted so far.
    void drain();

    std::mutex _mutex;
    std::vector<std::function<void()>> _waiting; // guarded by _mutex
    bool _wakePending = false; // guarded by _mutex
    std::vector<std::function<void()>> _running; // main thread only
    int _wake = -1; // the eventfd, or -1 when there is none
    std::unique_ptr<QSocketNotifier> _notifier;
};

} // namespace orvane
