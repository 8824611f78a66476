/*
 * Turns live input into the text of a replayable script. An SDL event watch copies input events
 * into a locked queue as they arrive; once per frame delivered() empties that queue and translates
 * each event into a Recorder call stamped with the frame. The Recorder keeps every call as a ready
 * JSON fragment beside its frame number, and json() wraps the fragments into a list. finish()
 * closes the list with the quit step, so it belongs before save().
 */
#include "app/drivers/Recorder.h"

#include "platform/window/Window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <mutex>
#include <optional>

#include "app/drivers/Script.h"

namespace app {
namespace {

// The shortest decimal that reads back as the same float, so replayed points are the recorded ones.
std::string number(float v) {
    // The shortest form of a float, such as -1.1754944e-38, fits well within 32 characters.
    // to_chars writes no terminating zero, so the string is cut at r.ptr.
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string point(engine::Vec2 p) { return "[" + number(p.x) + ", " + number(p.y) + "]"; }


}  // namespace

// The touch, key, stick and other event calls pass through here, so this one test keeps anything
// from landing behind the quit step.
void Recorder::add(int64_t frame, std::string body) {
    if (finished_) return;
    steps_.push_back({frame, std::move(body)});
}

// Began by finger 0 at (100, 50.5) becomes "touch": "began", "finger": 0, "at": [100, 50.5];
// json() adds the braces and the frame.
void Recorder::touch(int64_t frame, Touch phase, int32_t finger, engine::Vec2 screenPoint) {
    const char* name = phase == Touch::Began ? "began" : phase == Touch::Moved ? "moved" : "ended";
    add(frame, "\"touch\": \"" + std::string(name) + "\", \"finger\": " + std::to_string(finger) +
                   ", \"at\": " + point(screenPoint));
}

// A key value past the name table has no name a script could read back, so it leaves no step.
void Recorder::key(int64_t frame, engine::Key key, bool down) {
    const char* name = keyName(key);
    if (!name) return;
    add(frame, std::string(down ? "\"keyDown\"" : "\"keyUp\"") + ": \"" + name + "\"");
}

void Recorder::stick(int64_t frame, engine::Vec2 value) { add(frame, "\"stick\": " + point(value)); }
void Recorder::south(int64_t frame, bool down) { add(frame, std::string("\"south\": ") + (down ? "true" : "false")); }

void Recorder::background(int64_t frame) { add(frame, "\"background\": true"); }

void Recorder::screen(int64_t frame, engine::Vec2 size) {
    // screen_ starts at (-1, -1), which no real window has, so the first size is written.
    if (size.x == screen_.x && size.y == screen_.y) return;
    screen_ = size;
    add(frame, "\"screen\": " + point(size));
}

void Recorder::finish(int64_t lastFrame) {
    if (finished_) return;
    // Steps of lastFrame itself stay: with 200, a step at 200 is kept and one at 201 goes. The
    // quit is pushed directly behind them, because a player that runs due steps in list order must
    // reach it last.
    steps_.erase(std::remove_if(steps_.begin(), steps_.end(), [&](const Step& s) { return s.frame > lastFrame; }),
                 steps_.end());
    steps_.push_back({lastFrame, "\"quit\": true"});
    finished_ = true;
}

std::string Recorder::json() const {
    std::string out = "[\n";
    for (size_t i = 0; i < steps_.size(); ++i) {
        out += "  {\"frame\": " + std::to_string(steps_[i].frame) + ", " + steps_[i].body + "}";
        // JSON allows no comma after the last element.
        out += i + 1 < steps_.size() ? ",\n" : "\n";
    }
    return out + "]\n";
}

bool Recorder::save(const std::string& path, std::string& error) const {
    // Binary mode keeps the line ends as json() wrote them on every platform; trunc replaces an
    // earlier recording.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out << json();
    if (!out) {
        error = path + ": cannot write the recording";
        return false;
    }
    return true;
}

struct WindowInputTap::Impl {
    Recorder& recorder;
    std::mutex mutex;  // events may be queued from any thread
    std::vector<SDL_Event> queued;

    explicit Impl(Recorder& r) : recorder(r) {}
    // SDL may call this on whichever thread adds the event, so it only copies under the lock and
    // leaves the translation to delivered(). SDL ignores the return value of an event watch.
    static int watch(void* self, SDL_Event* e) {
        switch (e->type) {
            case SDL_KEYDOWN:
            case SDL_KEYUP:
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
            case SDL_MOUSEMOTION:
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
            case SDL_CONTROLLERAXISMOTION:
            case SDL_CONTROLLERDEVICEREMOVED: {
                auto* m = static_cast<Impl*>(self);
                std::lock_guard lock(m->mutex);
                m->queued.push_back(*e);
                break;
            }
            default: break;
        }
        return 0;
    }
};

WindowInputTap::WindowInputTap(Recorder& recorder) : impl_(std::make_unique<Impl>(recorder)) {
    // SDL keeps the raw pointer, which stays valid because Impl lives on the heap. Removal must
    // pass the same function and pointer, and it happens before impl_ is freed.
    SDL_AddEventWatch(&Impl::watch, impl_.get());
}

WindowInputTap::~WindowInputTap() { SDL_DelEventWatch(&Impl::watch, impl_.get()); }

void WindowInputTap::delivered(int64_t frame, engine::Vec2 windowSize, engine::Vec2 inputScreen) {
    std::vector<SDL_Event> events;
    {
        // Swapping takes the whole batch at once, so the lock is not held during the translation
        // and other threads can go on queueing.
        std::lock_guard lock(impl_->mutex);
        events.swap(impl_->queued);
    }
    Recorder& r = impl_->recorder;
    // What the input system stores: window pixels with y flipped against its screen height.
    auto screenPoint = [&](float x, float y) { return engine::Vec2{x, inputScreen.y - y}; };
    for (const SDL_Event& e : events) {
        switch (e.type) {
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // The repeats SDL sends for a held key are skipped, so a hold is one down and one
                // up.
                if (e.type == SDL_KEYDOWN && e.key.repeat) break;
                if (auto k = engine::keyFromSdlKeycode(e.key.keysym.sym)) r.key(frame, *k, e.type == SDL_KEYDOWN);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // SDL also reports touches as mouse events under this id; without the test one
                // touch would be recorded twice, as finger 0 and under its own id.
                if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) break;
                r.touch(frame, e.type == SDL_MOUSEBUTTONDOWN ? Recorder::Touch::Began : Recorder::Touch::Ended, 0,
                        screenPoint(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                break;
            case SDL_MOUSEMOTION:
                // Without the left button held the mouse is only hovering, and no finger is down
                // to move.
                if (!(e.motion.state & SDL_BUTTON_LMASK) || e.motion.which == SDL_TOUCH_MOUSEID) break;
                r.touch(frame, Recorder::Touch::Moved, 0,
                        screenPoint(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // Keeping 30 bits and adding 1 gives ids from 1 to 0x40000000, which fit an
                // int32_t and never meet the mouse's 0.
                auto id = static_cast<int32_t>(1 + (e.tfinger.fingerId & 0x3fffffff));
                Recorder::Touch phase = e.type == SDL_FINGERDOWN     ? Recorder::Touch::Began
                                        : e.type == SDL_FINGERMOTION ? Recorder::Touch::Moved
                                                                     : Recorder::Touch::Ended;
                // SDL gives touches as fractions of the window: y 0.25 in a window 800 high is 200
                // from the top, stored as 600 from the bottom when the input screen is 800 high
                // too.
                r.touch(frame, phase, id, screenPoint(e.tfinger.x * windowSize.x, e.tfinger.y * windowSize.y));
                break;
            }
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                if (e.cbutton.button == SDL_CONTROLLER_BUTTON_A) r.south(frame, e.type == SDL_CONTROLLERBUTTONDOWN);
                break;
            // SDL's stick y grows downward, hence the minus sign. A pad that is no longer open
            // gives null and no step.
            case SDL_CONTROLLERAXISMOTION:
                // The window reads both axes of the pad at its pump, as they are now.
                if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                    if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(e.caxis.which))
                        r.stick(frame, {engine::stickFromSdlAxis(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX)),
                                        -engine::stickFromSdlAxis(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY))});
                break;
            // Recorded as a centred stick and a released button, so the replay does not go on
            // holding what was held when the pad went.
            case SDL_CONTROLLERDEVICEREMOVED:
                r.stick(frame, {0, 0});
                r.south(frame, false);
                break;
            default: break;
        }
    }
}

}  // namespace app
