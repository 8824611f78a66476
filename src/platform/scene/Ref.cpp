#include "platform/scene/Ref.h"

namespace engine {
namespace detail {

std::vector<HandleSlot>& handleSlots() {
    static std::vector<HandleSlot> slots = [] {
        std::vector<HandleSlot> s;
        s.reserve(4096);
        s.push_back({});  // slot 0: the empty Ref
        return s;
    }();
    return slots;
}

namespace {
std::vector<uint32_t>& freeSlots() {
    static std::vector<uint32_t> free;
    return free;
}
}  // namespace

}  // namespace detail

Object::Object() {
    auto& slots = detail::handleSlots();
    auto& free = detail::freeSlots();
    if (!free.empty()) {
        index_ = free.back();
        free.pop_back();
    } else {
        index_ = static_cast<uint32_t>(slots.size());
        slots.push_back({});
    }
    slots[index_].object = this;
    generation_ = slots[index_].generation;
}

Object::~Object() {
    auto& slots = detail::handleSlots();
    detail::HandleSlot& s = slots[index_];
    // A slot whose object was killed already had its generation moved on; either way no Ref made
    // before this point can reach the next object to take the slot.
    if (s.generation == generation_) ++s.generation;
    s.object = nullptr;
    detail::freeSlots().push_back(index_);
}

void Object::killHandle() {
    detail::HandleSlot& s = detail::handleSlots()[index_];
    if (s.generation == generation_) ++s.generation;
}

}  // namespace engine
