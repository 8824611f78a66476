// A pressable UI element: a click runs the operations bound in scene data, then the listeners game code
// added at run time. Clicks are counted so tests and the autoplay can see what was pressed.
// Scene data places it; the touch input calls click() on a tap inside its UiRect; game code adds listeners.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/scene/Component.h"

namespace engine {

class Button : public Component {
public:
    bool interactable = true;       // false: taps and click() do nothing (drawn dimmed)
    std::vector<Binding> onClick;   // run in order on each click

    void describe(FieldVisitor& v) override;

    // Listeners run after the bindings, in the order added. They stay until removeAllListeners() or the
    // button's end; scene bindings are not touched by either.
    void addListener(std::function<void()> listener);
    void removeAllListeners();
    size_t listenerCount() const { return listeners_.size(); }

    // One press. Does nothing, and returns false, while the button is not interactable or not active and
    // enabled, and for a click made from inside one of its own listeners or bindings (no runaway loops).
    // A binding whose target is gone is skipped with a warning; the rest still run.
    bool click();
    // Presses that ran.
    int64_t clickCount() const { return clickCount_; }

private:
    std::vector<std::function<void()>> listeners_;
    int64_t clickCount_ = 0;
    bool clicking_ = false;
};

}  // namespace engine
