// The physics world on Bullet: body bookkeeping, collision filtering, the
// fixed step and the trigger overlap diff.
#include "platform/physics/PhysicsWorld.h"

#include "platform/base/Log.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/CharacterMover.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <set>
#include <utility>

namespace tb {

using physics_detail::CharacterMover;
using physics_detail::ColliderTransform;
using physics_detail::ToBt;
using physics_detail::ToGlm;

namespace {

// Broadphase groups. Each pair of groups either meets or not; the table is
// symmetric. Two static things never meet (no events, no wasted pairs);
// anything meets a dynamic body, a kinematic trigger or a character.
enum Group : int {
    // Bullet gives a ray that sets no filter of its own the default group, bit value 1, which is
    // this one. Each mask from MaskOf contains kDynamic, so the ray tests below can reach every
    // group. Moving kDynamic to another bit would make rays miss the groups whose masks lack bit
    // 1.
    kDynamic = 1 << 0,
    kStaticSolid = 1 << 1,
    kKinematicSolid = 1 << 2,
    kStaticTrigger = 1 << 3,
    kKinematicTrigger = 1 << 4,
    kCharacter = 1 << 5,
};
constexpr int kAll = kDynamic | kStaticSolid | kKinematicSolid | kStaticTrigger | kKinematicTrigger | kCharacter;

// Bullet lets a pair through only if each side's mask holds the other's group, so a change here
// has to be made on both sides. Example: kStaticTrigger and kKinematicSolid list each other and
// meet; kStaticTrigger and kStaticSolid both leave the other out, so a zone on the ground never
// gets the ground as a candidate.
int MaskOf(int group) {
    switch (group) {
        case kStaticSolid: return kDynamic | kKinematicTrigger | kCharacter;
        case kKinematicSolid: return kDynamic | kStaticTrigger | kKinematicTrigger | kCharacter;
        case kStaticTrigger: return kDynamic | kKinematicSolid | kKinematicTrigger | kCharacter;
        default: return kAll;  // dynamic, kinematic trigger, character
    }
}

// Lower bound for radii and box half extents, so a zero or negative size from a description still
// gives Bullet a shape with some volume.
constexpr float kMinSize = 1e-3f;
// Distance in world units below which a character's incoming pose counts as its own pose handed
// back. SetPose compares squared distances, so it squares this too.
constexpr float kWarpThreshold = 1e-4f;
// How far below a standing character's capsule the floor is looked for.
constexpr float kFloorProbe = 0.1f;

// Builds the Bullet shape centred on its own origin; the offset goes into the transform instead.
// The caller must keep the result alive for as long as a collision object points at it.
std::unique_ptr<btCollisionShape> MakeShape(const ColliderDesc& d) {
    switch (d.shape) {
        case ColliderShape::Box:
            return std::make_unique<btBoxShape>(ToBt(glm::max(d.halfExtents, glm::vec3(kMinSize))));
        case ColliderShape::Sphere: return std::make_unique<btSphereShape>(std::max(d.radius, kMinSize));
        case ColliderShape::Capsule: {
            const float r = std::max(d.radius, kMinSize);
            // Bullet's capsule height is only the cylinder between the cap centres, so both radii
            // come off the full height. Height 2 with radius 0.5 gives a cylinder of 1; height 0.6
            // with radius 0.5 would give -0.4 and is held at 0, leaving a sphere that is taller
            // than asked for.
            return std::make_unique<btCapsuleShape>(r, std::max(d.height - 2.0f * r, 0.0f));
        }
    }
    return nullptr;
}

// Half the thinnest dimension, used to scale the continuous detection limits. A capsule answers
// with its radius, since its height can't be thinner than that.
float SmallestExtent(const ColliderDesc& d) {
    if (d.shape == ColliderShape::Box) {
        return std::max(std::min({d.halfExtents.x, d.halfExtents.y, d.halfExtents.z}), kMinSize);
    }
    return std::max(d.radius, kMinSize);
}

// Exact comparison, with no tolerance, so even a tiny move is carried over. Both rotations are
// read back from the stored matrices, so a quaternion and its negative, which are the same
// rotation, do not count as a change.
bool SameTransform(const btTransform& a, const btTransform& b) {
    return a.getOrigin() == b.getOrigin() && a.getRotation() == b.getRotation();
}

// Narrow-phase test of one candidate pair found by the broadphase.
struct TouchTest : btCollisionWorld::ContactResultCallback {
    bool touching = false;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        // Bullet also reports contact points for shapes that are close but still apart, with a
        // positive distance. Those are not overlaps; a distance of exactly 0 is.
        if (cp.getDistance() <= 0) touching = true;
        return 0;
    }
};

struct ClosestRay : btCollisionWorld::ClosestRayResultCallback {
    bool hitTriggers;
    ClosestRay(const btVector3& from, const btVector3& to, bool triggers)
        : ClosestRayResultCallback(from, to), hitTriggers(triggers) {}
    // The base test applies the group filter. Triggers are then told apart by the contact response
    // flag that AddCollider switches off for them, so characters and solid bodies stay visible to
    // a ray that ignores triggers.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!ClosestRayResultCallback::needsCollision(proxy)) return false;
        return hitTriggers || static_cast<btCollisionObject*>(proxy->m_clientObject)->hasContactResponse();
    }
};

// The floor under a character: solid bodies other than the character itself.
struct FloorRay : ClosestRay {
    // Must be left out because the floor ray starts at the centre of the character's own capsule.
    const btCollisionObject* self;
    FloorRay(const btVector3& from, const btVector3& to, const btCollisionObject* own)
        : ClosestRay(from, to, false), self(own) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return proxy->m_clientObject != self && ClosestRay::needsCollision(proxy);
    }
};

struct AllRay : btCollisionWorld::AllHitsRayResultCallback {
    bool hitTriggers;
    AllRay(const btVector3& from, const btVector3& to, bool triggers)
        : AllHitsRayResultCallback(from, to), hitTriggers(triggers) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!AllHitsRayResultCallback::needsCollision(proxy)) return false;
        return hitTriggers || static_cast<btCollisionObject*>(proxy->m_clientObject)->hasContactResponse();
    }
};

}  // namespace

namespace physics_detail {
// One thing in the world. Owned by the id map, so its address is stable and
// it can sit in Bullet's user pointer.
struct Body {
    ColliderId id = kNoCollider;
    ColliderKind kind = ColliderKind::None;
    bool trigger = false;
    // What the caller asked for, while inWorld says whether Bullet holds the object at the moment.
    // SetMotion and SetShape take the object out for a short time without touching this flag.
    bool enabled = true;
    bool inWorld = false;
    std::string tag;
    std::uint64_t userId = 0;
    glm::vec3 offset{0.0f};
    int group = 0;
    // Characters: half the capsule's height, and how far the capsule rests
    // sunk into the floor (the sweep's contact margin), which the pose the
    // scene sees takes back out so the feet stand on the surface.
    float halfHeight = 0.0f;
    // Set by MoveCharacter and cleared by WarpCharacter. GetPose adds it and SetPose subtracts it;
    // the two must stay mirror images, or a pose read and written back would look like a jump.
    float footLift = 0.0f;
    // Characters at rest: the last move pressed straight down onto the
    // ground and ended where it started, with the solid world as it was
    // then (PhysicsWorld::Impl::solidEpoch).
    bool resting = false;
    // Vertical displacement of the last executed move, negative when it pressed down. It has a
    // meaning for the rest check only while `resting` is true.
    float restDrop = 0.0f;
    std::uint64_t restEpoch = 0;
    // Destroyed in reverse order: mover, then object, then the shape both use.
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;
    std::unique_ptr<CharacterMover> mover;

    // Null for ghost objects, that is for triggers and characters. Adding and removing use this to
    // pick the matching Bullet call.
    btRigidBody* Rigid() const { return btRigidBody::upcast(object.get()); }
    bool Solid() const { return !trigger; }
};
}  // namespace physics_detail

using physics_detail::Body;

// Holds all Bullet state. The world keeps pointers to the dispatcher, broadphase, solver and
// configuration, so these are declared before it: members are destroyed in reverse order and the
// world has to go first.
struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btGhostPairCallback ghostPairs;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    std::map<ColliderId, std::unique_ptr<Body>> bodies;  // ordered: deterministic walks
    ColliderId nextId = 1;
    // Overlapping (trigger, other) pairs as of the last step; a pair of two
    // triggers is stored once, lower id first.
    std::set<std::pair<ColliderId, ColliderId>> pairs;
    std::vector<TriggerEvent> events;
    std::vector<TriggerEvent> pendingExits;  // from disable/remove, reported at the next step
    // Grows whenever something a character could bump into changes: a solid
    // collider added, removed, switched, moved or resized, a dynamic body
    // awake after a step, a character moved or placed.
    std::uint64_t solidEpoch = 0;

    explicit Impl(glm::vec3 gravity) {
        // Without this callback Bullet does not fill the overlap lists of ghost objects, and
        // UpdateTriggers would find no candidates at all.
        broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs);
        world.setGravity(ToBt(gravity));
    }

    ~Impl() {
        // Bullet holds raw pointers to the objects, so each one is taken out while it still
        // exists; only then may the map free them.
        for (auto& [id, body] : bodies) RemoveFromWorld(*body);
        bodies.clear();
    }

    // Logs an unknown id under the name of the public call and returns null. Contains, Kind and
    // Remove search the map themselves, because there an unknown id is an ordinary answer and not
    // worth a warning.
    Body* Find(ColliderId id, const char* what) const {
        auto it = bodies.find(id);
        if (it == bodies.end()) {
            Log::Warn("PhysicsWorld::{}: unknown collider {}", what, id);
            return nullptr;
        }
        return it->second.get();
    }

    // Takes ownership and gives out the id. Moving the unique_ptr into the map leaves the Body
    // where it is, so the user pointer and the reference taken before the move stay valid. A
    // disabled body is stored but kept out of Bullet.
    ColliderId Insert(std::unique_ptr<Body> body) {
        body->id = nextId++;
        body->object->setUserPointer(body.get());
        Body& b = *body;
        bodies.emplace(b.id, std::move(body));
        if (b.enabled) AddToWorld(b);
        return b.id;
    }

    // Does nothing when the body is already in. Rigid bodies need addRigidBody, which applies the
    // world's gravity and enters them in the list of non-static bodies that Step reads. A new
    // solid also wakes sleeping bodies, since it may have appeared inside or against them.
    void AddToWorld(Body& b) {
        if (b.inWorld) return;
        if (btRigidBody* rb = b.Rigid()) {
            world.addRigidBody(rb, b.group, MaskOf(b.group));
        } else {
            world.addCollisionObject(b.object.get(), b.group, MaskOf(b.group));
        }
        b.inWorld = true;
        if (b.Solid()) {
            ++solidEpoch;
            WakeDynamicBodies();
        }
    }

    // Does nothing when the body is already out. Unlike AddToWorld it wakes nobody: SetEnabled and
    // Remove do so themselves afterwards, so that bodies resting on the removed solid start to
    // fall.
    void RemoveFromWorld(Body& b) {
        if (!b.inWorld) return;
        if (btRigidBody* rb = b.Rigid()) {
            world.removeRigidBody(rb);
        } else {
            world.removeCollisionObject(b.object.get());
        }
        b.inWorld = false;
        if (b.Solid()) ++solidEpoch;
    }

    // A resting body sleeps; when something under or beside it changes it
    // must look again. Counts are small, so wake them all.
    void WakeDynamicBodies() {
        for (auto& [id, body] : bodies) {
            if (body->kind == ColliderKind::Dynamic && body->inWorld) body->object->activate(true);
        }
    }

    // Copies ids, tags and user ids out of both bodies. Both must still be in the map, as at()
    // throws for a missing id; this is why exits are queued before a body is erased.
    TriggerEvent MakeEvent(TriggerPhase phase, ExitCause cause, ColliderId trigger, ColliderId other) const {
        const Body& t = *bodies.at(trigger);
        const Body& o = *bodies.at(other);
        TriggerEvent e;
        e.phase = phase;
        e.cause = cause;
        e.trigger = trigger;
        e.other = other;
        e.triggerUserId = t.userId;
        e.otherUserId = o.userId;
        e.triggerTag = t.tag;
        e.otherTag = o.tag;
        e.otherIsTrigger = o.trigger;
        return e;
    }

    // Closes every open pair of a body that is being disabled or removed. Erasing the pair here
    // keeps UpdateTriggers from reporting a second Exit as Separated, and lets a collider that is
    // enabled again while overlapping read as a new Enter.
    void QueueExits(ColliderId id, ExitCause cause) {
        for (auto it = pairs.begin(); it != pairs.end();) {
            if (it->first == id || it->second == id) {
                pendingExits.push_back(MakeEvent(TriggerPhase::Exit, cause, it->first, it->second));
                it = pairs.erase(it);
            } else {
                ++it;
            }
        }
    }

    bool Touching(btCollisionObject* a, btCollisionObject* b) {
        TouchTest test;
        world.contactPairTest(a, b, test);
        return test.touching;
    }

    // Works out the overlaps of this moment and compares them with those of the last step. The
    // ghost lists hold only candidates with meeting bounding boxes, so each needs the exact test.
    // The trigger's id comes first in a stored pair: trigger 5 with solid 2 gives (5,2), while
    // triggers 5 and 3 give (3,5).
    void UpdateTriggers() {
        std::set<std::pair<ColliderId, ColliderId>> now;
        for (auto& [id, body] : bodies) {
            if (!body->trigger || !body->inWorld) continue;
            auto* ghost = btGhostObject::upcast(body->object.get());
            for (int i = 0; i < ghost->getNumOverlappingObjects(); ++i) {
                btCollisionObject* obj = ghost->getOverlappingObject(i);
                const auto* other = static_cast<const Body*>(obj->getUserPointer());
                if (other == nullptr || !other->inWorld) continue;
                // Both ghosts of a trigger pair list each other: test it once.
                if (other->trigger && other->id < id) continue;
                if (Touching(ghost, obj)) now.emplace(id, other->id);
            }
        }
        std::vector<std::pair<ColliderId, ColliderId>> gone, entered, stayed;
        // Both sets are sorted the same way, as these algorithms require. With old pairs (1,2) and
        // (1,3) and new pairs (1,3) and (1,4), the result is Exit for (1,2), Enter for (1,4) and
        // Stay for (1,3), pushed in that order of phases.
        std::set_difference(pairs.begin(), pairs.end(), now.begin(), now.end(), std::back_inserter(gone));
        std::set_difference(now.begin(), now.end(), pairs.begin(), pairs.end(), std::back_inserter(entered));
        std::set_intersection(now.begin(), now.end(), pairs.begin(), pairs.end(), std::back_inserter(stayed));
        // Looking up both bodies works for finished pairs too, because Remove has already taken
        // the pairs of an erased body out of `pairs`.
        for (auto& [t, o] : gone) events.push_back(MakeEvent(TriggerPhase::Exit, ExitCause::Separated, t, o));
        for (auto& [t, o] : entered) events.push_back(MakeEvent(TriggerPhase::Enter, ExitCause::None, t, o));
        for (auto& [t, o] : stayed) events.push_back(MakeEvent(TriggerPhase::Stay, ExitCause::None, t, o));
        pairs = std::move(now);
    }

    // Null covers both an unknown id and a body of another kind, each logged once, so callers need
    // a single check before they use Rigid().
    Body* FindDynamic(ColliderId id, const char* what) const {
        Body* b = Find(id, what);
        if (b != nullptr && b->kind != ColliderKind::Dynamic) {
            Log::Warn("PhysicsWorld::{}: collider {} is not a rigid body", what, id);
            return nullptr;
        }
        return b;
    }

    Body* FindCharacter(ColliderId id, const char* what) const {
        Body* b = Find(id, what);
        if (b != nullptr && b->kind != ColliderKind::Character) {
            Log::Warn("PhysicsWorld::{}: collider {} is not a character", what, id);
            return nullptr;
        }
        return b;
    }

    // Turns Bullet's fraction along the ray into a distance: fraction 0.25 on a ray of length 100
    // is 25. This holds because both ray casts build their end point from a normalized direction
    // times that length.
    RaycastHit MakeHit(const btCollisionObject* obj, const btVector3& point, const btVector3& normal,
                       float fraction, float length) const {
        RaycastHit hit;
        const auto* body = static_cast<const Body*>(obj->getUserPointer());
        hit.collider = body ? body->id : kNoCollider;
        hit.userId = body ? body->userId : 0;
        hit.isTrigger = body ? body->trigger : false;
        hit.point = ToGlm(point);
        const glm::vec3 n = ToGlm(normal);
        // Normalizing a zero vector would give NaN, so a zero normal is passed on as it is.
        hit.normal = glm::dot(n, n) > 0.0f ? glm::normalize(n) : n;
        hit.distance = fraction * length;
        return hit;
    }
};

PhysicsWorld::PhysicsWorld(glm::vec3 gravity) : impl_(std::make_unique<Impl>(gravity)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::SetGravity(glm::vec3 gravity) {
    impl_->world.setGravity(ToBt(gravity));
    impl_->WakeDynamicBodies();
}

glm::vec3 PhysicsWorld::Gravity() const { return ToGlm(impl_->world.getGravity()); }

// Triggers become ghost objects, which collect their overlaps; solids become rigid bodies of zero
// mass, which forces don't move. The kind and the group both follow from the motion and the
// trigger flag, and SetMotion has to keep them in step later.
ColliderId PhysicsWorld::AddCollider(const ColliderDesc& desc, const Pose& pose, ColliderMotion motion) {
    auto body = std::make_unique<Body>();
    const bool kinematic = motion == ColliderMotion::Kinematic;
    body->kind = kinematic ? ColliderKind::Kinematic : ColliderKind::Static;
    body->trigger = desc.isTrigger;
    body->enabled = desc.enabled;
    body->tag = desc.tag;
    body->userId = desc.userId;
    body->offset = desc.offset;
    body->shape = MakeShape(desc);
    const btTransform xf = ColliderTransform(pose.position, pose.rotation, desc.offset);
    if (desc.isTrigger) {
        auto ghost = std::make_unique<btGhostObject>();
        ghost->setCollisionShape(body->shape.get());
        ghost->setWorldTransform(xf);
        ghost->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                 (kinematic ? btCollisionObject::CF_KINEMATIC_OBJECT
                                            : btCollisionObject::CF_STATIC_OBJECT));
        body->object = std::move(ghost);
        body->group = kinematic ? kKinematicTrigger : kStaticTrigger;
    } else {
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, body->shape.get());
        info.m_startWorldTransform = xf;
        auto rb = std::make_unique<btRigidBody>(info);
        if (kinematic) {
            rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            // Bullet must not put a kinematic body to sleep while it stands still, since its
            // velocity is derived from its pose changes at each step.
            rb->setActivationState(DISABLE_DEACTIVATION);
        }
        body->object = std::move(rb);
        body->group = kinematic ? kKinematicSolid : kStaticSolid;
    }
    return impl_->Insert(std::move(body));
}

// The body takes its mass and inertia from the descriptions, but its collision shape sits at the
// collider's offset, so that shifted centre is also the centre of mass. `trigger` keeps its
// default of false even when the description asks for a trigger.
ColliderId PhysicsWorld::AddRigidBody(const ColliderDesc& desc, const RigidBodyDesc& bodyDesc, const Pose& pose) {
    if (desc.isTrigger) Log::Warn("PhysicsWorld::AddRigidBody: trigger rigid bodies are not supported; made solid");
    auto body = std::make_unique<Body>();
    body->kind = ColliderKind::Dynamic;
    body->enabled = desc.enabled;
    body->tag = desc.tag;
    body->userId = desc.userId;
    body->offset = desc.offset;
    body->shape = MakeShape(desc);
    // Bullet treats mass 0 as immovable, so zero and negative masses are raised to a tiny positive
    // value to keep the body dynamic.
    const float mass = std::max(bodyDesc.mass, 1e-4f);
    btVector3 inertia(0, 0, 0);
    body->shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, body->shape.get(), inertia);
    info.m_startWorldTransform = ColliderTransform(pose.position, pose.rotation, desc.offset);
    info.m_friction = bodyDesc.friction;
    info.m_rollingFriction = bodyDesc.friction * 0.1f;  // round things come to rest instead of rolling forever
    info.m_restitution = bodyDesc.restitution;
    info.m_linearDamping = bodyDesc.linearDamping;
    info.m_angularDamping = bodyDesc.angularDamping;
    auto rb = std::make_unique<btRigidBody>(info);
    if (bodyDesc.freezeRotation) rb->setAngularFactor(0.0f);
    if (!bodyDesc.useGravity) {
        // The flag keeps the world from handing its gravity back on add.
        rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb->setGravity(btVector3(0, 0, 0));
    }
    // Continuous detection so a small fast body cannot pass through thin ground.
    const float extent = SmallestExtent(desc);
    // Continuous detection starts when a body moves farther than this in one step. For a box with
    // half extents of 0.5 the threshold is 0.25 and the swept sphere has radius 0.2, small enough
    // to fit inside the shape.
    rb->setCcdMotionThreshold(extent * 0.5f);
    rb->setCcdSweptSphereRadius(extent * 0.4f);
    body->object = std::move(rb);
    body->group = kDynamic;
    return impl_->Insert(std::move(body));
}

ColliderId PhysicsWorld::AddCharacter(const CharacterDesc& desc, glm::vec3 position) {
    auto body = std::make_unique<Body>();
    body->kind = ColliderKind::Character;
    body->enabled = desc.enabled;
    body->tag = desc.tag;
    body->userId = desc.userId;
    body->offset = desc.offset;
    const float r = std::max(desc.radius, kMinSize);
    // Has to agree with the capsule as built: height 0.5 with radius 0.4 ends up as a sphere,
    // whose half height is 0.4 and not 0.25.
    body->halfHeight = std::max(desc.height * 0.5f, r);
    auto capsule = std::make_unique<btCapsuleShape>(r, std::max(desc.height - 2.0f * r, 0.0f));
    auto ghost = std::make_unique<btPairCachingGhostObject>();
    ghost->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(position + desc.offset)));
    ghost->setCollisionShape(capsule.get());
    ghost->setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
    // The mover is handed plain pointers to the ghost and the capsule. Moving both into the Body
    // afterwards changes only their owner, not their addresses.
    body->mover = std::make_unique<CharacterMover>(ghost.get(), capsule.get(), std::max(desc.stepHeight, 0.0f),
                                                   glm::radians(desc.maxSlopeDegrees), std::max(desc.gravity, 0.0f));
    body->shape = std::move(capsule);
    body->object = std::move(ghost);
    body->group = kCharacter;
    return impl_->Insert(std::move(body));
}

// The order matters. Exits are queued while the body can still be looked up, and whether it was a
// solid in the world is noted before removal clears that flag and erase ends the reference.
// Sleeping bodies are woken last, when the obstacle is really gone.
bool PhysicsWorld::Remove(ColliderId id) {
    auto it = impl_->bodies.find(id);
    if (it == impl_->bodies.end()) return false;
    Body& b = *it->second;
    impl_->QueueExits(id, ExitCause::Removed);
    const bool wasSolidInWorld = b.inWorld && b.Solid();
    impl_->RemoveFromWorld(b);
    impl_->bodies.erase(it);
    if (wasSolidInWorld) impl_->WakeDynamicBodies();
    return true;
}

bool PhysicsWorld::Contains(ColliderId id) const { return impl_->bodies.count(id) != 0; }

ColliderKind PhysicsWorld::Kind(ColliderId id) const {
    auto it = impl_->bodies.find(id);
    return it == impl_->bodies.end() ? ColliderKind::None : it->second->kind;
}

std::size_t PhysicsWorld::Count() const { return impl_->bodies.size(); }

// Repeating the current state does nothing. On disabling, the open pairs turn into exits for the
// next Step; on enabling, AddToWorld does the waking, so only the disabling branch calls it here.
void PhysicsWorld::SetEnabled(ColliderId id, bool enabled) {
    Body* b = impl_->Find(id, "SetEnabled");
    if (b == nullptr || b->enabled == enabled) return;
    b->enabled = enabled;
    if (enabled) {
        impl_->AddToWorld(*b);
    } else {
        impl_->QueueExits(id, ExitCause::Disabled);
        impl_->RemoveFromWorld(*b);
        if (b->Solid()) impl_->WakeDynamicBodies();
    }
}

bool PhysicsWorld::IsEnabled(ColliderId id) const {
    const Body* b = impl_->Find(id, "IsEnabled");
    return b != nullptr && b->enabled;
}

bool PhysicsWorld::IsTrigger(ColliderId id) const {
    const Body* b = impl_->Find(id, "IsTrigger");
    return b != nullptr && b->trigger;
}

// Events copy the tag when they are made, so exits that are already queued keep the old one.
void PhysicsWorld::SetTag(ColliderId id, std::string tag) {
    if (Body* b = impl_->Find(id, "SetTag")) b->tag = std::move(tag);
}

std::string PhysicsWorld::Tag(ColliderId id) const {
    const Body* b = impl_->Find(id, "Tag");
    return b != nullptr ? b->tag : std::string();
}

std::uint64_t PhysicsWorld::UserId(ColliderId id) const {
    const Body* b = impl_->Find(id, "UserId");
    return b != nullptr ? b->userId : 0;
}

// Moves the collider to its owner's pose at once, without a sweep, so nothing is blocked on the
// way. For a dynamic body this changes the place but keeps its velocity.
void PhysicsWorld::SetPose(ColliderId id, const Pose& pose) {
    Body* b = impl_->Find(id, "SetPose");
    if (b == nullptr) return;
    if (b->kind == ColliderKind::Character) {
        // Scene sync hands back the pose the character itself produced, give
        // or take rounding; only a real jump is a warp (which clears the fall).
        // (Compared with the pose the scene was given, feet lifted onto the floor.)
        const btVector3 centre = ToBt(pose.position + b->offset - glm::vec3(0.0f, b->footLift, 0.0f));
        if (b->object->getWorldTransform().getOrigin().distance2(centre) > kWarpThreshold * kWarpThreshold) {
            WarpCharacter(id, pose.position);
        }
        return;
    }
    const btTransform xf = ColliderTransform(pose.position, pose.rotation, b->offset);
    // Scene sync calls this every frame for everything; unchanged poses cost nothing.
    if (SameTransform(b->object->getWorldTransform(), xf)) return;
    // Invalidates the rest shortcut in MoveCharacter: a character standing on or beside this solid
    // has to be tested again, as its floor may have gone.
    if (b->Solid()) ++impl_->solidEpoch;
    b->object->setWorldTransform(xf);
    // Kinematic bodies keep their previous interpolation transform: Bullet
    // derives their velocity from the difference, so they push what they hit.
    if (b->kind != ColliderKind::Kinematic) b->object->setInterpolationWorldTransform(xf);
    if (b->kind == ColliderKind::Dynamic) b->object->activate(true);
    if (b->inWorld) {
        // Refreshes the bounding box now, so ray casts made before the next Step find the collider
        // at its new place. A disabled body has no broadphase entry to refresh; AddToWorld makes
        // one from the current transform.
        impl_->world.updateSingleAabb(b->object.get());
        if (b->kind == ColliderKind::Static && b->Solid()) impl_->WakeDynamicBodies();
    }
}

// Undoes the offset to get back from the collider's centre to its owner. With offset (0,1,0), a
// quarter turn about Z and the centre at (4,0,0), the turned offset is (-1,0,0) and the owner
// stands at (5,0,0). An unknown id gives the default pose.
Pose PhysicsWorld::GetPose(ColliderId id) const {
    const Body* b = impl_->Find(id, "GetPose");
    if (b == nullptr) return {};
    const btTransform& xf = b->object->getWorldTransform();
    Pose pose;
    if (b->kind == ColliderKind::Character) {
        pose.position = ToGlm(xf.getOrigin()) - b->offset + glm::vec3(0.0f, b->footLift, 0.0f);
        return pose;
    }
    pose.rotation = ToGlm(xf.getRotation());
    pose.position = ToGlm(xf.getOrigin()) - pose.rotation * b->offset;
    return pose;
}

// Switches between static and kinematic while keeping the id, shape and pose. An open pair that
// the new group may no longer form, such as a zone turned static over a static solid, ends with a
// Separated exit at the next step.
void PhysicsWorld::SetMotion(ColliderId id, ColliderMotion motion) {
    Body* b = impl_->Find(id, "SetMotion");
    if (b == nullptr) return;
    if (b->kind != ColliderKind::Static && b->kind != ColliderKind::Kinematic) {
        Log::Warn("PhysicsWorld::SetMotion: collider {} is not static or kinematic", id);
        return;
    }
    const bool kinematic = motion == ColliderMotion::Kinematic;
    if ((b->kind == ColliderKind::Kinematic) == kinematic) return;
    // The broadphase group decides who meets whom, so the object goes out and
    // back in. `pairs` is left alone: pairs that still overlap after the next
    // step read as Stay.
    const bool wasInWorld = b->inWorld;
    impl_->RemoveFromWorld(*b);
    b->kind = kinematic ? ColliderKind::Kinematic : ColliderKind::Static;
    int flags = b->object->getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    flags |= kinematic ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    b->object->setCollisionFlags(flags);
    if (kinematic) {
        b->object->setActivationState(DISABLE_DEACTIVATION);
    } else {
        // The plain setter leaves a body marked DISABLE_DEACTIVATION as it is, so the state has to
        // be forced.
        b->object->forceActivationState(ACTIVE_TAG);
    }
    // Makes the previous and current transforms equal, so that no velocity is derived from
    // movement before the switch.
    b->object->setInterpolationWorldTransform(b->object->getWorldTransform());
    if (b->trigger) {
        b->group = kinematic ? kKinematicTrigger : kStaticTrigger;
    } else {
        b->group = kinematic ? kKinematicSolid : kStaticSolid;
    }
    if (wasInWorld) impl_->AddToWorld(*b);
}

// Uses only the shape fields and the offset of the description; its trigger flag, enabled flag,
// tag and user id are not read. Velocity and mass of a dynamic body are kept.
void PhysicsWorld::SetShape(ColliderId id, const ColliderDesc& desc) {
    Body* b = impl_->Find(id, "SetShape");
    if (b == nullptr) return;
    if (b->kind == ColliderKind::Character) {
        Log::Warn("PhysicsWorld::SetShape: collider {} is a character; re-create it instead", id);
        return;
    }
    // Must be read before the offset changes. The owner's pose stays fixed while the collider's
    // centre moves to suit the new offset.
    const Pose pose = GetPose(id);
    auto shape = MakeShape(desc);
    // Out and back in: contact points and the broadphase entry of the old
    // shape go away with it; `pairs` carries on as for SetMotion.
    const bool wasInWorld = b->inWorld;
    impl_->RemoveFromWorld(*b);
    b->object->setCollisionShape(shape.get());
    if (btRigidBody* rb = b->Rigid(); rb != nullptr && rb->getInvMass() > 0) {
        // Bullet stores the inverse mass, so 0.5 there means a mass of 2. The mass stays the same,
        // but inertia depends on the shape and is worked out again.
        const btScalar mass = 1 / rb->getInvMass();
        btVector3 inertia(0, 0, 0);
        shape->calculateLocalInertia(mass, inertia);
        rb->setMassProps(mass, inertia);
        rb->updateInertiaTensor();
        const float extent = SmallestExtent(desc);
        rb->setCcdMotionThreshold(extent * 0.5f);
        rb->setCcdSweptSphereRadius(extent * 0.4f);
    }
    // Frees the old shape, which is allowed only because the object was pointed at the new one
    // above.
    b->shape = std::move(shape);
    b->offset = desc.offset;
    const btTransform xf = ColliderTransform(pose.position, pose.rotation, desc.offset);
    b->object->setWorldTransform(xf);
    b->object->setInterpolationWorldTransform(xf);
    if (wasInWorld) {
        impl_->AddToWorld(*b);
        if (b->kind == ColliderKind::Dynamic) b->object->activate(true);
        if (b->Solid()) impl_->WakeDynamicBodies();
    }
}

glm::vec3 PhysicsWorld::LinearVelocity(ColliderId id) const {
    const Body* b = impl_->FindDynamic(id, "LinearVelocity");
    return b != nullptr ? ToGlm(b->Rigid()->getLinearVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::SetLinearVelocity(ColliderId id, glm::vec3 velocity) {
    if (Body* b = impl_->FindDynamic(id, "SetLinearVelocity")) {
        b->Rigid()->setLinearVelocity(ToBt(velocity));
        // Bullet does not integrate a sleeping body, so without waking it the new velocity would
        // have no effect until something else woke it.
        b->Rigid()->activate(true);
    }
}

glm::vec3 PhysicsWorld::AngularVelocity(ColliderId id) const {
    const Body* b = impl_->FindDynamic(id, "AngularVelocity");
    return b != nullptr ? ToGlm(b->Rigid()->getAngularVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::SetAngularVelocity(ColliderId id, glm::vec3 velocity) {
    if (Body* b = impl_->FindDynamic(id, "SetAngularVelocity")) {
        b->Rigid()->setAngularVelocity(ToBt(velocity));
        b->Rigid()->activate(true);
    }
}

// Acts through the centre of mass, so it adds no spin. The velocity changes by impulse divided by
// mass: an impulse of 3 on a mass of 1.5 adds 2.
void PhysicsWorld::ApplyImpulse(ColliderId id, glm::vec3 impulse) {
    if (Body* b = impl_->FindDynamic(id, "ApplyImpulse")) {
        b->Rigid()->applyCentralImpulse(ToBt(impulse));
        b->Rigid()->activate(true);
    }
}

bool PhysicsWorld::IsSleeping(ColliderId id) const {
    const Body* b = impl_->FindDynamic(id, "IsSleeping");
    return b != nullptr && b->object->getActivationState() == ISLAND_SLEEPING;
}

// Moves the character through its mover, then records whether it came to rest and how deep it
// stands in the floor. A disabled character ignores the call. Non-finite input is refused because
// a NaN would stay in the position and spoil every later move.
void PhysicsWorld::MoveCharacter(ColliderId id, glm::vec3 displacement, float dt) {
    Body* b = impl_->FindCharacter(id, "MoveCharacter");
    if (b == nullptr || !b->inWorld) return;
    if (!std::isfinite(displacement.x) || !std::isfinite(displacement.y) || !std::isfinite(displacement.z)) {
        Log::Warn("PhysicsWorld::MoveCharacter: non-finite displacement for collider {}", id);
        return;
    }
    // Standing still (idle, grounded): gravity presses the feet into the
    // floor they rest on, which would stop them where they are again.
    const bool pressDown = displacement.x == 0.0f && displacement.z == 0.0f && displacement.y < 0.0f;
    // Both drops are negative, so the comparisons read backwards: after a resting move of -0.01,
    // anything from -0.02 to -0.005 is skipped. The range allows for uneven frame times. On a
    // skip, the grounded state and footLift keep their values from the last real move.
    if (pressDown && b->resting && b->restEpoch == impl_->solidEpoch && displacement.y <= 0.5f * b->restDrop &&
        displacement.y >= 2.0f * b->restDrop)
        return;
    const btVector3 start = b->object->getWorldTransform().getOrigin();
    b->mover->MoveBy(&impl_->world, ToBt(displacement), dt);
    impl_->world.updateSingleAabb(b->object.get());
    ++impl_->solidEpoch;
    b->resting = pressDown && b->mover->Grounded() && b->object->getWorldTransform().getOrigin() == start;
    b->restDrop = displacement.y;
    // Taken after the increment above, so the character's own move does not count as a change
    // around it, while any later change does.
    b->restEpoch = impl_->solidEpoch;
    // Standing: measure how deep the capsule's bottom rests in the floor.
    b->footLift = 0.0f;
    if (b->mover->Grounded()) {
        const btVector3 centre = b->object->getWorldTransform().getOrigin();
        const btVector3 bottom = centre - btVector3(0, b->halfHeight, 0);
        const btVector3 below = bottom - btVector3(0, kFloorProbe, 0);
        // Starts at the centre, so the floor surface is crossed even when the capsule's bottom is
        // below it. With halfHeight 0.9, the centre at 0.88 and the floor at 0, the bottom is at
        // -0.02 and the sink is 0.02.
        FloorRay ray(centre, below, b->object.get());
        impl_->world.rayTest(centre, below, ray);
        if (ray.hasHit()) {
            const float sink = float(ray.m_hitPointWorld.y() - bottom.y());
            // A floor lower than the bottom gives a negative sink and no lift. The upper bound
            // keeps something hit higher up inside the capsule from raising the reported pose.
            if (sink > 0.0f && sink < kFloorProbe) b->footLift = sink;
        }
    }
}

bool PhysicsWorld::IsGrounded(ColliderId id) const {
    const Body* b = impl_->FindCharacter(id, "IsGrounded");
    return b != nullptr && b->mover->Grounded();
}

// Places the character without a sweep. The lift and the rest state belong to the old spot and are
// dropped, so GetPose then returns the given position until the next move measures the floor
// again.
void PhysicsWorld::WarpCharacter(ColliderId id, glm::vec3 position) {
    Body* b = impl_->FindCharacter(id, "WarpCharacter");
    if (b == nullptr) return;
    b->footLift = 0.0f;
    b->resting = false;
    ++impl_->solidEpoch;
    b->mover->Place(ToBt(position + b->offset));
    if (b->inWorld) impl_->world.updateSingleAabb(b->object.get());
}

// Exits queued since the last step come first in the new list, followed by the results of
// UpdateTriggers. A dt of zero or less skips the simulation but still updates triggers, so poses
// that were set by hand are noticed.
void PhysicsWorld::Step(float dt) {
    impl_->events.clear();
    impl_->events.swap(impl_->pendingExits);
    if (dt > 0.0f) {
        // With 0 as the sub-step limit Bullet advances once by exactly dt, without splitting or
        // saving up time, so the caller has to supply a steady step.
        impl_->world.stepSimulation(dt, 0);
        // Bodies still moving after the step may be in a character's way.
        const btAlignedObjectArray<btRigidBody*>& moving = impl_->world.getNonStaticRigidBodies();
        for (int i = 0; i < moving.size(); ++i)
            if (!moving[i]->isStaticOrKinematicObject() && moving[i]->isActive()) {
                // One increment is enough, since the counter is only compared for equality.
                ++impl_->solidEpoch;
                break;
            }
    }
    // Bullet finds pairs before it integrates; refresh them so trigger
    // results describe the poses at the end of this step.
    impl_->world.updateAabbs();
    impl_->world.computeOverlappingPairs();
    impl_->UpdateTriggers();
}

// The reference stays good for the life of the world, but its contents are replaced by the next
// Step, so the list must not be walked across one.
const std::vector<TriggerEvent>& PhysicsWorld::Events() const { return impl_->events; }

// Tries both orders because a pair is stored with the trigger first, or the lower id first for two
// triggers. The answer dates from the last Step, except that pairs of colliders disabled or
// removed since are already gone.
bool PhysicsWorld::AreOverlapping(ColliderId a, ColliderId b) const {
    return impl_->pairs.count({a, b}) != 0 || impl_->pairs.count({b, a}) != 0;
}

bool PhysicsWorld::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, RaycastHit& hit,
                           bool hitTriggers) const {
    // Written as a negated comparison so that a NaN distance is refused too. A zero direction
    // can't be normalized. `hit` is left untouched whenever the result is false.
    if (glm::dot(direction, direction) <= 0.0f || !(maxDistance > 0.0f)) return false;
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + glm::normalize(direction) * maxDistance);
    ClosestRay ray(from, to, hitTriggers);
    impl_->world.rayTest(from, to, ray);
    if (!ray.hasHit()) return false;
    hit = impl_->MakeHit(ray.m_collisionObject, ray.m_hitPointWorld, ray.m_hitNormalWorld, ray.m_closestHitFraction,
                         maxDistance);
    return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                                 bool hitTriggers) const {
    std::vector<RaycastHit> hits;
    if (glm::dot(direction, direction) <= 0.0f || !(maxDistance > 0.0f)) return hits;
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + glm::normalize(direction) * maxDistance);
    AllRay ray(from, to, hitTriggers);
    impl_->world.rayTest(from, to, ray);
    for (int i = 0; i < ray.m_collisionObjects.size(); ++i) {
        hits.push_back(impl_->MakeHit(ray.m_collisionObjects[i], ray.m_hitPointWorld[i], ray.m_hitNormalWorld[i],
                                      ray.m_hitFractions[i], maxDistance));
    }
    // Bullet reports hits in the order it meets the objects, not by distance. Equal distances are
    // ordered by id, which keeps the result the same from run to run.
    std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.collider < b.collider;
    });
    return hits;
}

}  // namespace tb
