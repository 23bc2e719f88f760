#pragma once

#include <chrono>
#include <thread>

// Polls the condition until it holds or the time is up; the result of the last check. The bound
// is generous: the suite runs on a loaded machine, and passing tests never wait for it.
template <typename Condition>
bool Eventually(Condition condition,
                std::chrono::milliseconds timeout = std::chrono::milliseconds(30000)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return condition();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
