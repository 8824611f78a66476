// One cube: on its first frame it counts itself in, takes its enemy type from the wave level and its
// health, attack, score, look and speed from the registry's per-type tables, and picks one of three
// chase targets around the player; every frame after that it steers its navigation agent there.
// Every cube template carries one next to its EnemyDamage; the engine calls it, Gf::master->Enemies
// lists the cubes that count for the bomb and the scene change.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/GameObject.h"

namespace engine {
class NavAgent;
class WorldLabel;
class ContactShape;
class SoundSource;
class Image;
}  // namespace engine

namespace game {

class EnemyDamage;
class TorusDamage;

class EnemyController : public engine::Behaviour {
public:
    engine::Ref<EnemyDamage> enemyDamage;
    engine::Ref<TorusDamage> torusDamage;  // the hostile ring of a torus cube; empty on other cubes
    engine::Ref<engine::NavAgent> Nav;
    std::vector<engine::Ref<engine::WorldLabel>> HealthText;  // labels that show the cube's health
    int32_t DestroyPoint = 50;     // score of a kill; the type table replaces it on the first frame
    bool isFixedTarget = false;    // keep the chase targets the scene gave
    engine::Ref<engine::GameObject> Target;   // main chase target; its distance decides whether the cube steers
    engine::Ref<engine::GameObject> TargetR;  // chase target at the player's right
    engine::Ref<engine::GameObject> TargetL;  // chase target at the player's left
    float Health = 3.0f;           // the type table replaces it on the first frame
    bool isFixedSpeed = false;     // keep the template's NavSpeed
    float NavSpeed = 2.0f;         // [units/s] walking speed while fewer than two cubes attack
    float isRandomSpeedInt = 0.0f; // Health minus two taps, taken on the first frame
    float interactDistance = 7.0f; // [units] the cube steers only while Target is nearer than this
    float DestroyTime = 4.0f;      // [s] of game time between death and removal
    bool isRandomValue = true;     // draw the type from the wave level; false keeps RandomValue
    int32_t RandomValue = 0;       // the cube's enemy type
    bool isDarkCube = false;       // health of 24 or more: other drop odds
    bool isTorus = false;          // a torus cube, carrying a hostile ring
    uint8_t TorusLevel = 1;        // ring level when no torus-cube spawner is in use
    engine::Ref<engine::ContactShape> torusDamageCollider;  // switched off at death
    std::vector<engine::Ref<engine::SoundSource>> TorusSound = std::vector<engine::Ref<engine::SoundSource>>(2);
    bool isTutorial = false;
    engine::Ref<engine::GameObject> TutorialPlane;  // removed when the tutorial cube dies
    bool isDark_500_Show = false;  // the dark-500 cube
    int32_t Dark_500_ShowInt = 1;  // taps counted on the dark-500 cube
    bool Dark_500_ShowAssisters = false;  // an assister cube of the dark-500 show
    engine::Ref<engine::Image> EmojiImage;  // the dark-500 cube's face
    std::vector<std::string> Emoji;         // face sprites; entries 2 to 4 are shown
    engine::Color Black_500_color;          // health labels of the darkest cubes
    engine::TemplateRef DamageSoundTemplate;
    engine::TemplateRef DestroySoundTemplate;
    engine::Ref<engine::GameObject> TorusHolder;  // the ring a torus cube carries, switched on at set-up

    // The cube's own ring is up: taps do nothing until the perfect torus breaks it. Not scene data.
    bool isActiveTorus = false;

    void describe(engine::FieldVisitor& v) override;
    void onFirstFrame() override;  // the set-up
    void onFrame() override;       // the chase

    // Breaks the perfect torus when this cube is of a dark type and it is up; the set-up calls it.
    void SpDamageCheck();
    // Back to the type's walking speed, once the cube's own ring is broken.
    void ResetSpeed();

    // Takes a cube that leaves without dying (a fall, the clean-up during an interstitial ad, the
    // dark-500 cube after its show) out of the run's count, its attack and the list, so it frees its
    // place under the spawn cap and slows nobody. Once per cube.
    void leaveRun();

    // Which chase target the set-up chose: 0 Target, 1 TargetR, 2 TargetL.
    int32_t followInt() const { return FollowInt; }
    // The set-up has run (the cube counts in CurrentActiveEnemies).
    bool isCountedIn() const { return countedIn_; }

private:
    int32_t drawType(int32_t round) const;
    int32_t tableIndex() const;
    engine::GameObject* chaseTarget() const;
    void writeHealthText();

    int32_t FollowInt = 0;
    bool countedIn_ = false;
    bool leftRun_ = false;
};

// The health text of a cube: the shortest decimal that reads back as the same 32-bit float ("3",
// "-0.5", "2.75"), as the labels show it.
std::string healthText(float health);

}  // namespace game
