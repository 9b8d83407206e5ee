/*
 * Runs one thread that sleeps until the deadline or until the destructor cancels it, whichever
 * comes first.
 */
#include "watchdog.h"

#include <chrono>

watchdog::watchdog(double seconds, std::function<void()> onexpiry)
{
    if (seconds <= 0)
        return;
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double>(seconds));
    timer = std::thread([this, deadline, onexpiry] {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate also catches a cancellation made before the wait began.
        if (wake.wait_until(lock, deadline, [this] { return cancelled; }))
            return;
        fired.store(true);
        // Called with the mutex held, so the destructor waits until it returns.
        onexpiry();
    });
}

watchdog::~watchdog()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        cancelled = true;
    }
    wake.notify_all();
    if (timer.joinable())
        timer.join();
}
