/*
 * Sets a cube up from the registry's tables on its first frame, then steers it towards the player
 * until it dies or leaves the run. The set-up order matters: the type gives the table row, the row
 * gives the health, and speed, the dark flag and the labels are worked out from that health. The
 * registry's attacker count, shared by the cubes, decides between a cube's own speed and a crawl.
 * leaveRun takes back what the set-up counted and listed, and reads isDead so that it does not
 * repeat the counting out done by EnemyDamage::die.
 */
#include "enemies/EnemyController.h"

#include <algorithm>
#include <charconv>

#include "core/Gf.h"
#include "core/Gf2.h"
#include "enemies/DifficultyController.h"
#include "enemies/EnemyDamage.h"
#include "enemies/EnemyRules.h"
#include "enemies/TorusEnemy_Spowner.h"
#include "platform/EngineCalls.h"
#include "platform/audio/SoundSource.h"
#include "platform/log/Log.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/ContactShape.h"
#include "platform/random/Random.h"
#include "platform/render/Renderer.h"
#include "platform/render/WorldLabel.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Image.h"
#include "player/HealthController.h"
#include "player/PlayerStats.h"
#include "torus/TorusDamage.h"

namespace game {

TA_REGISTER_COMPONENT(EnemyController);

namespace {

constexpr float kCrawlSpeed = 0.1f;        // [units/s] every cube while two or more attack
constexpr int32_t kCrowdedAttackers = 2;   // attackers from which every cube crawls
constexpr int32_t kFollowChoices = 3;      // Target, TargetR, TargetL
constexpr float kDarkCubeHealth = 24.0f;   // health from which a cube drops as a dark cube
// A cube the player kills in two taps or fewer walks at a random whole speed instead of its type's.
constexpr int32_t kQuickSpeedFrom = 3, kQuickSpeedTo = 8;           // 3 to 7
constexpr int32_t kAfterBombSpeedFrom = 2, kAfterBombSpeedTo = 8;   // 2 to 7 in the after-bomb calm

template <class T>
bool inTable(const std::vector<T>& table, int32_t i) {
    // Both ends are checked, so a type of -1, or one equal to the table's size, leaves the
    // caller's earlier value in place.
    return i >= 0 && static_cast<size_t>(i) < table.size();
}

}  // namespace

std::string healthText(float health) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, health);
    return std::string(buffer, result.ptr);
}

void EnemyController::describe(engine::FieldVisitor& v) {
    v.field("enemyDamage", enemyDamage);
    v.field("torusDamage", torusDamage);
    v.field("Nav", Nav);
    v.field("HealthText", HealthText);
    v.field("DestroyPoint", DestroyPoint);
    v.field("isFixedTarget", isFixedTarget);
    v.field("Target", Target);
    v.field("TargetR", TargetR);
    v.field("TargetL", TargetL);
    v.field("Health", Health);
    v.field("isFixedSpeed", isFixedSpeed);
    v.field("NavSpeed", NavSpeed);
    v.field("isRandomSpeedInt", isRandomSpeedInt);
    v.field("interactDistance", interactDistance);
    v.field("DestroyTime", DestroyTime);
    v.field("isRandomValue", isRandomValue);
    v.field("RandomValue", RandomValue);
    v.field("isDarkCube", isDarkCube);
    v.field("isTorus", isTorus);
    v.field("TorusLevel", TorusLevel);
    v.field("torusDamageCollider", torusDamageCollider);
    v.field("TorusSound", TorusSound);
    v.field("isTutorial", isTutorial);
    v.field("TutorialPlane", TutorialPlane);
    v.field("isDark_500_Show", isDark_500_Show);
    v.field("Dark_500_ShowInt", Dark_500_ShowInt);
    v.field("Dark_500_ShowAssisters", Dark_500_ShowAssisters);
    v.field("EmojiImage", EmojiImage);
    v.field("Emoji", Emoji);
    v.field("Black_500_color", Black_500_color);
    v.field("DamageSoundTemplate", DamageSoundTemplate);
    v.field("DestroySoundTemplate", DestroySoundTemplate);
    v.field("TorusHolder", TorusHolder);
}

// --- set-up ---

void EnemyController::onFirstFrame() {
    Gf* gf = Gf::master.get();
    Gf2* gf2 = Gf2::master.get();
    if (!gf) {
        engine::log::warning("EnemyController on '" + gameObject().path() + "': no registry, the cube stays as built");
        return;
    }
    const PlayerStats* stats = gf->playerStats.get();
    const DifficultyController* dc = gf->difficultyController.get();
    const bool afterBomb = stats && stats->AfterBombEffect;

    // 1. Chase targets.
    if (!isFixedTarget && gf2) {
        Target = gf2->Player;
        TargetR = gf2->PlayerRight;
        TargetL = gf2->PlayerLeft;
    }

    // 2. Count in.
    gf->cubeCountedIn();
    // leaveRun counts out only a cube with this flag, so one removed before its first frame does
    // not lower the total.
    countedIn_ = true;

    // 3. A torus cube raises its ring, at the level of the kind the torus-cube spawner in use drew
    // last, or at its own level where no such spawner is in use.
    if (isTorus) {
        isActiveTorus = true;
        if (TorusDamage* ring = torusDamage.get()) {
            const TorusEnemy_Spowner* spawner = Gf2::hostileSpawner();
            // The cube's own level goes in first and stays if the spawner's draw falls outside its
            // table.
            ring->TorusLevel = TorusLevel;
            if (spawner) {
                if (inTable(spawner->TorusLevel, spawner->RandomValue))
                    ring->TorusLevel = spawner->TorusLevel[static_cast<size_t>(spawner->RandomValue)];
                else
                    engine::log::warning("EnemyController on '" + gameObject().path() + "': the torus-cube spawner's draw " +
                                         std::to_string(spawner->RandomValue) + " has no ring level");
            }
        }
        if (TorusHolder) TorusHolder->setActive(true);
    }

    // 4. Listed, unless it belongs to the dark-500 show.
    if (!isDark_500_Show && !Dark_500_ShowAssisters) gf->Enemies.push_back(this);

    // 5. The type.
    bool blackLabels = false;
    // In the after-bomb calm nothing is drawn and no label turns black: RandomValue keeps its
    // template value, while the tables are read at the row tableIndex takes from AfterBombRound.
    if (!afterBomb && isRandomValue && dc) {
        RandomValue = drawType(dc->Round);
        blackLabels = isDarkType(RandomValue);
    } else if (!afterBomb) {
        blackLabels = RandomValue == kDarkTypeB;
    }
    if (blackLabels)
        for (const auto& label : HealthText)
            if (label) label->color = Black_500_color;
    const int32_t i = tableIndex();

    // 6. The type's values. A type outside a table keeps the template's value for that table.
    if (inTable(gf->EnemyHealth, i)) Health = static_cast<float>(gf->EnemyHealth[static_cast<size_t>(i)]);
    if (EnemyDamage* damage = enemyDamage.get()) {
        if (inTable(gf->EnemyDamegeSpeed, i)) damage->DamegeSpeed = static_cast<float>(gf->EnemyDamegeSpeed[static_cast<size_t>(i)]);
        if (inTable(gf->EnemyMaterial, i) && damage->skinnedMeshRenderer)
            damage->skinnedMeshRenderer->material = gf->EnemyMaterial[static_cast<size_t>(i)];
    }
    if (inTable(gf->EnemyDestroyPoint, i)) DestroyPoint = gf->EnemyDestroyPoint[static_cast<size_t>(i)];
    // Only the health table decides on the warning. The other tables are checked one by one, so a
    // shorter one leaves the template's value without a message.
    if (!inTable(gf->EnemyHealth, i))
        engine::log::warning("EnemyController on '" + gameObject().path() + "': enemy type " + std::to_string(i) +
                             " is outside the type tables");

    // 7. Speed.
    const int32_t damage = stats ? stats->PlayerDamage : 0;
    // With 24 health, a tap of 10 leaves 4 here and the type's table speed is used; a tap of 12
    // leaves 0 and the speed is drawn at random.
    isRandomSpeedInt = Health - 2.0f * static_cast<float>(damage);
    if (!isFixedSpeed) {
        if (isRandomSpeedInt <= 0.0f) {
            NavSpeed = afterBomb ? static_cast<float>(engine::random().range(kAfterBombSpeedFrom, kAfterBombSpeedTo))
                                 : static_cast<float>(engine::random().range(kQuickSpeedFrom, kQuickSpeedTo));
        } else if (inTable(gf->EnemySpeed, i)) {
            NavSpeed = gf->EnemySpeed[static_cast<size_t>(i)];
        }
    }

    // 8 to 11.
    SpDamageCheck();
    // Must come after the type table has replaced Health, or the template's health would decide
    // the drop odds.
    isDarkCube = Health >= kDarkCubeHealth;
    FollowInt = engine::random().range(0, kFollowChoices);
    writeHealthText();
}

// Upper bounds are exclusive, so a round usually draws types below its own number: round 3 gives 0
// to 2, round 12 gives 10 or 11, round 19 gives 10 to 18. Rounds 2, 9 and 11 reach one type
// further: 0 to 2, 0 to 9, and 10 or 11.
int32_t EnemyController::drawType(int32_t round) const {
    engine::Random& r = engine::random();
    if (round >= 20) return kDarkTypeB;
    if (round >= 12) return r.range(10, round);
    if (round == 11) return r.range(10, 12);
    if (round == 10) return 10;
    if (round == 9) return r.range(0, 10);
    if (round == 2) return r.range(0, 3);
    return r.range(0, round);  // 1 and 3 to 8; a Round below 1 gives type 0
}

// The row to read in the type tables. In the after-bomb calm it comes from the burst, whatever the
// cube's own RandomValue is.
int32_t EnemyController::tableIndex() const {
    const Gf* gf = Gf::master.get();
    const PlayerStats* stats = Gf::stats();
    if (!stats || !stats->AfterBombEffect) return RandomValue;
    const DifficultyController* dc = gf->difficultyController.get();
    // A bomb sets AfterBombRound to -1 and the first burst raises it; a cube in between is a type 0.
    return dc ? std::max(dc->AfterBombRound, 0) : 0;
}

// Goes by RandomValue, not by the table row, so it can run only after the draw. The dark-500 cube
// is exempt, and an active max marker spares the torus.
void EnemyController::SpDamageCheck() {
    if (isDarkType(RandomValue) && !isDark_500_Show && perfectTorusIsUp() && !maxMarkerIsActive()) breakPerfectTorus();
}

// Takes the plain table speed, not the random one the set-up may have drawn; a type outside the
// table leaves NavSpeed as it was. onFrame hands the new value to the agent.
void EnemyController::ResetSpeed() {
    const Gf* gf = Gf::master.get();
    if (gf && inTable(gf->EnemySpeed, RandomValue)) NavSpeed = gf->EnemySpeed[static_cast<size_t>(RandomValue)];
}

void EnemyController::writeHealthText() {
    const std::string text = healthText(Health);
    for (const auto& label : HealthText)
        if (label) label->text = text;
}

// --- chase ---

void EnemyController::onFrame() {
    Gf* gf = Gf::master.get();
    if (!gf) return;
    engine::NavAgent* nav = Nav.get();
    // Set anew each frame, so cubes crawl once a second attacker joins and get NavSpeed back when
    // the count falls to 1.
    if (nav) nav->setSpeed(gf->AttackersNumber < kCrowdedAttackers ? NavSpeed : kCrawlSpeed);

    const HealthController* hc = gf->healthController.get();
    const bool playerAlive = hc && hc->Health > 0.0f;
    // The distance is measured to Target even when the cube walks to TargetR or TargetL. If the
    // chosen one is empty, no new destination is given.
    if (nav && nav->enabled() && playerAlive && Target &&
        engine::Vec3::distance(Target->transform().position(), transform().position()) < interactDistance) {
        if (const engine::GameObject* target = chaseTarget()) nav->setDestination(target->transform().position());
    }

    // Checked apart from the chase, so a cube without an agent, or one left after the player's
    // death, goes too. leaveRun comes first, while the cube's state can still be read.
    if (Gf::interstitialIsShowing()) {
        leaveRun();
        engine::destroy(&gameObject());
    }
}

engine::GameObject* EnemyController::chaseTarget() const {
    switch (FollowInt) {
        case 1: return TargetR.get();
        case 2: return TargetL.get();
        default: return Target.get();
    }
}

void EnemyController::leaveRun() {
    if (leftRun_) return;
    leftRun_ = true;
    Gf* gf = Gf::master.get();
    if (!gf) return;
    EnemyDamage* damage = enemyDamage.get();
    // A dead cube was already counted out by die; doing it again would leave the total one too
    // low.
    if (countedIn_ && !(damage && damage->isDead)) gf->cubeCountedOut();
    // Its contact end never comes once the object is gone, so an attack in progress ends here.
    if (damage && damage->isAttacking) {
        // Pairs with attackerJoined in onContactBegin. Without it the count would stay raised and
        // could hold the remaining cubes at crawl speed.
        gf->attackerLeft();
        damage->isAttacking = false;
    }
    // Finds nothing for the dark-500 cube and its assisters, which the set-up does not list.
    std::erase_if(gf->Enemies, [this](const engine::Ref<EnemyController>& e) { return e.get() == this; });
}

}  // namespace game
