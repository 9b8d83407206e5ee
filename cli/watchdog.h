// A timer that calls a function once when its time is up, unless it is
// destroyed first.
#ifndef YB15_WATCHDOG_H
#define YB15_WATCHDOG_H

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class watchdog {
public:
    // seconds <= 0: the watchdog never fires.
    watchdog(double seconds, std::function<void()> onexpiry);
    watchdog(const watchdog&) = delete;
    watchdog& operator=(const watchdog&) = delete;
    ~watchdog();
    bool expired() const { return fired.load(); }

private:
    std::mutex mutex;
    std::condition_variable wake;
    bool cancelled = false;
    std::atomic<bool> fired{false};
    std::thread timer;
};

#endif
