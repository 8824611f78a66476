// Timed sequences: routines that run across frames as C++20 coroutines and wait between their steps in
// game time (scaled; stands still while the time scale is 0), in real time, or for one frame.
// A component starts one with startSequence(); the scene resumes it after the frame calls and drops it
// when the owner's object is deactivated or destroyed.
//
//   engine::Sequence Gf2::breakRoutine(float seconds) {
//       spawner->isActive = false;
//       co_await engine::waitSeconds(seconds);
//       ...
//   }
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

enum class WaitKind : uint8_t { None, GameSeconds, RealSeconds, Frame };

struct SequenceWait {
    WaitKind kind = WaitKind::None;
    double until = 0;     // [s] on the game or real clock, for the two timed kinds
    int64_t frame = 0;    // the frame that may resume a one-frame wait
};

class Sequence {
public:
    struct promise_type {
        SequenceWait wait;
        Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        // A sequence that throws is a bug in the game; fail loudly in the same place as any other bug.
        void unhandled_exception() noexcept { std::terminate(); }
        // Coroutine frames come from a free list: sequences start often (every tap, every death).
        static void* operator new(size_t size);
        static void operator delete(void* p, size_t size) noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    ~Sequence() {
        if (handle_) handle_.destroy();
    }
    Handle release() { return std::exchange(handle_, {}); }

private:
    Handle handle_;
};

// The awaitables. Each stores its wake-up condition in the promise; the scheduler reads it.
struct WaitAwaiter {
    WaitKind kind;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Waits this many seconds of game time (scaled by the time scale).
inline WaitAwaiter waitSeconds(double seconds) { return {WaitKind::GameSeconds, seconds}; }
// Waits this many seconds of real time, also while the game is paused.
inline WaitAwaiter waitRealSeconds(double seconds) { return {WaitKind::RealSeconds, seconds}; }
// Waits until the next frame.
inline WaitAwaiter nextFrame() { return {WaitKind::Frame, 0}; }

}  // namespace engine
