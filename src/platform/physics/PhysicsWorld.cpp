#include "platform/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/physics/ContactShape.h"
#include "platform/physics/RollingBody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace engine {
namespace {

// Every shape is in one filter group and collides with every group. Bullet's defaults put kinematic and
// static bodies in a group that does not meet itself, which would hide cube-against-ring and
// cube-against-volume contacts; the game wants every pair.
constexpr int kFilterGroup = btBroadphaseProxy::DefaultFilter;
constexpr int kFilterMask = btBroadphaseProxy::AllFilter;

constexpr float kMinExtent = 0.001f;       // [m] smallest half extent or radius handed to Bullet
constexpr float kMaxMargin = 0.04f;        // [m] Bullet's usual convex margin
constexpr float kVolumeFriction = 0.6f;    // the ball's grip on floors and walls (combined by product)
constexpr float kBallFriction = 1.0f;
constexpr float kBallAngularDamping = 0.05f;
constexpr size_t kReservedPairs = 1024;    // touching pairs before the first growth
constexpr size_t kReservedShapes = 256;

btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion toBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
Quat fromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

float maxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(Quat q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }

}  // namespace

namespace physics_detail {

enum class Kind : uint8_t { Sphere, Box, Ring, Ball };

// One shape in the world. Slots are pooled and never freed while the world lives, so a pair that
// remembers a slot can always test it; the serial tells whether the slot still holds the same shape.
struct Body {
    uint32_t serial = 0;  // 0 while the slot is free
    uint32_t index = 0;   // position in Impl::live
    Kind kind = Kind::Box;
    btRigidBody* rigid = nullptr;
    btConvexInternalShape* shape = nullptr;
    GameObject* object = nullptr;
    ContactShape* volume = nullptr;
    RollingBody* ball = nullptr;
    // What Bullet was last given (volumes) or what was last written to the object (balls), so an
    // unchanged shape costs a comparison and a moved ball object is noticed.
    Vec3 placedPosition;
    Quat placedRotation;
    Vec3 placedDims{-1, -1, -1};
};

}  // namespace physics_detail

using physics_detail::Body;
using physics_detail::Kind;

namespace {

// Two shapes touching in a step. The objects are kept beside the slots: when a shape leaves mid-step its
// slot may be reused at once, but its object is still in memory until the end of the frame.
struct Pair {
    uint64_t key;  // lower serial in the high half
    Body* a;
    Body* b;
    uint32_t serialA, serialB;
    GameObject* objectA;
    GameObject* objectB;
    bool begun;  // a begin was reported and no end yet
};

enum class EventKind : uint8_t { Begin, Stay, End };
struct Event {
    EventKind kind;
    uint32_t index;  // Begin/Stay: into the current set; End: into the previous one
};

// Whether the slot still holds the shape the pair saw.
bool holds(const Body* b, uint32_t serial) { return b->serial == serial; }

// Volume dimensions after scale: sphere (r, r, r), box half extents, ring (r, half height, r).
Vec3 volumeDims(const ContactShape& s, Kind kind, Vec3 scale) {
    Vec3 d;
    switch (kind) {
        case Kind::Sphere:
        case Kind::Ball: {
            float r = s.radius * std::max(maxAbs(scale.x, scale.y), std::fabs(scale.z));
            d = {r, r, r};
            break;
        }
        case Kind::Box:
            d = {s.size.x * std::fabs(scale.x) * 0.5f, s.size.y * std::fabs(scale.y) * 0.5f,
                 s.size.z * std::fabs(scale.z) * 0.5f};
            break;
        case Kind::Ring: {
            float r = s.radius * maxAbs(scale.x, scale.z);
            d = {r, s.height * std::fabs(scale.y) * 0.5f, r};
            break;
        }
    }
    // NaN fails every comparison, so it lands on the floor value too.
    auto clampExtent = [](float v) { return v >= kMinExtent ? v : kMinExtent; };
    return {clampExtent(d.x), clampExtent(d.y), clampExtent(d.z)};
}

// Gives a shape new dimensions in place: volumes may grow every step (a ring scaled up), and building a
// new Bullet shape each time would allocate.
void applyDims(btConvexInternalShape& shape, Kind kind, Vec3 d) {
    if (kind == Kind::Sphere || kind == Kind::Ball) {
        static_cast<btSphereShape&>(shape).setUnscaledRadius(d.x);
        return;
    }
    // Box and cylinder dimensions include the margin; a thin volume gets a thinner margin.
    float margin = std::min(kMaxMargin, 0.25f * std::min(d.x, std::min(d.y, d.z)));
    shape.setMargin(margin);
    shape.setImplicitShapeDimensions(btVector3(d.x - margin, d.y - margin, d.z - margin));
}

// The shape's components that hear contacts, told that one pair ended. Used when the other side has
// left the world, so the side that left hears nothing (Scene::contactEnd would tell both).
void endOneSided(GameObject& receiver, GameObject& vanished) {
    if (!receiver.isAlive()) return;
    const auto& list = receiver.components();
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        if ((c->type().callbacks & kCallContact) && c->isActiveAndEnabled()) c->onContactEnd(vanished);
    }
}

// Only what is in the world and alive; a filter on top for tap picking.
struct PickCallback : btCollisionWorld::ClosestRayResultCallback {
    PickCallback(const btVector3& from, const btVector3& to, bool (*accept)(const GameObject&))
        : ClosestRayResultCallback(from, to), accept_(accept) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const Body* b = static_cast<const Body*>(co->getUserPointer());
        if (!b || b->serial == 0 || !b->object || !b->object->isAlive()) return false;
        return !accept_ || accept_(*b->object);
    }
    bool (*accept_)(const GameObject&);
};

// Ground under a ball: solid shapes other than the ball itself (a ring around the player is not ground).
struct GroundCallback : btCollisionWorld::ClosestRayResultCallback {
    GroundCallback(const btVector3& from, const btVector3& to, const btCollisionObject* self)
        : ClosestRayResultCallback(from, to), self_(self) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (co == self_ || !co->hasContactResponse()) return false;
        const Body* b = static_cast<const Body*>(co->getUserPointer());
        return b && b->serial != 0 && b->object && b->object->isAlive();
    }
    const btCollisionObject* self_;
};

// Keeps apart the pairs of shapes that asked not to touch their own tag; everything else goes through.
struct SameTagFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) || !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
            return false;
        auto* ba = static_cast<const Body*>(static_cast<const btCollisionObject*>(a->m_clientObject)->getUserPointer());
        auto* bb = static_cast<const Body*>(static_cast<const btCollisionObject*>(b->m_clientObject)->getUserPointer());
        if (!ba || !bb || !ba->volume || !bb->volume || !ba->object || !bb->object) return true;
        if (ba->volume->touchesSameTag && bb->volume->touchesSameTag) return true;
        return ba->object->tag() != bb->object->tag();
    }
};

}  // namespace

struct PhysicsWorld::Impl {
    PhysicsWorld* owner = nullptr;
    Scene* scene = nullptr;
    std::unique_ptr<btDefaultCollisionConfiguration> configuration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    SameTagFilter sameTagFilter;

    std::vector<std::unique_ptr<Body>> pool;
    std::vector<Body*> freeBodies;
    std::vector<Body*> live;  // in the world, in the order they came in
    uint32_t nextSerial = 1;
    bool warnedNonFinite = false;

    std::vector<Pair> touching;  // after the last step, sorted by key
    std::vector<Pair> other;     // the step before (End events point here), then the next collection
    std::vector<Event> events;
    int64_t steps = 0;

    Impl() {
        pool.reserve(kReservedShapes);
        freeBodies.reserve(kReservedShapes);
        live.reserve(kReservedShapes);
        touching.reserve(kReservedPairs);
        other.reserve(kReservedPairs);
        events.reserve(kReservedPairs);
    }
    ~Impl() { teardown(); }

    bool ensureWorld(Scene& s) {
        if (world && scene == &s) return true;
        if (world) teardown();  // a scene that went without an unload report
        // The configuration's pools (contact manifolds, collision algorithms) outlive a scene: they are
        // empty once its world is gone, and making them again costs a restart a few megabytes of fresh
        // pages. Everything that decides a step (broadphase, pair cache, solver, world) is new.
        if (!configuration) configuration = std::make_unique<btDefaultCollisionConfiguration>();
        dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
        broadphase = std::make_unique<btDbvtBroadphase>();
        solver = std::make_unique<btSequentialImpulseConstraintSolver>();
        world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                          configuration.get());
        world->setGravity(btVector3(0, -kGravity, 0));
        world->getPairCache()->setOverlapFilterCallback(&sameTagFilter);
        scene = &s;
        steps = 0;
        return true;
    }

    void teardown() {
        for (Body* b : live) {
            if (b->volume) {
                b->volume->body_ = nullptr;
                b->volume->world_ = nullptr;
            }
            if (b->ball) {
                b->ball->body_ = nullptr;
                b->ball->world_ = nullptr;
            }
            world->removeRigidBody(b->rigid);
            release(*b);
        }
        live.clear();
        touching.clear();
        other.clear();
        events.clear();
        world.reset();
        solver.reset();
        broadphase.reset();
        dispatcher.reset();
        scene = nullptr;
    }

    Body* acquire() {
        Body* b;
        if (!freeBodies.empty()) {
            b = freeBodies.back();
            freeBodies.pop_back();
        } else {
            pool.push_back(std::make_unique<Body>());
            b = pool.back().get();
        }
        b->serial = nextSerial++;
        if (nextSerial == 0) nextSerial = 1;
        b->placedDims = {-1, -1, -1};
        return b;
    }

    // Frees the Bullet objects and returns the slot to the pool (the caller took it out of the world).
    void release(Body& b) {
        delete b.rigid;
        delete b.shape;
        b.rigid = nullptr;
        b.shape = nullptr;
        b.serial = 0;
        b.object = nullptr;
        b.volume = nullptr;
        b.ball = nullptr;
        freeBodies.push_back(&b);
    }

    void addToWorld(Body& b, const btTransform& t) {
        b.rigid->setWorldTransform(t);
        b.rigid->setInterpolationWorldTransform(t);
        b.rigid->setUserPointer(&b);
        world->addRigidBody(b.rigid, kFilterGroup, kFilterMask);
        // Nothing in this world sleeps: a sleeping pair stops reporting contacts, and a sleeping ball
        // would ignore the move torque.
        b.rigid->forceActivationState(DISABLE_DEACTIVATION);
        b.index = static_cast<uint32_t>(live.size());
        live.push_back(&b);
    }

    // Takes a shape out; the other side of each touching pair hears an end, the side leaving does not.
    void remove(Body& b) {
        const uint32_t serial = b.serial;
        GameObject* leaving = b.object;
        world->removeRigidBody(b.rigid);
        Body* last = live.back();
        live[b.index] = last;
        last->index = b.index;
        live.pop_back();
        release(b);
        for (size_t i = 0; i < touching.size(); ++i) {
            Pair& p = touching[i];
            if (!p.begun) continue;
            const bool isA = p.a == &b && p.serialA == serial;
            const bool isB = p.b == &b && p.serialB == serial;
            if (!isA && !isB) continue;
            p.begun = false;
            Body* survivor = isA ? p.b : p.a;
            if (!holds(survivor, isA ? p.serialB : p.serialA)) continue;
            endOneSided(isA ? *p.objectB : *p.objectA, *leaving);
        }
    }

    // A NaN or infinite placement would poison Bullet's bounding volumes; the shape stays where it was.
    bool placeable(const Body& b, Vec3 position, Quat rotation) {
        if (finite(position) && finite(rotation)) return true;
        if (!warnedNonFinite) {
            warnedNonFinite = true;
            log::warning("physics: '" + b.object->path() + "' has a non-finite position or rotation; its shape "
                         "stays where it was (said once)");
        }
        return false;
    }

    // Volumes to where their objects are; balls too, when something else moved their objects.
    void syncFromObjects() {
        for (Body* b : live) {
            const Transform& t = b->object->transform();
            if (b->volume) {
                const ContactShape& s = *b->volume;
                Vec3 scale = t.lossyScale();
                Quat rotation = t.rotation();
                Vec3 position = t.position() + rotation * Vec3::scale(s.center, scale);
                Vec3 dims = volumeDims(s, b->kind, scale);
                if (!(dims == b->placedDims)) {
                    applyDims(*b->shape, b->kind, dims);
                    b->placedDims = dims;
                }
                if ((!(position == b->placedPosition) || !(rotation == b->placedRotation)) &&
                    placeable(*b, position, rotation)) {
                    b->rigid->setWorldTransform(btTransform(toBt(rotation), toBt(position)));
                    b->placedPosition = position;
                    b->placedRotation = rotation;
                }
            } else {
                Vec3 position = t.position();
                Quat rotation = t.rotation();
                if ((!(position == b->placedPosition) || !(rotation == b->placedRotation)) &&
                    placeable(*b, position, rotation)) {
                    btTransform moved(toBt(rotation), toBt(position));
                    b->rigid->setWorldTransform(moved);
                    b->rigid->setInterpolationWorldTransform(moved);
                    b->placedPosition = position;
                    b->placedRotation = rotation;
                }
            }
        }
    }

    bool grounded(const Body& b) {
        const RollingBody& ball = *b.ball;
        btVector3 from = b.rigid->getWorldTransform().getOrigin();
        btVector3 to = from - btVector3(0, std::max(ball.groundProbe, 0.0f), 0);
        GroundCallback ray(from, to, b.rigid);
        world->rayTest(from, to, ray);
        return ray.hasHit();
    }

    void driveBalls(float dt) {
        for (Body* b : live) {
            if (!b->ball) continue;
            RollingBody& ball = *b->ball;
            Vec3 move = ball.move_;
            Vec3 torque = Vec3{move.z, 0, -move.x} * ball.movePower;
            if (!(torque == Vec3{})) b->rigid->applyTorque(toBt(torque));
            // Released, the ball brakes: its spin and its speed along the ground shrink together, so it
            // keeps rolling without slipping as it stops. The fall keeps its speed.
            else if (ball.releaseBrake > 0) {
                const float keep = std::pow(1.0f - std::min(ball.releaseBrake, 0.999f), dt);
                const btVector3 v = b->rigid->getLinearVelocity();
                b->rigid->setLinearVelocity(btVector3(v.x() * keep, v.y(), v.z() * keep));
                b->rigid->setAngularVelocity(b->rigid->getAngularVelocity() * keep);
            }
            if (ball.jumpRequested_) {
                ball.jumpRequested_ = false;
                if (grounded(*b)) b->rigid->applyCentralImpulse(btVector3(0, ball.jumpImpulse, 0));
            }
        }
    }

    void writeBackBalls() {
        for (Body* b : live) {
            if (!b->ball) continue;
            RollingBody& ball = *b->ball;
            btVector3 w = b->rigid->getAngularVelocity();
            const float maxSpeed = ball.maxAngularSpeed > 0 ? ball.maxAngularSpeed : 0.0f;
            const float speed = w.length();
            if (speed > maxSpeed) {
                w *= speed > 0 ? maxSpeed / speed : 0.0f;
                b->rigid->setAngularVelocity(w);
            }
            const btTransform& t = b->rigid->getWorldTransform();
            Transform& tr = b->object->transform();
            tr.setPosition(fromBt(t.getOrigin()));
            tr.setRotation(fromBt(t.getRotation()));
            // Read back what the object holds (parents may round it), so only real outside moves differ.
            b->placedPosition = tr.position();
            b->placedRotation = tr.rotation();
            ball.velocity_ = fromBt(b->rigid->getLinearVelocity());
            ball.angularVelocity_ = fromBt(w);
        }
    }

    // This step's touching pairs from the manifolds, then begin / stay / end against the last step's.
    void collectContacts() {
        other.clear();
        const int manifolds = dispatcher->getNumManifolds();
        for (int i = 0; i < manifolds; ++i) {
            const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
            const int points = m->getNumContacts();
            bool touch = false;
            for (int j = 0; j < points && !touch; ++j)
                touch = m->getContactPoint(j).getDistance() <= kContactTolerance;
            if (!touch) continue;
            Body* a = static_cast<Body*>(m->getBody0()->getUserPointer());
            Body* b = static_cast<Body*>(m->getBody1()->getUserPointer());
            if (!a || !b || a->object == b->object) continue;
            // A shielded ball keeps its physics but is in no reported pair.
            if ((a->ball && !a->ball->reportsContacts()) || (b->ball && !b->ball->reportsContacts())) continue;
            // Destroyed objects stay in the world until the end of the frame; they touch nothing more.
            if (!a->object->isAlive() || !b->object->isAlive()) continue;
            if (a->serial > b->serial) std::swap(a, b);
            other.push_back(Pair{(uint64_t(a->serial) << 32) | b->serial, a, b, a->serial, b->serial, a->object,
                                 b->object, false});
        }
        auto byKey = [](const Pair& x, const Pair& y) { return x.key < y.key; };
        std::sort(other.begin(), other.end(), byKey);
        other.erase(std::unique(other.begin(), other.end(), [](const Pair& x, const Pair& y) { return x.key == y.key; }),
                    other.end());

        events.clear();
        size_t i = 0, j = 0;
        while (i < touching.size() || j < other.size()) {
            if (j == other.size() || (i < touching.size() && touching[i].key < other[j].key)) {
                events.push_back({EventKind::End, static_cast<uint32_t>(i++)});
            } else if (i == touching.size() || other[j].key < touching[i].key) {
                events.push_back({EventKind::Begin, static_cast<uint32_t>(j++)});
            } else {
                other[j].begun = touching[i].begun;
                // A pair whose begin could not be told (a side was going) starts again.
                events.push_back({other[j].begun ? EventKind::Stay : EventKind::Begin, static_cast<uint32_t>(j)});
                ++i, ++j;
            }
        }
        touching.swap(other);
    }

    // Tells the behaviours. They may switch shapes off, destroy objects or add shapes; nothing here
    // resizes the pair sets meanwhile, and every report first checks that both sides are still there.
    void dispatchContacts(Scene& s) {
        for (size_t e = 0; e < events.size() && scene == &s; ++e) {
            const Event ev = events[e];
            if (ev.kind == EventKind::End) {
                Pair& p = other[ev.index];
                if (!p.begun) continue;
                p.begun = false;
                const bool liveA = holds(p.a, p.serialA), liveB = holds(p.b, p.serialB);
                if (liveA && liveB) {
                    s.contactEnd(*p.objectA, *p.objectB);
                } else if (liveA) {
                    endOneSided(*p.objectA, *p.objectB);
                } else if (liveB) {
                    endOneSided(*p.objectB, *p.objectA);
                }
                continue;
            }
            Pair& p = touching[ev.index];
            if (!holds(p.a, p.serialA) || !holds(p.b, p.serialB)) continue;
            if (!p.objectA->isAlive() || !p.objectB->isAlive()) continue;
            if (ev.kind == EventKind::Begin) {
                p.begun = true;
                s.contactBegin(*p.objectA, *p.objectB);
            } else if (p.begun) {
                s.contactStay(*p.objectA, *p.objectB);
            }
        }
    }
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) { impl_->owner = this; }

PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld* PhysicsWorld::of(const Scene& scene) { return scene.engine().findSystem<PhysicsWorld>(); }

void PhysicsWorld::sceneLoaded(Scene& scene) {
    impl_->ensureWorld(scene);
    // Shapes enabled before this system was added (or before the world existed) come in now.
    for (const auto& object : scene.objects()) {
        if (!object->activeInHierarchy() || object->isDestroyed()) continue;
        for (Component* c : object->components()) {
            if (!c->isActiveAndEnabled()) continue;
            if (auto* shape = dynamic_cast<ContactShape*>(c); shape && !shape->body_) attach(*shape);
            if (auto* ball = dynamic_cast<RollingBody*>(c); ball && !ball->body_) attach(*ball);
        }
    }
}

void PhysicsWorld::sceneUnloading(Scene& scene) {
    if (impl_->scene == &scene) impl_->teardown();
}

void PhysicsWorld::physicsStep(Scene& scene, float dt) {
    Impl& m = *impl_;
    if (!m.world || m.scene != &scene || !(dt > 0)) return;
    m.syncFromObjects();
    m.driveBalls(dt);
    // One step of exactly dt: the engine already runs fixed steps, so Bullet must not subdivide.
    m.world->stepSimulation(dt, 0, dt);
    ++m.steps;
    m.writeBackBalls();
    m.collectContacts();
    m.dispatchContacts(scene);
}

GameObject* PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, bool (*accept)(const GameObject&),
                                  RaycastHit* hit) {
    if (hit) *hit = RaycastHit{};
    Impl& m = *impl_;
    Vec3 dir = direction.normalized();
    if (!m.world || !(maxDistance > 0) || dir == Vec3{}) return nullptr;
    m.syncFromObjects();
    m.world->updateAabbs();
    btVector3 from = toBt(origin), to = toBt(origin + dir * maxDistance);
    PickCallback ray(from, to, accept);
    m.world->rayTest(from, to, ray);
    if (!ray.hasHit()) return nullptr;
    const Body* b = static_cast<const Body*>(ray.m_collisionObject->getUserPointer());
    if (hit) {
        hit->object = b->object;
        hit->distance = ray.m_closestHitFraction * maxDistance;
        hit->point = fromBt(ray.m_hitPointWorld);
        hit->normal = fromBt(ray.m_hitNormalWorld).normalized();
    }
    return b->object;
}

size_t PhysicsWorld::shapeCount() const { return impl_->live.size(); }

size_t PhysicsWorld::touchingPairCount() const { return impl_->touching.size(); }

int64_t PhysicsWorld::stepCount() const { return impl_->steps; }

void PhysicsWorld::attach(ContactShape& shape) {
    if (shape.body_) return;
    Impl& m = *impl_;
    if (!m.ensureWorld(shape.scene())) return;
    Kind kind = Kind::Sphere;
    if (shape.shape == "box") {
        kind = Kind::Box;
    } else if (shape.shape == "ring") {
        kind = Kind::Ring;
    } else if (shape.shape != "sphere") {
        log::error("ContactShape on '" + shape.gameObject().path() + "': unknown shape '" + shape.shape +
                   "' (sphere, box or ring); using a sphere");
    }
    Body& b = *m.acquire();
    b.kind = kind;
    b.object = &shape.gameObject();
    b.volume = &shape;
    const Transform& t = b.object->transform();
    Vec3 scale = t.lossyScale();
    b.placedRotation = t.rotation();
    b.placedPosition = t.position() + b.placedRotation * Vec3::scale(shape.center, scale);
    if (!m.placeable(b, b.placedPosition, b.placedRotation)) {
        b.placedPosition = {};
        b.placedRotation = {};
    }
    b.placedDims = volumeDims(shape, kind, scale);
    const Vec3 d = b.placedDims;
    if (kind == Kind::Sphere) {
        b.shape = new btSphereShape(d.x);
    } else if (kind == Kind::Box) {
        b.shape = new btBoxShape(toBt(d));
    } else {
        b.shape = new btCylinderShape(toBt(d));
    }
    applyDims(*b.shape, kind, d);
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, b.shape, btVector3(0, 0, 0));
    info.m_friction = kVolumeFriction;
    info.m_restitution = 0;
    b.rigid = new btRigidBody(info);
    // Kinematic, not static: Bullet gives a moved kinematic body the velocity of its move, so a
    // solid cube pushes the ball instead of teleporting into it. Mass 0 marks a body static; undo that.
    int flags = (b.rigid->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                btCollisionObject::CF_KINEMATIC_OBJECT;
    if (shape.trigger || kind == Kind::Ring) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    b.rigid->setCollisionFlags(flags);
    m.addToWorld(b, btTransform(toBt(b.placedRotation), toBt(b.placedPosition)));
    shape.body_ = &b;
    shape.world_ = this;
}

void PhysicsWorld::detach(ContactShape& shape) {
    if (!shape.body_) return;
    Body* b = shape.body_;
    shape.body_ = nullptr;
    shape.world_ = nullptr;
    impl_->remove(*b);
}

void PhysicsWorld::attach(RollingBody& ball) {
    if (ball.body_) return;
    Impl& m = *impl_;
    if (!m.ensureWorld(ball.scene())) return;
    Body& b = *m.acquire();
    b.kind = Kind::Ball;
    b.object = &ball.gameObject();
    b.ball = &ball;
    const Transform& t = b.object->transform();
    Vec3 scale = t.lossyScale();
    float radius = ball.radius * std::max(maxAbs(scale.x, scale.y), std::fabs(scale.z));
    if (!(radius >= kMinExtent)) radius = kMinExtent;
    float mass = ball.mass > 0 ? ball.mass : 1.0f;
    if (!(ball.mass > 0))
        log::error("RollingBody on '" + b.object->path() + "': mass must be > 0; using 1 kg");
    b.placedDims = {radius, radius, radius};
    b.shape = new btSphereShape(radius);
    btVector3 inertia(0, 0, 0);
    b.shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, b.shape, inertia);
    info.m_friction = kBallFriction;
    info.m_restitution = 0;
    info.m_linearDamping = 0;
    info.m_angularDamping = kBallAngularDamping;
    b.rigid = new btRigidBody(info);
    // A fast ball must not pass through a thin floor between two steps.
    b.rigid->setCcdMotionThreshold(radius * 0.5f);
    b.rigid->setCcdSweptSphereRadius(radius * 0.9f);
    b.placedPosition = t.position();
    b.placedRotation = t.rotation();
    if (!m.placeable(b, b.placedPosition, b.placedRotation)) {
        b.placedPosition = {};
        b.placedRotation = {};
    }
    m.addToWorld(b, btTransform(toBt(b.placedRotation), toBt(b.placedPosition)));
    ball.body_ = &b;
    ball.world_ = this;
    ball.velocity_ = {};
    ball.angularVelocity_ = {};
}

void PhysicsWorld::detach(RollingBody& ball) {
    if (!ball.body_) return;
    Body* b = ball.body_;
    ball.body_ = nullptr;
    ball.world_ = nullptr;
    impl_->remove(*b);
}

void PhysicsWorld::teleport(RollingBody& ball, Vec3 position) {
    Body* b = ball.body_;
    if (!b || !impl_->placeable(*b, position, Quat{})) return;
    btTransform t = b->rigid->getWorldTransform();
    t.setOrigin(toBt(position));
    b->rigid->setWorldTransform(t);
    b->rigid->setInterpolationWorldTransform(t);
    b->rigid->setLinearVelocity(btVector3(0, 0, 0));
    b->rigid->setAngularVelocity(btVector3(0, 0, 0));
    b->rigid->setInterpolationLinearVelocity(btVector3(0, 0, 0));
    b->rigid->setInterpolationAngularVelocity(btVector3(0, 0, 0));
    b->rigid->clearForces();
    impl_->world->updateSingleAabb(b->rigid);
    Transform& tr = b->object->transform();
    tr.setPosition(position);
    b->placedPosition = tr.position();
    b->placedRotation = tr.rotation();
}

}  // namespace engine
