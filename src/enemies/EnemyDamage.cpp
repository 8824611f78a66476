/*
 * Turns taps into lost health, death and drops, and contact with the player into an attack. OnTap
 * runs hit and then die, which ends the attack, scores the kill and starts drop, a sequence that
 * finishes after a real-time wait. isAttacking has to change together with the registry's attacker
 * count, and isDead closes the tap and player-contact paths after death. The dark-500 cube
 * branches off in hit: it shows faces and from its third tap leaves through leaveAfterShow instead
 * of die.
 */
#include "enemies/EnemyDamage.h"

#include <algorithm>
#include <string>

#include "core/Gf.h"
#include "core/Gf2.h"
#include "enemies/DifficultyController.h"
#include "enemies/EnemyController.h"
#include "enemies/EnemyRules.h"
#include "enemies/NewTorusDamage.h"
#include "enemies/SpownController.h"
#include "flow/DeathController.h"
#include "flow/PauseController.h"
#include "flow/StatisticsCounter.h"
#include "flow/TutorialController.h"
#include "platform/EngineCalls.h"
#include "platform/anim/Animator.h"
#include "platform/audio/SoundSource.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/ContactShape.h"
#include "platform/random/Random.h"
#include "platform/render/Renderer.h"
#include "platform/render/WorldLabel.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Image.h"
#include "player/HealthController.h"
#include "player/PlayerStats.h"
#include "torus/PefectTorus.h"
#include "torus/TorusCharger.h"

namespace game {

TA_REGISTER_COMPONENT(EnemyDamage);

namespace {

constexpr const char* kPlayerTag = "Player";
constexpr const char* kTorusTag = "Torus";

constexpr float kChargeFalloff = 1.3f;         // each tap's charge is the last one's divided by this
constexpr float kAttackStoppingDistance = 5.0f;  // [units] an attacker stands still this near its target
constexpr float kChaseStoppingDistance = 3.3f;   // [units] and comes this near once the contact ended

// The dark-500 cube: faces on the first taps, the show from the third on.
constexpr int32_t kShowFirstTapsUpTo = 2;
constexpr int32_t kShowCountUpTo = 3;
constexpr int32_t kShowNoDamageFrom = 4;
constexpr float kShowCubeRemoval = 2.0f;        // [s] of game time
constexpr int32_t kShowAssistersCountUpTo = 1;
constexpr int32_t kShowEnd = 500;
constexpr int32_t kFacesWithoutDamageAbove = 198;  // a player this strong sees no faces
constexpr size_t kLastFace = 4;
constexpr double kFaceSeconds = 2.0;            // [s] of real time

constexpr double kDropDelay = 2.0;              // [s] of real time between death and drop
// Exclusive upper bounds: a dark cube draws 0 to 14, another cube 0 to 19 and an assister 0 or 1,
// so an assister's draw picks either first aid or a coin.
constexpr int32_t kDarkDropDraw = 15, kDropDraw = 20, kAssisterDropDraw = 2;
constexpr size_t kMaxFirstAidLying = 4;         // a new first-aid item only while at most this many lie about
constexpr size_t kFirstAidDrop = 0, kCoinDrop = 1;

Gf* gf() { return Gf::master.get(); }

// No registry or no stats counts as no bomb, so contact damage and normal scoring go on.
bool bombIsGoingOff() {
    const Gf* g = gf();
    return g && g->playerStats && g->playerStats->isBombing;
}

void writeLabels(const EnemyController& cube) {
    const std::string text = healthText(cube.Health);
    for (const auto& label : cube.HealthText)
        if (label) label->text = text;
}

}  // namespace

void EnemyDamage::describe(engine::FieldVisitor& v) {
    v.field("enemyController", enemyController);
    v.field("newTorusDamage", newTorusDamage);
    v.field("animator", animator);
    v.field("skinnedMeshRenderer", skinnedMeshRenderer);
    v.field("isAttacking", isAttacking);
    v.field("isDead", isDead);
    v.field("DamegeSpeed", DamegeSpeed);
    v.field("TorusIncreseValue", TorusIncreseValue);
    v.field("isDamage", isDamage);
    v.field("isSpown", isSpown);
    v.field("SpownInt", SpownInt);
    v.op("OnTap", [this] { OnTap(); });
}

// Replaces the template's value with the registry's starting charge, which hit then reduces for
// this cube alone.
void EnemyDamage::onFirstFrame() {
    if (const Gf* g = gf()) TorusIncreseValue = g->TorusIncreseValue;
}

// Counts from the cubes' own flags, not from the registry's counter. Destroyed objects can still
// be in the scene's list and are skipped; each flag adds 1 or 0.
int32_t EnemyDamage::attackersIn(const engine::Scene& scene) {
    int32_t attacking = 0;
    for (const auto& object : scene.objects()) {
        if (object->isDestroyed()) continue;
        if (const EnemyDamage* damage = object->getComponent<EnemyDamage>()) attacking += damage->isAttacking;
    }
    return attacking;
}

// --- the tap handler ---

void EnemyDamage::OnTap() {
    EnemyController* cube = enemyController.get();
    if (!cube) return;
    if (cube->isActiveTorus) return;
    // The bomb's sweep and the ticker may reach a cube that died moments ago; it has scored, counted
    // and dropped once, and its ticker is gone.
    if (isDead) return;
    // The next test reads the health that hit has just lowered, so the last tap also kills within
    // the same call. While panelHoldsRun is true no damage is done, but a cube already at 0 still
    // dies.
    if (cube->Health > 0.0f && !Gf::panelHoldsRun()) hit(*cube);
    if (cube->Health <= 0.0f) die(*cube);
}

void EnemyDamage::hit(EnemyController& cube) {
    Gf* g = gf();
    SpownController* spawner = Gf2::spawner();

    // The dark-500 cube: faces on its first two taps, the show itself from the third.
    if (cube.isDark_500_Show && cube.Dark_500_ShowInt <= kShowFirstTapsUpTo) {
        // Raised before faces starts, because faces picks its sprite by this counter: from the
        // default 1, the first tap shows entry 2 and the second entry 3.
        cube.Dark_500_ShowInt += 1;
        startSequence(faces());
    } else if (cube.isDark_500_Show) {
        if (spawner) spawner->isDark_500_Show = true;
        if (g && g->difficultyController) g->difficultyController->restartTick();
        // The third tap lifts 3 to 4 and the counter stops there, the value that selects the last
        // face.
        if (cube.Dark_500_ShowInt <= kShowCountUpTo) cube.Dark_500_ShowInt += 1;
        startSequence(faces());
        // Leaves without the death branch: the show, not the kill, is the reward.
        startSequence(leaveAfterShow(&cube));
    }

    // Tests the counter after it was raised: the first two taps (2 and 3) cost health and can
    // still kill the cube, the third (4) does not.
    if (!(cube.isDark_500_Show && cube.Dark_500_ShowInt >= kShowNoDamageFrom)) {
        const PlayerStats* stats = Gf::stats();
        cube.Health -= static_cast<float>(stats ? stats->PlayerDamage : 0);
        if (engine::Animator* a = animator.get()) a->play("Damage");
        PefectTorus* torus = Gf2::perfectTorus();
        const bool torusUp = torus && torus->isActive;
        if (torusUp && cube.DamageSoundTemplate)
            scene().instantiate(cube.DamageSoundTemplate, cube.transform().position(), cube.transform().rotation(),
                                &cube.gameObject());
        // The charge shrinks only when chargeByTap returns true: 1.3 is followed by 1.0, then by
        // about 0.77.
        if (torus && torus->chargeByTap(TorusIncreseValue)) TorusIncreseValue /= kChargeFalloff;
    }
    writeLabels(cube);
}

// Runs once per cube, since OnTap returns early when isDead is set. The cube leaves the count at
// once, but its object stays for DestroyTime and its entry in Enemies until drop has finished.
void EnemyDamage::die(EnemyController& cube) {
    Gf* g = gf();
    Gf2* g2 = Gf2::master.get();

    if (cube.torusDamageCollider) cube.torusDamageCollider->setEnabled(false);
    // An assister's death raises the counter while it is 1 or less; a death that finds it at 2
    // sets Dark_500_ShowValue to 500 instead.
    if (cube.Dark_500_ShowAssisters && g2 && g2->spownController) {
        SpownController& spawner = *g2->spownController;
        if (spawner.Dark_500_ShowAssistersInt <= kShowAssistersCountUpTo)
            spawner.Dark_500_ShowAssistersInt += 1;
        else
            spawner.Dark_500_ShowValue = kShowEnd;
    }
    // Ended here because onContactEnd ignores a dead cube and so would not lower the attacker
    // count.
    if (isAttacking) {
        if (g) g->attackerLeft();
        isAttacking = false;
    }
    // The last tap can overshoot: 3 health less a tap of 5 leaves -2, and the labels are rewritten
    // from this 0.
    cube.Health = 0.0f;
    if (g) g->cubeCountedOut();
    // Nothing is scored while an interstitial shows. During a bomb a kill pays the flat bomb
    // points in place of the cube's own.
    if (g && g->deathController && !Gf::interstitialIsShowing())
        g->deathController->scoreKill(bombIsGoingOff() ? g->deathController->DestroyCubesByBombPoint : cube.DestroyPoint);
    writeLabels(cube);

    if (cube.isTutorial) {
        if (cube.TutorialPlane) engine::destroy(cube.TutorialPlane.get());
        // Sets isSound, so the second deathSound call further down does nothing for the tutorial
        // cube.
        deathSound();
        if (TutorialController* tutorial = Gf::tutorial()) {
            tutorial->Interact_TutorialValue += 1;
            tutorial->OnInteract_Tutorial();
        }
    }

    // onFrame steers only an enabled agent, so this ends the chase while the body is still there.
    if (cube.Nav) cube.Nav->setEnabled(false);
    if (engine::Animator* a = animator.get()) a->play("Death");
    // The drop waits 2 s of real time and the removal below DestroyTime of game time; the cube has
    // to outlast the wait, or drop finds no cube to work with.
    startSequence(drop());
    deathSound();
    for (const auto& sound : cube.TorusSound)
        if (sound) sound->stop();
    engine::destroy(&cube.gameObject(), cube.DestroyTime);
    if (NewTorusDamage* ticker = newTorusDamage.get()) engine::destroy(&ticker->gameObject());
    isDead = true;

    if (g && g->statisticsCounter) g->statisticsCounter->CountEnemyDestroyed(cube.RandomValue);
}

// isSound lets the sound through once, and an empty template uses up that one time as well. An
// active perfect torus swaps the destroy sound for the damage sound.
void EnemyDamage::deathSound() {
    if (isSound) return;
    const EnemyController* cube = enemyController.get();
    if (!cube) return;
    const PefectTorus* torus = Gf2::perfectTorus();
    const engine::TemplateRef sound = torus && torus->isActive ? cube->DamageSoundTemplate : cube->DestroySoundTemplate;
    if (sound)
        scene().instantiate(sound, cube->transform().position(), cube->transform().rotation(), &cube->gameObject());
    isSound = true;
}

// --- drop and faces ---

engine::Sequence EnemyDamage::drop() {
    co_await engine::waitRealSeconds(kDropDelay);
    // Looked up after the wait, because the cube or the registry may have gone in the meantime.
    EnemyController* cube = enemyController.get();
    Gf* g = gf();
    if (!cube || !g) co_return;

    engine::Random& r = engine::random();
    if (cube->isDarkCube)
        SpownInt = cube->isDark_500_Show ? 0 : cube->Dark_500_ShowAssisters ? r.range(0, kAssisterDropDraw) : r.range(0, kDarkDropDraw);
    else
        SpownInt = cube->Dark_500_ShowAssisters ? r.range(0, kAssisterDropDraw) : r.range(0, kDropDraw);

    // With isSpown off the cube leaves nothing behind, but it is still taken off the list below.
    if (isSpown) {
        switch (SpownInt) {
            case 0:
                firstAid();
                break;
            case 1:
                if (kCoinDrop < g->SpownObjects.size() && g->SpownObjects[kCoinDrop])
                    engine::instantiate(g->SpownObjects[kCoinDrop], transform().position(), transform().rotation());
                break;
            // In the after-bomb calm three more draws can give first aid: 4 of 20 instead of 1, or
            // 4 of 15 for a dark cube. Draw 2 and those above 5 give nothing.
            case 3:
            case 4:
            case 5:
                if (g->playerStats && g->playerStats->AfterBombEffect) firstAid();
                break;
            default:
                break;
        }
    }
    // The dead cube stays listed until this point, so code that walks Enemies must expect cubes
    // with isDead set. Assisters were not listed in the first place.
    if (!cube->Dark_500_ShowAssisters)
        std::erase_if(g->Enemies, [cube](const engine::Ref<EnemyController>& e) { return e.get() == cube; });
}

// At full health the draw is simply lost. With four items lying about a fifth can still drop; with
// five, none does.
void EnemyDamage::firstAid() {
    const Gf* g = gf();
    const HealthController* hc = Gf::health();
    if (!hc || hc->Health >= hc->MaxHealth || g->FirstAid.size() > kMaxFirstAidLying) return;
    if (kFirstAidDrop < g->SpownObjects.size() && g->SpownObjects[kFirstAidDrop])
        engine::instantiate(g->SpownObjects[kFirstAidDrop], transform().position(), transform().rotation());
}

// No score and no kill, but the cube no longer holds its place in the arena once it is gone. Later
// taps during the wait start more of these; the first to finish takes the cube, the others end with it.
engine::Sequence EnemyDamage::leaveAfterShow(engine::Ref<EnemyController> cube) {
    co_await engine::waitSeconds(kShowCubeRemoval);
    if (!cube) co_return;
    // die is not called on this path, so leaveRun is what lowers the cube count and ends an attack
    // in progress.
    cube->leaveRun();
    engine::destroy(&cube->gameObject());
}

engine::Sequence EnemyDamage::faces() {
    const Gf* g = gf();
    if (g && g->playerStats && g->playerStats->PlayerDamage > kFacesWithoutDamageAbove) co_return;
    EnemyController* cube = enemyController.get();
    if (!cube) co_return;
    auto face = [](const EnemyController& c, size_t index) {
        return index < c.Emoji.size() ? c.Emoji[index] : std::string();
    };

    if (engine::Image* image = cube->EmojiImage.get()) {
        image->setEnabled(true);
        const int32_t count = cube->Dark_500_ShowInt;
        image->sprite = face(*cube, count <= kShowCountUpTo ? static_cast<size_t>(std::max(count, 0)) : kLastFace);
    }
    co_await engine::waitRealSeconds(kFaceSeconds);
    // Fetched again, as the cube or its image may have been removed during the wait.
    cube = enemyController.get();
    engine::Image* image = cube ? cube->EmojiImage.get() : nullptr;
    if (!image) co_return;
    // Reads the counter as it is now: if the third tap fell within the wait, the sequence of an
    // earlier tap keeps the last face on instead of hiding it.
    if (cube->Dark_500_ShowInt <= kShowCountUpTo) {
        image->setEnabled(false);
        image->sprite.clear();
    } else {
        image->sprite = face(*cube, kLastFace);
        image->setEnabled(true);
    }
}

// --- contacts ---

void EnemyDamage::onContactBegin(engine::GameObject& other) {
    EnemyController* cube = enemyController.get();
    if (!cube) return;
    // Covers a dark cube whose own ring is still up; onContactStay takes over once the ring is
    // down.
    if (other.compareTag(kTorusTag) && cube->isActiveTorus && isDarkType(cube->RandomValue) && !maxMarkerIsActive())
        breakPerfectTorus();
    if (other.compareTag(kPlayerTag) && isDamage && !isDead) {
        // Adds one attacker, to be matched by one attackerLeft from onContactEnd, die or leaveRun.
        isAttacking = true;
        if (Gf* g = gf()) g->attackerJoined();
    }
}

void EnemyDamage::onContactStay(engine::GameObject& other) {
    EnemyController* cube = enemyController.get();
    if (!cube) return;
    // A dark cube breaks the perfect torus and ends this report, so the player takes no damage
    // from it. For other cubes, or while the max marker is active, the ticker is switched on.
    if (other.compareTag(kTorusTag) && !cube->isActiveTorus) {
        if (isDarkType(cube->RandomValue) && !maxMarkerIsActive()) {
            breakPerfectTorus();
            return;
        }
        if (NewTorusDamage* ticker = newTorusDamage.get()) ticker->gameObject().setActive(true);
    }
    // A bomb suspends the damage but leaves isAttacking set, so the cube still counts as an
    // attacker. As an example, a step of 0.02 s and a DamegeSpeed of 5 take 0.1 health per report.
    if (other.compareTag(kPlayerTag) && isDamage && !isDead && !bombIsGoingOff()) {
        if (cube->Nav) cube->Nav->setStoppingDistance(kAttackStoppingDistance);
        HealthController* hc = Gf::health();
        if (!hc) return;
        // Contacts come once per fixed physics step, so the step is this report's share of time.
        hc->takeDamage(engine::physicsStepSeconds() * DamegeSpeed);
    }
}

void EnemyDamage::onContactEnd(engine::GameObject& other) {
    // A dead cube returns here because die has already ended its attack; lowering the count again
    // would cancel out another cube's.
    if (!other.compareTag(kPlayerTag) || !isDamage || isDead) return;
    isAttacking = false;
    if (Gf* g = gf()) g->attackerLeft();
    if (EnemyController* cube = enemyController.get(); cube && cube->Nav)
        cube->Nav->setStoppingDistance(kChaseStoppingDistance);
}

}  // namespace game
