// Platform events put into SDL's queue as the system would deliver them to the window, for the tests
// that drive the real desktop loop (under the offscreen driver): the next pump of the window reads them.
// SDL's queue takes events from any thread.
#pragma once

#include <SDL2/SDL.h>

namespace testsupport {

// A key going down (SDL_KEYDOWN) or up (SDL_KEYUP).
inline void pushKey(Uint32 type, SDL_Keycode key) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
}

// A key pressed and let go, both before the next pump.
inline void pushKeyStroke(SDL_Keycode key) {
    pushKey(SDL_KEYDOWN, key);
    pushKey(SDL_KEYUP, key);
}

// The left mouse button going down (SDL_MOUSEBUTTONDOWN) or up (SDL_MOUSEBUTTONUP) at a window point.
inline void pushButton(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
}

// The mouse moved to a window point, with the left button held or not.
inline void pushMotion(int x, int y, bool held) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = held ? SDL_BUTTON_LMASK : 0;
    SDL_PushEvent(&e);
}

}  // namespace testsupport
