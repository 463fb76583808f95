// The physics service: collider registration, transform sync, the fixed
// step and trigger callback delivery.
#include "platform/physics/PhysicsSystem.h"

#include <cmath>
#include <exception>

#include "platform/base/Log.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

namespace tb {

// Keeps a world copy of each registered collider in line with the scene: MakeSetup works out from
// the components what a collider should be, Create adds it, and Refresh changes or re-makes it. A
// fixed step syncs transforms into the world, steps it, writes dynamic poses back and then
// delivers the trigger events. Raycasts sync first as well, while MoveCharacter moves one capsule
// at once, outside the step. Each collider's link_ records what the world was last told, and later
// calls compare against it to find moves and changed settings.
struct PhysicsSystem::Setup {
    ColliderKind kind = ColliderKind::Static;
    ColliderDesc shape;
    RigidBodyDesc body;
    CharacterDesc character;
};

namespace {

// Exact comparison works because lastPose is itself read from the transform through PoseOf, so an
// untouched transform compares equal and any real change, however small, counts as a move.
bool SamePose(const Pose& a, const Pose& b) {
    return a.position == b.position && a.rotation == b.rotation;
}

// Leaves out isTrigger and the tag, which the link tracks separately: a changed trigger flag needs
// a new world copy, a changed tag only SetTag.
bool SameShape(const ColliderDesc& a, const ColliderDesc& b) {
    return a.shape == b.shape && a.halfExtents == b.halfExtents && a.radius == b.radius && a.height == b.height &&
           a.offset == b.offset;
}

bool SameBodyDesc(const RigidBodyDesc& a, const RigidBodyDesc& b) {
    return a.mass == b.mass && a.friction == b.friction && a.restitution == b.restitution &&
           a.linearDamping == b.linearDamping && a.angularDamping == b.angularDamping &&
           a.freezeRotation == b.freezeRotation && a.useGravity == b.useGravity;
}

bool SameCharacterDesc(const CharacterDesc& a, const CharacterDesc& b) {
    return a.radius == b.radius && a.height == b.height && a.offset == b.offset && a.stepHeight == b.stepHeight &&
           a.maxSlopeDegrees == b.maxSlopeDegrees;
}

// Static and kinematic colliders change into each other in place; the
// other kinds need a new world copy.
int Category(ColliderKind kind) {
    switch (kind) {
        case ColliderKind::Character: return 0;
        case ColliderKind::Dynamic: return 1;
        default: return 2;
    }
}

Pose PoseOf(const Collider& c) { return Pose{c.transform().position(), c.transform().rotation()}; }

}  // namespace

PhysicsSystem::PhysicsSystem(Engine& engine, glm::vec3 gravity) : engine_(engine), world_(gravity) {
    engine_.SetService<PhysicsSystem>(this);
    hook_ = engine_.AddHook(FramePhase::FixedStep, [this] { FixedStep(); });
}

PhysicsSystem::~PhysicsSystem() {
    engine_.RemoveHook(hook_);
    // Clears the service slot only while it still points here, so a system registered later is not
    // unhooked.
    if (engine_.GetService<PhysicsSystem>() == this) engine_.SetService<PhysicsSystem>(nullptr);
    // Colliders that outlive the service stop using it.
    for (auto& [id, handle] : colliders_) {
        // With the link reset, a later OnDisable, OnDestroy or destructor finds no system and
        // doesn't call into the destroyed service.
        if (Collider* c = handle.Get()) c->link_ = Collider::Link();
    }
}

PhysicsSystem* PhysicsSystem::Of(const Engine& engine) { return engine.GetService<PhysicsSystem>(); }

// A Rigidbody marked gone counts as absent, so colliders stop being treated as part of its body
// even while the component can still be found.
Rigidbody* PhysicsSystem::LiveRigidbody(const GameObject& object) {
    Rigidbody* rb = object.GetComponent<Rigidbody>();
    return rb != nullptr && !rb->state_.gone ? rb : nullptr;
}

const GameObject* PhysicsSystem::BodyRoot(const Collider& collider) {
    // Starts at the collider's own object and climbs, so the nearest object with a live Rigidbody
    // or a CharacterController wins over one further up.
    for (const GameObject* g = &collider.gameObject(); g != nullptr; g = g->parent()) {
        if (LiveRigidbody(*g) != nullptr || g->GetComponent<CharacterController>() != nullptr) return g;
    }
    return nullptr;
}

bool PhysicsSystem::SameBody(const Collider& a, const Collider& b) {
    if (&a.gameObject() == &b.gameObject()) return true;
    const GameObject* root = BodyRoot(a);
    // The null check matters: two colliders without any body both have a null root and must not be
    // taken for one body.
    return root != nullptr && root == BodyRoot(b);
}

PhysicsSystem::Setup PhysicsSystem::MakeSetup(const Collider& c) {
    Setup s;
    const glm::vec3 scale = c.transform().lossyScale();
    // Characters are decided first, so a Rigidbody on the same object never turns the capsule into
    // a dynamic body, and isTrigger is ignored for it.
    if (const auto* cc = dynamic_cast<const CharacterController*>(&c)) {
        s.kind = ColliderKind::Character;
        ColliderDesc capsule;
        cc->DescribeShape(capsule, scale);
        s.character.radius = capsule.radius;
        s.character.height = capsule.height;
        s.character.offset = capsule.offset;
        s.character.stepHeight = cc->stepOffset;
        s.character.maxSlopeDegrees = cc->slopeLimit;
        s.shape = capsule;
        s.shape.isTrigger = false;
        return s;
    }
    c.DescribeShape(s.shape, scale);
    s.shape.isTrigger = c.isTrigger;
    Rigidbody* rb = LiveRigidbody(c.gameObject());
    const bool isBody = rb != nullptr && rb->bodyCollider() == &c;
    // Only the Rigidbody's chosen body collider is simulated. When that body is kinematic or its
    // collider is a trigger, it falls through to Kinematic, as do the object's other colliders.
    if (isBody && !rb->isKinematic && !c.isTrigger) {
        s.kind = ColliderKind::Dynamic;
        s.body.mass = rb->mass;
        s.body.friction = rb->friction;
        s.body.restitution = rb->bounciness;
        s.body.linearDamping = rb->drag;
        s.body.angularDamping = rb->angularDrag;
        s.body.freezeRotation = rb->freezeRotation;
        s.body.useGravity = rb->useGravity;
    } else if (rb != nullptr || BodyRoot(c) != nullptr) {
        s.kind = ColliderKind::Kinematic;
    } else {
        s.kind = ColliderKind::Static;
    }
    return s;
}

// Adds a new world copy at the transform's current pose and overwrites the link to match. It
// doesn't remove an earlier copy, so Refresh does that before calling it.
void PhysicsSystem::Create(Collider& c, const Setup& setup) {
    Collider::Link& link = c.link_;
    const Pose pose = PoseOf(c);
    const std::string& tag = c.gameObject().tag();
    ColliderId id = kNoCollider;
    if (setup.kind == ColliderKind::Character) {
        CharacterDesc d = setup.character;
        d.tag = tag;
        d.userId = nextUserId_++;
        id = world_.AddCharacter(d, pose.position);
    } else {
        ColliderDesc d = setup.shape;
        d.tag = tag;
        d.userId = nextUserId_++;
        if (setup.kind == ColliderKind::Dynamic) {
            id = world_.AddRigidBody(d, setup.body, pose);
        } else {
            id = world_.AddCollider(d, pose,
                                    setup.kind == ColliderKind::Kinematic ? ColliderMotion::Kinematic
                                                                         : ColliderMotion::Static);
        }
    }
    link.system = this;
    link.id = id;
    link.kind = setup.kind;
    link.trigger = setup.shape.isTrigger;
    link.stepped = false;
    link.lastPose = pose;
    link.tag = tag;
    link.shape = setup.shape;
    link.body = setup.body;
    link.character = setup.character;
    link.scale = c.transform().lossyScale();
    // Plain colliders have no body on or above them, which lets SyncOne skip them while nothing
    // relevant has changed.
    link.plain = (setup.kind == ColliderKind::Static || setup.kind == ColliderKind::Kinematic) &&
                 LiveRigidbody(c.gameObject()) == nullptr && BodyRoot(c) == nullptr;
    link.syncedBodies = 0;  // not synced yet
    colliders_[id] = Handle<Collider>(&c);
    // A new character can become the body root of colliders on or under its object, so what was
    // worked out for them earlier may no longer hold.
    if (setup.kind == ColliderKind::Character) BodiesChanged();
}

// Brings the world copy in line with the components by the smallest change that will do: nothing,
// a new shape or motion in place, or a full re-make. A re-make changes link.id, so callers must
// read the id again afterwards.
void PhysicsSystem::Refresh(Collider& c) {
    Collider::Link& link = c.link_;
    if (link.id == kNoCollider) return;
    const Setup setup = MakeSetup(c);
    link.scale = c.transform().lossyScale();
    link.plain = (setup.kind == ColliderKind::Static || setup.kind == ColliderKind::Kinematic) &&
                 LiveRigidbody(c.gameObject()) == nullptr && BodyRoot(c) == nullptr;
    // A re-make is needed when the category or trigger flag changes, or when body or character
    // values differ. Changing a dynamic body's mass from 1 to 2 re-makes it, while resizing its
    // box only reaches SetShape below.
    const bool recreate = Category(link.kind) != Category(setup.kind) || link.trigger != setup.shape.isTrigger ||
                          (setup.kind == ColliderKind::Dynamic && !SameBodyDesc(link.body, setup.body)) ||
                          (setup.kind == ColliderKind::Character && !SameCharacterDesc(link.character, setup.character));
    if (recreate) {
        const ColliderId old = link.id;
        const bool enabled = world_.IsEnabled(old);
        // Velocities are read before Remove, while the old id is still valid, and carried over
        // only from dynamic to dynamic.
        const bool keepVelocity = link.kind == ColliderKind::Dynamic && setup.kind == ColliderKind::Dynamic;
        const glm::vec3 v = keepVelocity ? world_.LinearVelocity(old) : glm::vec3(0.0f);
        const glm::vec3 w = keepVelocity ? world_.AngularVelocity(old) : glm::vec3(0.0f);
        // A kinematic collider stays kinematic across a re-make.
        Setup next = setup;
        if (next.kind == ColliderKind::Static && link.kind == ColliderKind::Kinematic) next.kind = ColliderKind::Kinematic;
        world_.Remove(old);
        colliders_.erase(old);
        Create(c, next);
        // Carries the switched-off state over to the new copy, which has a different id.
        if (!enabled) world_.SetEnabled(link.id, false);
        if (keepVelocity) {
            world_.SetLinearVelocity(link.id, v);
            world_.SetAngularVelocity(link.id, w);
        }
        return;
    }
    // Goes one way only: a kinematic collider whose setup now says static is left kinematic.
    if (link.kind == ColliderKind::Static && setup.kind == ColliderKind::Kinematic) {
        world_.SetMotion(link.id, ColliderMotion::Kinematic);
        link.kind = ColliderKind::Kinematic;
    }
    // Characters are excluded because a change in their size already shows in SameCharacterDesc
    // and leads to a re-make.
    if (setup.kind != ColliderKind::Character && !SameShape(link.shape, setup.shape)) {
        world_.SetShape(link.id, setup.shape);
        link.shape = setup.shape;
    }
}

void PhysicsSystem::Enable(Collider& c) {
    Collider::Link& link = c.link_;
    if (link.id == kNoCollider) {
        Create(c, MakeSetup(c));
        ApplyPendingVelocity(c);
        return;
    }
    // Refresh comes first because it may replace the world copy, and the calls below must use the
    // new id.
    Refresh(c);
    const Pose pose = PoseOf(c);
    world_.SetPose(link.id, pose);
    link.lastPose = pose;
    // Counts as not yet stepped again, so moving a reused static object into place right after
    // enabling it doesn't make it kinematic.
    link.stepped = false;
    world_.SetEnabled(link.id, true);
    if (link.kind == ColliderKind::Dynamic) {
        // A body switched back on starts at rest (a pooled object reused).
        world_.SetLinearVelocity(link.id, glm::vec3(0.0f));
        world_.SetAngularVelocity(link.id, glm::vec3(0.0f));
        ApplyPendingVelocity(c);
    }
}

// Keeps the id and the registration, so the next Enable can reuse the world copy instead of
// creating one.
void PhysicsSystem::Disable(Collider& c) {
    if (c.link_.id != kNoCollider) world_.SetEnabled(c.link_.id, false);
}

void PhysicsSystem::Detach(Collider& c) {
    if (c.link_.id != kNoCollider) {
        // Must run before the link is reset below, since the kind is read from it. Colliders under
        // this object may lose their body root.
        if (c.link_.kind == ColliderKind::Character) BodiesChanged();
        world_.Remove(c.link_.id);
        colliders_.erase(c.link_.id);
    }
    // Leaves the collider unregistered, so the destructor after OnDestroy has nothing left to
    // detach.
    c.link_ = Collider::Link();
}

// Hands over a velocity stored on the Rigidbody before it had a dynamic body in the world. The
// request is used once; if the collider isn't dynamic, it stays pending.
void PhysicsSystem::ApplyPendingVelocity(Collider& c) {
    if (c.link_.kind != ColliderKind::Dynamic) return;
    Rigidbody* rb = LiveRigidbody(c.gameObject());
    if (rb == nullptr || !rb->state_.hasPending) return;
    world_.SetLinearVelocity(c.link_.id, rb->state_.pendingVelocity);
    world_.SetAngularVelocity(c.link_.id, rb->state_.pendingAngular);
    rb->state_.hasPending = false;
}

// Null means either that the id is no longer registered or that its handle no longer leads to a
// collider, so callers must check.
Collider* PhysicsSystem::FindCollider(ColliderId id) const {
    auto it = colliders_.find(id);
    return it == colliders_.end() ? nullptr : it->second.Get();
}

bool PhysicsSystem::SettingsChanged(const Collider& c) const {
    const Collider::Link& link = c.link_;
    if (c.isTrigger != link.trigger || c.gameObject().tag() != link.tag) return true;
    ColliderDesc now;
    // Uses the scale of the last refresh, not the current one. SyncOne asks only when the world
    // version is unchanged, so a changed scale is left to the full sync.
    c.DescribeShape(now, link.scale);
    return !SameShape(now, link.shape);
}

void PhysicsSystem::SyncOne(Collider& c) {
    Collider::Link& link = c.link_;
    const Transform& t = c.transform();
    // The cheap version checks come first, and settings are compared only when they pass, because
    // a public field such as size can change without touching the transform.
    if (link.plain && link.syncedBodies == bodyEpoch_ && link.syncedVersion == t.worldVersion() &&
        !SettingsChanged(c))
        return;
    Refresh(c);
    if (link.tag != c.gameObject().tag()) {
        link.tag = c.gameObject().tag();
        world_.SetTag(link.id, link.tag);
    }
    const Pose now = PoseOf(c);
    // Read after PoseOf: the transform's world values are up to date now.
    link.syncedVersion = t.worldVersion();
    link.syncedBodies = bodyEpoch_;
    // Also ends the sync after a re-make, since Create has already placed the new copy at this
    // pose and stored it.
    if (SamePose(now, link.lastPose)) return;
    // A static collider that moves after it has been through a step is a
    // moving one: from now on kinematic, so that it meets static zones.
    // Moves before that are its placement (set up after it was enabled).
    if (link.kind == ColliderKind::Static && link.stepped) {
        world_.SetMotion(link.id, ColliderMotion::Kinematic);
        link.kind = ColliderKind::Kinematic;
    }
    world_.SetPose(link.id, now);
    link.lastPose = now;
}

void PhysicsSystem::SyncTransforms() {
    // Collected first because SyncOne may re-make a collider, which erases from and inserts into
    // colliders_ and would upset a loop running over it.
    std::vector<Collider*> live;
    live.reserve(colliders_.size());
    for (auto& [id, handle] : colliders_) {
        Collider* c = handle.Get();
        if (c != nullptr && c->isActiveAndEnabled()) live.push_back(c);
    }
    for (Collider* c : live) SyncOne(*c);
}

void PhysicsSystem::WriteBack(Collider& c) {
    const Pose pose = world_.GetPose(c.link_.id);
    Transform& t = c.transform();
    t.SetPosition(pose.position);
    t.SetRotation(pose.rotation);
    // What the transform reads back (parents may round): the next sync
    // compares against this, so only a real move counts as a teleport.
    c.link_.lastPose = PoseOf(c);
}

// The order matters: syncing first lets the step see this frame's moves, and delivering last lets
// callbacks see all dynamic transforms already written back.
void PhysicsSystem::FixedStep() {
    SyncTransforms();
    world_.Step(PhysicsWorld::kFixedStep);
    for (auto& [id, handle] : colliders_) {
        Collider* c = handle.Get();
        // Switched-off colliders get no pose written back and aren't marked as stepped.
        if (c == nullptr || !c->isActiveAndEnabled()) continue;
        if (c->link_.kind == ColliderKind::Dynamic) WriteBack(*c);
        c->link_.stepped = true;
    }
    // Only Step changes the list; callbacks may add and remove colliders.
    const std::vector<TriggerEvent>& events = world_.Events();
    // Events carry ids, which Deliver looks up afresh each time, so a collider removed by an
    // earlier callback is skipped.
    for (const TriggerEvent& e : events) Deliver(e);
}

void PhysicsSystem::Send(Collider& receiver, Collider& other, TriggerPhase phase) {
    GameObject& g = receiver.gameObject();
    if (g.isDestroying() || !g.activeInHierarchy()) return;
    // Works on a snapshot of handles because a callback may add or remove components. Removed ones
    // come back null and are skipped, and added ones miss this event.
    std::vector<Handle<Component>> list;
    list.reserve(g.components().size());
    for (const auto& comp : g.components()) list.emplace_back(comp.get());
    for (const auto& h : list) {
        // A callback may switch the object off or ask for its destruction.
        if (g.isDestroying() || !g.activeInHierarchy()) return;
        Component* comp = h.Get();
        if (comp == nullptr) continue;
        // Caught per component, so one failing callback doesn't keep the event from the remaining
        // components.
        try {
            switch (phase) {
                case TriggerPhase::Enter: comp->OnTriggerEnter(other); break;
                case TriggerPhase::Stay: comp->OnTriggerStay(other); break;
                case TriggerPhase::Exit: comp->OnTriggerExit(other); break;
            }
        } catch (const std::exception& ex) {
            Log::Error("trigger callback of {} on '{}' failed: {}", comp->TypeName(), g.name(), ex.what());
        }
    }
}

void PhysicsSystem::Deliver(const TriggerEvent& e) {
    // Switching off or destroying stays silent (see the header).
    if (e.phase == TriggerPhase::Exit && e.cause != ExitCause::Separated) return;
    Collider* trigger = FindCollider(e.trigger);
    Collider* other = FindCollider(e.other);
    if (trigger == nullptr || other == nullptr) return;
    // An earlier callback in the same step may have switched either collider off, and then neither
    // side hears of the event.
    if (!trigger->isActiveAndEnabled() || !other->isActiveAndEnabled()) return;
    // Keeps a trigger carried by a character or body from reporting that body's own colliders.
    if (SameBody(*trigger, *other)) return;
    Send(*trigger, *other, e.phase);
    Send(*other, *trigger, e.phase);
}

// Needs a registered character, which CharacterController::Move checks before calling. The move
// happens at once, outside the fixed step, and writes back only the position, leaving rotation to
// the caller.
bool PhysicsSystem::MoveCharacter(CharacterController& cc, glm::vec3 displacement) {
    Collider::Link& link = cc.link_;
    Transform& t = cc.transform();
    // A transform moved by game code places the character first.
    const Pose now = PoseOf(cc);
    if (!SamePose(now, link.lastPose)) world_.SetPose(link.id, now);
    world_.MoveCharacter(link.id, displacement, engine_.time().deltaTime());
    t.SetPosition(world_.GetPose(link.id).position);
    // Stores the pose as read back, so the next sync doesn't mistake this move for a teleport by
    // game code.
    link.lastPose = PoseOf(cc);
    return world_.IsGrounded(link.id);
}

PhysicsHit PhysicsSystem::MakeHit(const RaycastHit& hit) const {
    PhysicsHit out;
    // May be null when the id no longer resolves; both raycast methods drop such hits.
    out.collider = FindCollider(hit.collider);
    out.point = hit.point;
    out.normal = hit.normal;
    out.distance = hit.distance;
    return out;
}

bool PhysicsSystem::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, PhysicsHit& hit,
                            bool hitTriggers) {
    // Syncing first makes the ray meet colliders where their transforms are now, not where the
    // last step left them.
    SyncTransforms();
    // The nearest hit that belongs to a live collider (the world only holds
    // registered ones, but a collider may be switched off mid-frame).
    for (const RaycastHit& h : world_.RaycastAll(origin, direction, maxDistance, hitTriggers)) {
        PhysicsHit candidate = MakeHit(h);
        if (candidate.collider != nullptr && candidate.collider->isActiveAndEnabled()) {
            hit = candidate;
            return true;
        }
    }
    // On a miss, hit keeps the value the caller passed in.
    return false;
}

std::vector<PhysicsHit> PhysicsSystem::RaycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                                  bool hitTriggers) {
    SyncTransforms();
    std::vector<PhysicsHit> hits;
    for (const RaycastHit& h : world_.RaycastAll(origin, direction, maxDistance, hitTriggers)) {
        PhysicsHit candidate = MakeHit(h);
        // Filters like Raycast but keeps every live hit, in the order the world returned them.
        if (candidate.collider != nullptr && candidate.collider->isActiveAndEnabled()) hits.push_back(candidate);
    }
    return hits;
}

}  // namespace tb
