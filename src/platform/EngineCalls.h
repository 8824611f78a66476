// What game code calls of the engine, one line and one comment a call, and nothing of how the
// engine does it: the Engine class, its systems and its frame stay in platform/Engine.h, which only
// the program, the engine and tests include. So a change inside the engine rebuilds no game code.
#pragma once

#include <string>
#include <string_view>

#include "platform/math/Math.h"
#include "platform/scene/Fields.h"

namespace engine {

class GameObject;
class PrefStore;
class Random;
class Scene;

// --- time ---
float deltaTime();               // [s] of scaled game time this frame took (0 while paused)
float timeScale();               // the global time scale: 1 running, 0 paused
void setTimeScale(float scale);  // sets it; it survives scene loads
double realTime();               // [s] of real time since the engine started
double gameTime();               // [s] of scaled game time since the engine started
float physicsStepSeconds();      // [s] of scaled time one physics step (one contact report) stands for

// --- the engine's services ---
PrefStore& prefs();              // the persistent key/value store of the progress
Random& random();                // the game's one seeded random source

// --- scenes ---
Scene& activeScene();                // the scene being played
int activeSceneIndex();              // its build index
const std::string& activeSceneName();
int sceneCountInBuild();             // build indices run from 0 to this, exclusive
void loadScene(int buildIndex);      // at the end of this frame
void loadScene(std::string_view name);

// --- objects ---
GameObject* instantiate(TemplateRef tpl, Vec3 position, Quat rotation);  // a template's copy in the active scene
void destroy(GameObject* object);                      // at the end of this frame
void destroy(GameObject* object, float delaySeconds);  // after that many seconds of game time

void quitApplication();  // the program ends after this frame

}  // namespace engine
