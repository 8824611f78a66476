#include "platform/ui/Button.h"

#include "platform/log/Log.h"
#include "platform/scene/GameObject.h"

namespace engine {

void Button::describe(FieldVisitor& v) {
    v.field("interactable", interactable);
    v.field("onClick", onClick);
    v.op("Click", [this] { click(); });
}

void Button::addListener(std::function<void()> listener) {
    if (listener) listeners_.push_back(std::move(listener));
}

void Button::removeAllListeners() { listeners_.clear(); }

bool Button::click() {
    if (!interactable || !isActiveAndEnabled() || clicking_) return false;
    clicking_ = true;
    ++clickCount_;
    // Both lists are copied: a binding or listener may add or remove listeners, or replace the bindings.
    const std::vector<Binding> bindings = onClick;
    const std::vector<std::function<void()>> listeners = listeners_;
    for (const Binding& b : bindings) {
        // invokeBinding itself reports a missing operation; a target destroyed since the load is ours to say.
        if (!b.target)
            log::warning("Button '" + gameObject().path() + "': click operation '" + b.operation +
                         "' skipped, its target is gone");
        else
            invokeBinding(b);
    }
    for (const auto& listener : listeners) listener();
    clicking_ = false;
    return true;
}

TA_REGISTER_COMPONENT(Button);

}  // namespace engine
