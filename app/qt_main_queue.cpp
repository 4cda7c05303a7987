#include "app/qt_main_queue.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cerrno>
#include <cstdint>
#include <utility>

#include <sys/eventfd.h>
#include <unistd.h>

namespace orvane {

QtMainQueue::QtMainQueue()
{
    if (!QCoreApplication::instance())
        return;
    _wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (_wake < 0)
        return;
    _notifier = std::make_unique<QSocketNotifier>(_wake, QSocketNotifier::Read);
    QObject::connect(_notifier.get(), &QSocketNotifier::activated, _notifier.get(), [this] { drain(); });
}

QtMainQueue::~QtMainQueue()
{
    _notifier.reset();
    if (_wake >= 0)
        ::close(_wake);
}

void QtMainQueue::post(std::function<void()> work)
{
    if (_wake < 0) {
        // No eventfd (or no application when the queue was made): a queued
        // call on the application, as long as there is one.
        if (QCoreApplication* application = QCoreApplication::instance())
            QMetaObject::invokeMethod(application, std::move(work), Qt::QueuedConnection);
        return;
    }
    bool wake = false;
    {
        std::lock_guard lock(_mutex);
        _waiting.push_back(std::move(work));
        wake = !std::exchange(_wakePending, true);
    }
    if (wake) {
        const std::uint64_t one = 1;
        // The counter cannot overflow: one write per drain. EINTR aside, a
        // write that fails leaves the counter as it was, already readable.
        while (::write(_wake, &one, sizeof one) < 0 && errno == EINTR) { }
    }
}

void QtMainQueue::drain()
{
    std::uint64_t count = 0;
    while (::read(_wake, &count, sizeof count) < 0 && errno == EINTR) { }
    {
        std::lock_guard lock(_mutex);
        _running.swap(_waiting);
        _wakePending = false;
    }
    // Work run here may post again: that lands in _waiting and wakes the
    // next pass.
    for (std::function<void()>& work : _running)
        work();
    _running.clear();
}

} // namespace orvane
