// Generation-checked handles to scene objects and components: a Ref tests false once its target is
// destroyed, so "if it still exists" is `if (ref)`. Raw pointers live within one call; Refs across frames.
// Every Object takes a slot in the process-wide handle table when it is made; the scene frees it.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

class Object;

namespace detail {
struct HandleSlot {
    Object* object = nullptr;
    uint32_t generation = 1;
};
// Slot 0 is never used, so a zero Ref is the empty one.
std::vector<HandleSlot>& handleSlots();
inline Object* resolveHandle(uint32_t index, uint32_t generation) {
    const std::vector<HandleSlot>& slots = handleSlots();
    if (index == 0 || index >= slots.size()) return nullptr;
    const HandleSlot& s = slots[index];
    return s.generation == generation ? s.object : nullptr;
}
}  // namespace detail

// Base of everything a Ref can point at (scene objects and components).
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint32_t handleIndex() const { return index_; }
    uint32_t handleGeneration() const { return generation_; }
    // False from the moment the object is destroyed (its memory lives on until the end of the frame).
    bool isAlive() const { return detail::resolveHandle(index_, generation_) == this; }

protected:
    // Makes every Ref to this object test false at once; the slot itself is freed with the object.
    void killHandle();

private:
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

struct RefBase {
    uint32_t index = 0;
    uint32_t generation = 0;
    Object* getObject() const { return detail::resolveHandle(index, generation); }
    void reset() { index = generation = 0; }
    void setObject(const Object* o) {
        if (o) {
            index = o->handleIndex();
            generation = o->handleGeneration();
        } else {
            reset();
        }
    }
    friend bool operator==(const RefBase& a, const RefBase& b) {
        return a.index == b.index && a.generation == b.generation;
    }
};

template <class T>
class Ref : public RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const T* target) { setObject(target); }
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : RefBase(other) {}

    T* get() const { return static_cast<T*>(getObject()); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    // Needs no more of T than its declaration: a live target is never null, whatever its type.
    explicit operator bool() const { return getObject() != nullptr; }
    Ref& operator=(const T* target) {
        setObject(target);
        return *this;
    }
    // A destroyed target compares equal to nullptr, as "gone" should.
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
};

}  // namespace engine
