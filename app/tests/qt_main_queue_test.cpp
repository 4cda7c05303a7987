#include "app/qt_main_queue.h"
#include "app/tests/app_test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

namespace orvane {
namespace {

    // Runs the event loop until done holds or a second has passed.
    bool spin(const std::function<bool()>& done)
    {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }

    // Work posted from several threads at once all runs, on the main thread,
    // each thread's in the order it was posted; work that posts more work
    // sees it run in a later pass.
    TEST(QtMainQueue, RunsWorkFromEveryThreadOnTheMainThreadInOrder)
    {
        testing::application();
        QtMainQueue queue;
        constexpr int threads = 4;
        constexpr int each = 2000;
        std::array<std::vector<int>, threads> ran;
        std::atomic<int> offMainThread = 0;
        QThread* const mainThread = QThread::currentThread();
        std::vector<std::thread> posters;
        for (int t = 0; t < threads; ++t) {
            posters.emplace_back([&, t] {
                for (int i = 0; i < each; ++i) {
                    queue.post([&, t, i] {
                        if (QThread::currentThread() != mainThread)
                            ++offMainThread;
                        ran[static_cast<std::size_t>(t)].push_back(i);
                    });
                }
            });
        }
        for (std::thread& poster : posters)
            poster.join();
        ASSERT_TRUE(spin([&] {
            std::size_t total = 0;
            for (const auto& list : ran)
                total += list.size();
            return total == threads * each;
        }));
        EXPECT_EQ(offMainThread, 0);
        for (const auto& list : ran) {
            for (int i = 0; i < each; ++i)
                ASSERT_EQ(list[static_cast<std::size_t>(i)], i);
        }

        bool second = false;
        queue.post([&] { queue.post([&] { second = true; }); });
        EXPECT_TRUE(spin([&] { return second; }));
    }

    // A queue gone with work still waiting drops it: nothing runs later.
    TEST(QtMainQueue, DropsWaitingWorkWhenGone)
    {
        testing::application();
        bool ran = false;
        {
            QtMainQueue queue;
            queue.post([&] { ran = true; });
        }
        spin([] { return false; });
        EXPECT_FALSE(ran);
    }

} // namespace
} // namespace orvane
