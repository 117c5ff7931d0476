// The collision world on Bullet's collision world: shapes, poses, filters and queries.
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ColliderGeometry.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/geometry/Mesh.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

namespace nc {
namespace {

// Keeps a Bullet collision object in step with each joined collider and answers ray, sweep and
// overlap questions against them. Add builds an Entry holding the Bullet object, its shape and the
// transform version and layer they were taken from; Sync compares these with the collider and
// refreshes what changed. Queries read only the Entry poses, so a moved collider is seen where it
// was until it is synced. The Bullet object's user pointer leads from a hit back to its Entry, and
// a QueryFilter decides there what counts. Nothing steps a simulation: Bullet is used for
// detection alone.
constexpr float kMaxQueryDistance = 1.0e5f;

btVector3 Bt(Vec3 v) {
    return {v.x, v.y, v.z};
}
Vec3 Nc(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
btQuaternion Bt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}

Vec3 Abs(Vec3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

// A collider in the world: its Bullet object and what its shape is built from.
struct Entry {
    Collider* collider = nullptr;
    std::uint64_t joined = 0;  // order of joining, for stable results
    // The world and the broadphase hold this object's address, so an Entry lives on the heap
    // behind a unique_ptr and must not be copied or moved while it has joined.
    btCollisionObject object;
    std::unique_ptr<btStridingMeshInterface> triangles;
    std::unique_ptr<btCollisionShape> meshShape;  // unscaled triangles under a scaled shape
    std::unique_ptr<btCollisionShape> shape;
    // The triangle array below the mesh shape points into these two vectors without copying them,
    // so they must not be resized or changed while meshShape exists.
    std::vector<float> vertices;
    std::vector<int> indices;
    // Scale, version and layer record what the Bullet side was last built from; Sync compares them
    // with the collider to find out whether there is work to do.
    Vec3 scale{};
    std::uint64_t version = 0;
    int layer = -1;
};

// Add sets the user pointer before the object enters the world. An object without one, such as the
// probe in OverlapSphere, gives null.
Entry* EntryOf(const btCollisionObject* object) {
    return static_cast<Entry*>(object->getUserPointer());
}

bool IsSolid(const Entry& e) {
    return !e.collider->isTrigger;
}

// One bit per layer, so layer 3 gives 8; a layer out of range gives 0, since shifting by it would
// be undefined.
int LayerGroup(int layer) {
    return layer >= 0 && layer < kLayerCount ? static_cast<int>(1u << layer) : 0;
}

// What a query lets through: the mask's layers, triggers only when asked, never `self`.
struct QueryFilter {
    LayerMask mask = LayerMask::All();
    TriggerInteraction triggers = TriggerInteraction::Ignore;
    const Collider* self = nullptr;

    // Every broadphase callback here asks this, so the rules are the same for rays, sweeps and
    // overlaps. The layer is the one stored at the last sync, while isTrigger is read from the
    // collider at the time of the query.
    bool Passes(const btCollisionObject* object) const {
        const Entry* e = EntryOf(object);
        if (!e || e->collider == self) return false;
        if (!mask.Contains(e->layer)) return false;
        return triggers == TriggerInteraction::Collide || IsSolid(*e);
    }
};

// The normal is brought to unit length here. The distance must already be in world units: callers
// multiply Bullet's 0 to 1 fraction by the segment's reach.
void Fill(RaycastHit& hit, const btVector3& point, const btVector3& normal, float distance,
          const btCollisionObject* object) {
    hit.point = Nc(point);
    hit.normal = Nc(normal.normalized());
    hit.distance = distance;
    hit.collider = EntryOf(object)->collider;
}

// A query's straight path: its ends and length; false for no direction or no distance. An
// unbounded query still needs an end point.
struct Segment {
    btVector3 from, to;
    float reach = 0.0f;
};
// The direction need not be of unit length. With direction (0, 0, 2) and maxDistance 10 the length
// is 2, so the end lies at direction * 5, ten units away, and reach is 10. Writing the test as
// !(maxDistance > 0) also turns away NaN, which a plain <= would let through.
bool MakeSegment(Vec3 origin, Vec3 direction, float maxDistance, Segment& out) {
    const float length = direction.Length();
    if (length <= 0.0f || !(maxDistance > 0.0f)) return false;
    out.reach = std::min(maxDistance, kMaxQueryDistance);
    out.from = Bt(origin);
    out.to = Bt(origin + direction * (out.reach / length));
    return true;
}
btTransform At(const btVector3& point) {
    return btTransform(btQuaternion::getIdentity(), point);
}

// The nearest hit along a ray, found by walking the broadphase ourselves: boxes (all of the
// level's walls and floors) are met with an exact slab test, every other shape through Bullet's
// own ray test. A ray that starts inside a shape does not meet it, as Bullet's tests do not.
struct RayTraversal : btBroadphaseRayCallback {
    // Fills the base class fields that the broadphase reads while it walks its tree, so they must
    // be ready before rayTest. The inverse belongs to the unit direction, which makes m_lambda_max
    // the length of the ray in world units, unlike fraction, which runs from 0 to 1. MakeSegment
    // has already ruled out a ray of no length, which could not be normalized.
    RayTraversal(const btVector3& f, const btVector3& t, QueryFilter q) : from(f), to(t), filter(q) {
        const btVector3 direction = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            // An axis the ray does not move along gets a huge inverse instead of a division by
            // zero.
            m_rayDirectionInverse[i] = direction[i] == 0.0f ? BT_LARGE_FLOAT : 1.0f / direction[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
        }
        m_lambda_max = direction.dot(to - from);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!filter.Passes(object)) return true;
        const btCollisionShape* shape = object->getCollisionShape();
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE)
            HitBox(*object, static_cast<const btBoxShape&>(*shape).getHalfExtentsWithMargin());
        else
            HitShape(*object);
        return true;
    }

    // Works in the box's own space, where its faces lie at plus and minus half on each axis. The
    // ray is inside the box between the latest entry and the earliest exit over the three axes.
    // For half 1 and a ray along x from -5 to 5, d is 10, so it enters at (-1 + 5) / 10 = 0.4 and
    // leaves at (1 + 5) / 10 = 0.6. Because d is the whole segment and not a unit vector, these
    // are already fractions of the ray.
    void HitBox(const btCollisionObject& object, const btVector3& half) {
        const btTransform& pose = object.getWorldTransform();
        const btVector3 o = pose.invXform(from);
        const btVector3 d = pose.getBasis().transpose() * (to - from);
        float enter = -BT_LARGE_FLOAT, leave = BT_LARGE_FLOAT;
        int axis = -1;
        for (int i = 0; i < 3; ++i) {
            // Parallel to this pair of faces: the ray either misses the box for good or this axis
            // puts no limit on it. Dividing by such a small d would give useless values.
            if (std::fabs(d[i]) < 1.0e-12f) {
                if (std::fabs(o[i]) > half[i]) return;
                continue;
            }
            float t0 = (-half[i] - o[i]) / d[i], t1 = (half[i] - o[i]) / d[i];
            // A ray travelling in the negative direction meets the positive face first.
            if (t0 > t1) std::swap(t0, t1);
            if (t0 > enter) {
                enter = t0;
                axis = i;
            }
            leave = std::min(leave, t1);
        }
        // In order: no axis bounded the ray, the ray starts inside or past the box, it misses
        // between the faces, or a hit already kept is at least as near. As fraction starts at 1, a
        // box beyond the end of the ray is refused by the last test too.
        if (axis < 0 || enter < 0.0f || enter > leave || enter >= fraction) return;
        btVector3 n(0, 0, 0);
        // The face entered looks against the ray's motion on the axis that was entered last.
        n[axis] = d[axis] > 0.0f ? -1.0f : 1.0f;
        Keep(object, enter, pose.getBasis() * n);
    }

    void HitShape(const btCollisionObject& object) {
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        // Starting from the best fraction so far lets Bullet drop farther hits by itself. The
        // const_cast below is there because rayTestSingle takes a pointer to a non-const object.
        cb.m_closestHitFraction = fraction;
        btCollisionWorld::rayTestSingle(At(from), At(to), const_cast<btCollisionObject*>(&object),
                                        object.getCollisionShape(), object.getWorldTransform(), cb);
        if (cb.hasHit() && cb.m_closestHitFraction < fraction)
            Keep(object, cb.m_closestHitFraction, cb.m_hitNormalWorld.normalized());
    }

    // Callers have checked that `at` is below the current fraction, so the nearest hit wins
    // whatever order the broadphase visits objects in.
    void Keep(const btCollisionObject& object, float at, const btVector3& n) {
        fraction = at;
        hit = &object;
        normal = n;
    }

    btVector3 from, to;
    QueryFilter filter;
    // 1 is the far end of the ray; hit stays null until something nearer is kept.
    float fraction = 1.0f;
    const btCollisionObject* hit = nullptr;
    btVector3 normal{0, 0, 0};
};

// The nearest hit of a swept shape; with dropLeaving, surfaces the motion moves away from (or
// slides along) do not stop it, so a mover that touches a wall can still leave it.
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(const btVector3& from, const btVector3& to, QueryFilter f, bool leaving)
        : ClosestConvexResultCallback(from, to),
          filter(f),
          dropLeaving(leaving),
          direction((to - from).normalized()) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.Passes(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    // Returning m_closestHitFraction unchanged discards a contact and lets the sweep go on with
    // its present limit. The base class records a contact only when it is called at the end.
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        const btVector3 normal =
            normalInWorldSpace
                ? result.m_hitNormalLocal
                : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        // The normal points out of the surface, so only a clearly negative dot product means
        // moving into it. Against a wall with normal (1, 0, 0), moving (-1, 0, 0) gives -1 and is
        // stopped, while (0, 0, 1) gives 0 and slides on. The small margin keeps rounding from
        // turning a slide into a hit.
        if (dropLeaving && normal.dot(direction) > -1.0e-4f) return m_closestHitFraction;
        // Without dropLeaving, a shape that overlaps something at its start passes over that
        // contact, much as a ray does not meet a shape it starts inside.
        if (!dropLeaving && result.m_hitFraction <= 0.0f) return m_closestHitFraction;
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }
    QueryFilter filter;
    bool dropLeaving = false;
    btVector3 direction;
};

// Collects every other object whose shape touches the tested one.
struct TouchCallback : btCollisionWorld::ContactResultCallback {
    explicit TouchCallback(QueryFilter f) : filter(f) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.Passes(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    // Called once for each contact point, so one collider can come several times: found holds it
    // once, while penetrations gets an entry for every point.
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        // Bullet also reports points that are close but still apart; a positive distance is a gap,
        // zero or less is a touch.
        if (cp.getDistance() > 0.0f) return 0.0f;
        // Bullet may hand the pair over in either order, so the tested object has to be looked
        // for.
        const bool selfIsA = a->getCollisionObject() == tested;
        Entry* other = EntryOf((selfIsA ? b : a)->getCollisionObject());
        if (std::find(found.begin(), found.end(), other) == found.end()) found.push_back(other);
        // normalWorldOnB points from B to A: A separates along it.
        const Vec3 push = Nc(selfIsA ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB);
        penetrations.push_back({push, -cp.getDistance(), other->collider});
        return 0.0f;
    }
    QueryFilter filter;
    const btCollisionObject* tested = nullptr;
    std::vector<Entry*> found;
    std::vector<Penetration> penetrations;
};

// Slots are reused, so neither slot numbers nor the broadphase's visiting order tells age. After
// slot 1 of three is freed, a fourth collider takes slot 1 but has joined = 4 and still sorts
// last.
void SortByJoining(std::vector<Entry*>& entries) {
    std::sort(entries.begin(), entries.end(),
              [](const Entry* a, const Entry* b) { return a->joined < b->joined; });
}

}  // namespace

struct PhysicsWorld::Backend {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
    // Indexed by a collider's slot_. A freed slot holds null until it is used again, so the other
    // colliders' indices stay valid.
    std::vector<std::unique_ptr<Entry>> slots;
    std::vector<int> freeSlots;
    std::vector<Collider*> colliders;  // in joining order
    std::vector<Entry*> triggers;
    std::uint64_t joinCount = 0;
    // Colliders joined or left since the broadphase tree was last rebalanced: insertion alone
    // leaves a tree that a whole level loaded at once makes lopsided, and rays pay for it. The
    // rebalance waits for enough changes that a door switched on and off costs next to nothing.
    std::size_t changesSinceBalance = 0;

    // Valid only for a collider that is in this world: slot_ is -1 after Remove, and nothing here
    // checks it.
    Entry& Of(const Collider& c) { return *slots[static_cast<std::size_t>(c.slot_)]; }

    bool BuildShape(Entry& e, Vec3 scale, std::string& error);
    void Place(Entry& e);
};

// Makes the Bullet shape for the collider at this scale and hands it to the object. Bullet does
// not own shapes, so the Entry does. On failure it returns before replacing the shape, leaving the
// object with the one it had, or none for a new Entry.
bool PhysicsWorld::Backend::BuildShape(Entry& e, Vec3 scale, std::string& error) {
    const Collider& c = *e.collider;
    const Vec3 s = Abs(scale);
    e.scale = scale;
    switch (c.Shape()) {
        case ColliderShape::Box:
            e.shape = std::make_unique<btBoxShape>(
                Bt(Scale(Abs(static_cast<const BoxCollider&>(c).size), s) * 0.5f));
            break;
        case ColliderShape::Sphere:
            e.shape = std::make_unique<btSphereShape>(
                SphereRadius(static_cast<const SphereCollider&>(c).radius, scale));
            break;
        case ColliderShape::Capsule: {
            float radius = 0.0f, height = 0.0f;
            CapsuleExtent(c, scale, radius, height);
            // Bullet's capsule height counts only the straight part between the round ends: a
            // height of 2 with radius 0.4 gives 1.2. A capsule shorter than its two ends becomes a
            // sphere.
            e.shape = std::make_unique<btCapsuleShape>(radius, std::max(0.0f, height - 2.0f * radius));
            break;
        }
        case ColliderShape::Mesh: {
            const auto& mesh = static_cast<const MeshCollider&>(c).mesh;
            if (!mesh || mesh->Indices().size() < 3) {
                error = "MeshCollider: no mesh with triangles";
                return false;
            }
            // Copying the triangles and building their tree is the costly part, so it happens once
            // per Entry. A later change of scale only puts a new scaled shape around the same
            // meshShape.
            if (!e.meshShape) {
                for (const MeshVertex& v : mesh->Vertices())
                    e.vertices.insert(e.vertices.end(), {v.position.x, v.position.y, v.position.z});
                e.indices.assign(mesh->Indices().begin(), mesh->Indices().end());
                e.triangles = std::make_unique<btTriangleIndexVertexArray>(
                    static_cast<int>(e.indices.size() / 3), e.indices.data(), 3 * sizeof(int),
                    static_cast<int>(mesh->Vertices().size()), e.vertices.data(), 3 * sizeof(float));
                e.meshShape = std::make_unique<btBvhTriangleMeshShape>(e.triangles.get(), true);
            }
            e.shape = std::make_unique<btScaledBvhTriangleMeshShape>(
                static_cast<btBvhTriangleMeshShape*>(e.meshShape.get()), Bt(s));
            break;
        }
    }
    e.object.setCollisionShape(e.shape.get());
    return true;
}

// The pose carries position and rotation only, because scale is already in the shape. The
// collider's centre offset goes through the transform, so the Bullet object sits at the centre and
// not at the pivot. Storing the version marks the Entry as up to date.
void PhysicsWorld::Backend::Place(Entry& e) {
    const Transform& t = e.collider->GetTransform();
    btTransform pose;
    pose.setOrigin(Bt(t.TransformPoint(e.collider->center)));
    pose.setRotation(Bt(t.Rotation()));
    e.object.setWorldTransform(pose);
    e.version = t.Version();
}

PhysicsWorld::PhysicsWorld() : backend_(std::make_unique<Backend>()) {}
// Takes the objects out while their shapes and the Bullet world still exist, and clears world_ so
// that a collider which outlives this world does not keep a pointer to it.
PhysicsWorld::~PhysicsWorld() {
    for (auto& e : backend_->slots)
        if (e) {
            backend_->world.removeCollisionObject(&e->object);
            e->collider->world_ = nullptr;
        }
}

void PhysicsWorld::Add(Collider& collider) {
    assert(!collider.world_ && "a collider joins one world once");
    Backend& b = *backend_;
    auto entry = std::make_unique<Entry>();
    Entry& e = *entry;
    e.collider = &collider;
    e.joined = ++b.joinCount;
    std::string error;
    // A collider whose shape cannot be built is logged and never joins: world_ stays null, so
    // Contains is false and Remove does nothing.
    if (!b.BuildShape(e, collider.GetTransform().LossyScale(), error)) {
        Log::Error("object " + collider.Owner().Path() + ": " + error);
        return;
    }
    const bool moving = collider.kinematic;
    e.object.setUserPointer(&e);
    e.object.setCollisionFlags(moving ? btCollisionObject::CF_KINEMATIC_OBJECT
                                      : btCollisionObject::CF_STATIC_OBJECT);
    if (collider.isTrigger)
        e.object.setCollisionFlags(e.object.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // Shape, flags and pose have to be set before addCollisionObject, which computes the bounding
    // box for the broadphase from them.
    b.Place(e);
    e.layer = collider.Owner().Layer();
    b.world.addCollisionObject(&e.object, LayerGroup(e.layer), -1);
    if (b.freeSlots.empty()) {
        collider.slot_ = static_cast<int>(b.slots.size());
        // Moving the unique_ptr leaves the Entry where it is, so the user pointer and the
        // reference e stay good.
        b.slots.push_back(std::move(entry));
    } else {
        collider.slot_ = b.freeSlots.back();
        b.freeSlots.pop_back();
        b.slots[static_cast<std::size_t>(collider.slot_)] = std::move(entry);
    }
    collider.world_ = this;
    ++b.changesSinceBalance;
    b.colliders.push_back(&collider);
    if (collider.isTrigger) b.triggers.push_back(&e);
}

// Does nothing for a collider that is not in this world, so removing twice is harmless. The object
// leaves the Bullet world and the trigger list before its slot is reset, since the reset destroys
// the Entry that e and both of those refer to.
void PhysicsWorld::Remove(Collider& collider) {
    if (collider.world_ != this) return;
    Backend& b = *backend_;
    Entry& e = b.Of(collider);
    b.world.removeCollisionObject(&e.object);
    ++b.changesSinceBalance;
    std::erase(b.triggers, &e);
    std::erase(b.colliders, &collider);
    b.slots[static_cast<std::size_t>(collider.slot_)].reset();
    b.freeSlots.push_back(collider.slot_);
    collider.slot_ = -1;
    collider.world_ = nullptr;
}

bool PhysicsWorld::Contains(const Collider& collider) const {
    return collider.world_ == this;
}

const std::vector<Collider*>& PhysicsWorld::Colliders() const {
    return backend_->colliders;
}

// Brings one collider up to date at once, as a mover needs between its own steps. The collider
// must be in this world. The shape is rebuilt only when the scale differs; a plain move costs a
// new pose and bounding box.
void PhysicsWorld::Sync(Collider& collider) {
    Backend& b = *backend_;
    Entry& e = b.Of(collider);
    const Transform& t = collider.GetTransform();
    if (t.Version() == e.version && collider.Owner().Layer() == e.layer) return;
    const Vec3 scale = t.LossyScale();
    std::string error;
    if (!(scale == e.scale)) b.BuildShape(e, scale, error);
    b.Place(e);
    if (collider.Owner().Layer() != e.layer) {
        e.layer = collider.Owner().Layer();
        // Written straight into the broadphase proxy, which avoids taking the object out and
        // adding it again for a new layer.
        e.object.getBroadphaseHandle()->m_collisionFilterGroup = LayerGroup(e.layer);
    }
    // Comes last because the box depends on both the new shape and the new pose; with a stale box
    // the broadphase would pass over the object.
    b.world.updateSingleAabb(&e.object);
}

void PhysicsWorld::SyncTransforms() {
    for (Collider* c : backend_->colliders) Sync(*c);
    // With 400 colliders the rebalance waits for 50 changes; with 80 an eighth is only 10, so the
    // floor of 16 holds.
    if (backend_->changesSinceBalance >= std::max<std::size_t>(16, backend_->colliders.size() / 8)) {
        backend_->broadphase.optimize();
        backend_->changesSinceBalance = 0;
    }
}

bool PhysicsWorld::RayCast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit, LayerMask mask,
                           TriggerInteraction triggers) const {
    Segment s;
    if (!MakeSegment(origin, direction, maxDistance, s)) return false;
    RayTraversal ray(s.from, s.to, {mask, triggers, nullptr});
    backend_->broadphase.rayTest(s.from, s.to, ray);
    if (!ray.hit) return false;
    // The traversal keeps only a fraction, so the point is found between the segment's ends and
    // the distance as that share of its reach.
    Fill(hit, s.from.lerp(s.to, ray.fraction), ray.normal, ray.fraction * s.reach, ray.hit);
    return true;
}

// The probe is a temporary object that is never added to the world; contactTest only compares it
// with those that are. Results are in joining order, each collider once, and a negative radius
// counts as 0.
std::vector<Collider*> PhysicsWorld::OverlapSphere(Vec3 center, float radius, LayerMask mask,
                                                   TriggerInteraction triggers) const {
    btSphereShape sphere(std::max(radius, 0.0f));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.getWorldTransform().setOrigin(Bt(center));
    TouchCallback cb({mask, triggers, nullptr});
    cb.tested = &probe;
    backend_->world.contactTest(&probe, cb);
    SortByJoining(cb.found);
    std::vector<Collider*> out;
    for (Entry* e : cb.found) out.push_back(e->collider);
    return out;
}

namespace {
// Shared by the sphere and capsule casts. The shape keeps an identity rotation, so a capsule stays
// upright along y. The reported distance is how far the shape's centre travels before contact, not
// the distance to the hit point.
bool Sweep(const btCollisionWorld& world, const btConvexShape& shape, Vec3 origin, Vec3 direction,
           float maxDistance, QueryFilter filter, bool dropLeaving, RaycastHit& hit) {
    Segment s;
    if (!MakeSegment(origin, direction, maxDistance, s)) return false;
    SweepCallback cb(s.from, s.to, filter, dropLeaving);
    world.convexSweepTest(&shape, At(s.from), At(s.to), cb, 0.0f);
    if (!cb.hasHit()) return false;
    Fill(hit, cb.m_hitPointWorld, cb.m_hitNormalWorld, cb.m_closestHitFraction * s.reach,
         cb.m_hitCollisionObject);
    return true;
}
}  // namespace

bool PhysicsWorld::SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, RaycastHit& hit,
                              LayerMask mask, TriggerInteraction triggers) const {
    const btSphereShape sphere(std::max(radius, 0.0f));
    return Sweep(backend_->world, sphere, origin, direction, maxDistance, {mask, triggers, nullptr}, false,
                 hit);
}

// Leaves out self and triggers, and ignores surfaces the motion is leaving. A contact at distance
// 0 is still reported when the motion goes into the surface, which is what stops a mover already
// resting against a wall.
bool PhysicsWorld::CapsuleCast(const Collider& self, Vec3 center, float radius, float height, Vec3 direction,
                               float maxDistance, RaycastHit& hit) const {
    const btCapsuleShape capsule(radius, std::max(0.0f, height - 2.0f * radius));
    return Sweep(backend_->world, capsule, center, direction, maxDistance,
                 {LayerMask::All(), TriggerInteraction::Ignore, &self}, true, hit);
}

std::vector<Penetration> PhysicsWorld::Penetrations(const Collider& self) const {
    TouchCallback cb({LayerMask::All(), TriggerInteraction::Ignore, &self});
    cb.tested = &backend_->Of(self).object;
    backend_->world.contactTest(&backend_->Of(self).object, cb);
    // The callback also keeps contacts of exactly zero distance; they touch but need no push.
    std::erase_if(cb.penetrations, [](const Penetration& p) { return p.depth <= 0.0f; });
    // A member of a local object is not moved implicitly on return, so without std::move the
    // vector would be copied.
    return std::move(cb.penetrations);
}

// Tests one collider and skips the broadphase and the filter, so layer and trigger state play no
// part. Membership is checked first because Of needs a valid slot.
bool PhysicsWorld::RayCastCollider(const Collider& target, Vec3 origin, Vec3 direction, float maxDistance,
                                   RaycastHit& hit) const {
    Segment s;
    if (target.world_ != this || !MakeSegment(origin, direction, maxDistance, s)) return false;
    Entry& e = backend_->Of(target);
    btCollisionWorld::ClosestRayResultCallback cb(s.from, s.to);
    btCollisionWorld::rayTestSingle(At(s.from), At(s.to), &e.object, e.shape.get(),
                                    e.object.getWorldTransform(), cb);
    if (!cb.hasHit()) return false;
    Fill(hit, cb.m_hitPointWorld, cb.m_hitNormalWorld, cb.m_closestHitFraction * s.reach, &e.object);
    return true;
}

// Each pair is a trigger followed by a solid collider touching it; two triggers never pair up, as
// the filter ignores triggers. Pairs come in the triggers' joining order and then the others', so
// the same state gives the same list.
void PhysicsWorld::TriggerOverlaps(std::vector<std::pair<Collider*, Collider*>>& out) const {
    out.clear();
    for (Entry* trigger : backend_->triggers) {
        TouchCallback cb({LayerMask::All(), TriggerInteraction::Ignore, trigger->collider});
        cb.tested = &trigger->object;
        backend_->world.contactTest(&trigger->object, cb);
        SortByJoining(cb.found);
        for (Entry* other : cb.found) {
            // Two colliders that are both not kinematic are left out, as are two on the same
            // owner, so an object does not set off its own trigger.
            const bool bothStatic = !trigger->collider->kinematic && !other->collider->kinematic;
            if (bothStatic || &other->collider->Owner() == &trigger->collider->Owner()) continue;
            out.emplace_back(trigger->collider, other->collider);
        }
    }
}

}  // namespace nc
