#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <set>

// A gate that worker threads wait at until the test lets them through, so
// that the test, not the speed of the machine, decides how far a run gets
// before it looks. hook() goes where a worker passes with the index of what
// it is about to compute (an area scan's beforeBatch, with the first window
// of each batch, or a compute function, with its window): indices below the
// gate's limit pass, the others wait until allow() has raised the limit past
// them. The limit starts at 0. The gate opens for good when it goes, so that
// no worker is left waiting once a test has returned, also by a failed
// check: make it after the runner whose workers it holds, which waits for
// them when it goes. A run may keep the hook longer than the gate.
class RunGate
{
public:
    RunGate() = default;
    RunGate(const RunGate &) = delete;
    RunGate &operator=(const RunGate &) = delete;
    ~RunGate() { open(); }

    std::function<void(long long)> hook() const
    {
        return [s = m_state](long long index) {
            std::unique_lock lock(s->mutex);
            const auto at = s->waiting.insert(index);
            s->changed.notify_all();
            s->changed.wait(lock, [&] { return index < s->limit; });
            s->waiting.erase(at);
            s->changed.notify_all();
        };
    }

    // Lets n more indices through.
    void allow(long long n)
    {
        const std::lock_guard lock(m_state->mutex);
        const long long most = std::numeric_limits<long long>::max();
        m_state->limit = n > most - m_state->limit ? most : m_state->limit + n;
        m_state->changed.notify_all();
    }
    // Lets everything through from now on.
    void open()
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->limit = std::numeric_limits<long long>::max();
        m_state->changed.notify_all();
    }
    // Blocks, without handling events, until n workers are held at the gate
    // (waiting, and not let through yet); false if that has not come after a
    // minute.
    bool waitForHeld(int n) const
    {
        std::unique_lock lock(m_state->mutex);
        return m_state->changed.wait_for(lock, std::chrono::minutes(1), [&] { return m_state->held() >= n; });
    }

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable changed;
        long long limit = 0;
        std::multiset<long long> waiting; // the indices of the workers in the hook

        int held() const { return int(std::distance(waiting.lower_bound(limit), waiting.end())); }
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};
