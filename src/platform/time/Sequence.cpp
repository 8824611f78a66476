#include "platform/time/Sequence.h"

#include <cstdlib>
#include <new>
#include <vector>

#include "platform/Engine.h"

namespace engine {
namespace {

// Coroutine frames are small and come in a handful of sizes; a free list per 64-byte size class keeps
// starting a sequence off the allocator in steady play.
constexpr size_t kClassBytes = 64;
constexpr size_t kClasses = 16;  // frames up to 1 KiB are pooled; larger ones use the heap

std::vector<void*>& freeList(size_t cls) {
    // Never destroyed: frames may still be released by statics torn down after this one would be, and
    // the blocks stay reachable through it, so leak checkers do not count the pool as lost.
    static auto* lists = new std::vector<void*>[kClasses];
    return lists[cls];
}

}  // namespace

void* Sequence::promise_type::operator new(size_t size) {
    size_t cls = (size + kClassBytes - 1) / kClassBytes;
    if (cls < kClasses) {
        auto& list = freeList(cls);
        if (!list.empty()) {
            void* p = list.back();
            list.pop_back();
            return p;
        }
        return ::operator new(cls * kClassBytes);
    }
    return ::operator new(size);
}

void Sequence::promise_type::operator delete(void* p, size_t size) noexcept {
    size_t cls = (size + kClassBytes - 1) / kClassBytes;
    if (cls < kClasses) {
        freeList(cls).push_back(p);
        return;
    }
    ::operator delete(p);
}

void WaitAwaiter::await_suspend(Sequence::Handle h) const noexcept {
    SequenceWait& w = h.promise().wait;
    const Clock& c = engineInstance().clock();
    w.kind = kind;
    switch (kind) {
        case WaitKind::GameSeconds: w.until = c.gameTime + seconds; break;
        case WaitKind::RealSeconds: w.until = c.realTime + seconds; break;
        case WaitKind::Frame: w.frame = c.frame + 1; break;
        case WaitKind::None: break;
    }
}

}  // namespace engine
