/*
 * Keeps contact callbacks as entries of kind, other object's name and engine frame, which with()
 * turns into strings such as "begin@12", in arrival order, so that tests can compare whole
 * histories.
 */
#include "PhysicsFixture.h"

#include "platform/scene/Scene.h"

namespace physics_test {

TA_REGISTER_COMPONENT(ContactLog);
TA_REGISTER_COMPONENT(TapTarget);

void ContactLog::onContactBegin(engine::GameObject& other) {
    add("begin", other);
    // The entry is added first, while the other object's name can still be read.
    if (destroyOtherOnBegin) engine::destroy(&other);
}

void ContactLog::add(const char* what, engine::GameObject& other) {
    entries.push_back({what, other.name(), engine::clock().frame});
}

std::vector<std::string> ContactLog::with(const std::string& other) const {
    std::vector<std::string> out;
    for (const Entry& e : entries)
        if (e.other == other) out.push_back(e.what + "@" + std::to_string(e.frame));
    return out;
}

int ContactLog::count(const std::string& what, const std::string& other) const {
    int n = 0;
    for (const Entry& e : entries) n += e.what == what && e.other == other;
    return n;
}

}  // namespace physics_test
