// Timed sequences: coroutines owned by a component that wait for game time, frames or conditions.
#pragma once

#include "engine/core/Time.h"

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace nc {

enum class WaitKind { None, Seconds, NextFrame, EndOfFrame, Until };

struct SequenceWait {
    WaitKind kind = WaitKind::None;
    double deadline = 0.0;        // Seconds: game time to reach
    std::int64_t afterFrame = 0;  // every wait but EndOfFrame resumes in a later frame than this
    std::function<bool()> until;  // Until: tested once a frame
};

class Sequence {
public:
    struct promise_type {
        SequenceWait wait;
        const Time* clock = nullptr;  // the owner's engine clock, set before the first resume
        Sequence get_return_object() {
            return Sequence{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        // The game has no exceptions in its logic; one escaping a sequence is a programming error.
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence(Sequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Sequence& operator=(Sequence&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() {
        if (handle_) handle_.destroy();
    }
    Handle Release() { return std::exchange(handle_, {}); }

private:
    explicit Sequence(Handle h) : handle_(h) {}
    Handle handle_;
};

// A running sequence as its owner keeps it.
struct SequenceHandle {
    Sequence::Handle handle;
    bool stopped = false;
};

struct WaitSeconds {
    float seconds;
    explicit WaitSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const {
        h.promise().wait = {
            WaitKind::Seconds, h.promise().clock->time + seconds, h.promise().clock->frameCount, {}};
    }
    void await_resume() const noexcept {}
};

struct WaitFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const {
        h.promise().wait = {WaitKind::NextFrame, 0.0, h.promise().clock->frameCount, {}};
    }
    void await_resume() const noexcept {}
};

struct WaitEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const {
        h.promise().wait = {WaitKind::EndOfFrame, 0.0, h.promise().clock->frameCount, {}};
    }
    void await_resume() const noexcept {}
};

// The predicate may capture only what needs no destruction: pointers and references, to the
// sequence's own locals or to what they keep alive. GCC 12 destroys the temporaries of a co_await
// expression twice, which would release an owning capture (a shared_ptr, a string) twice; this
// awaiter is kept trivially destructible for the same reason.
template <class F>
struct WaitUntil {
    static_assert(std::is_trivially_destructible_v<F>,
                  "capture pointers or references: an owning capture would be destroyed twice");
    F predicate;
    explicit WaitUntil(F p) : predicate(p) {}
    bool await_ready() const { return predicate(); }
    void await_suspend(Sequence::Handle h) const {
        h.promise().wait = {WaitKind::Until, 0.0, h.promise().clock->frameCount,
                            std::function<bool()>(predicate)};
    }
    void await_resume() const noexcept {}
};

}  // namespace nc
