// What the engine's collision layer costs over Bullet itself: the same rays in the same maze, cast
// through PhysicsWorld and straight on a Bullet world built from the same boxes, in one run. Both
// do the same work: the broadphase walk, and for each box met a slab test in the box's own frame
// (ours in PhysicsWorld, the baseline Bullet's btRayAabb), keeping the nearest. Bullet's stock
// closest-ray query would run its general convex cast on each box instead, which is slower and
// less exact (by up to its collision margin), so it is not the baseline.
#include "MazeBench.h"

#include "engine/physics/Collider.h"

#include <benchmark/benchmark.h>
#include <LinearMath/btAabbUtil2.h>
#include <btBulletCollisionCommon.h>

#include <chrono>
#include <cmath>
#include <memory>

namespace nc::bench {
namespace {

using Clock = std::chrono::steady_clock;

struct RawWorld {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;

    explicit RawWorld(const PhysicsWorld& from) {
        for (const Collider* c : from.Colliders()) {
            // The solid boxes: a view ray passes through trigger volumes (the code areas).
            const auto* box = dynamic_cast<const BoxCollider*>(c);
            if (!box || box->isTrigger) continue;
            const Transform& t = box->GetTransform();
            const Vec3 half = Scale(box->size, t.LossyScale()) * 0.5f;
            const Vec3 p = t.TransformPoint(box->center);
            const Quat q = t.Rotation();
            shapes.push_back(std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z)));
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(shapes.back().get());
            o->setWorldTransform(btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z)));
            world.addCollisionObject(o.get());
            objects.push_back(std::move(o));
        }
        broadphase.optimize();  // as a world loaded whole should be
    }

    // The fraction of the way from `from` to `to` of the nearest box the ray meets, or 1.
    btScalar NearestHit(const btVector3& from, const btVector3& to) {
        struct Nearest : btBroadphaseRayCallback {
            btVector3 from, to;
            btScalar fraction = 1.0f;
            Nearest(const btVector3& f, const btVector3& t) : from(f), to(t) {
                const btVector3 direction = (to - from).normalized();
                for (int i = 0; i < 3; ++i) {
                    m_rayDirectionInverse[i] = direction[i] == 0.0f ? BT_LARGE_FLOAT : 1.0f / direction[i];
                    m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
                }
                m_lambda_max = direction.dot(to - from);
            }
            bool process(const btBroadphaseProxy* proxy) override {
                const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
                const auto* box = static_cast<const btBoxShape*>(object->getCollisionShape());
                const btTransform& pose = object->getWorldTransform();
                const btVector3 half = box->getHalfExtentsWithMargin();
                btVector3 normal;
                btRayAabb(pose.invXform(from), pose.invXform(to), -half, half, fraction, normal);
                return true;
            }
        } nearest(from, to);
        broadphase.rayTest(from, to, nearest);
        return nearest.fraction;
    }
};

void BM_Physics_RayCastOverhead(benchmark::State& state) {
    GameMaze maze;
    const PhysicsWorld& world = maze.physics.World();
    RawWorld raw(world);
    std::vector<Vec3> origins, directions;
    int n = 0;
    for (const Vec3& p : maze.FloorPoints(1000, 11)) {
        const float a = static_cast<float>(n++) * 2.39996f;
        const Vec3 origin = p + Vec3{0, 1.6f, 0},
                   direction = Vec3{std::sin(a), -0.1f, std::cos(a)}.Normalized();
        // Rays that would meet a capsule or a sphere (the player, the creature) are left out: the
        // baseline world holds the boxes alone.
        RaycastHit hit;
        if (world.RayCast(origin, direction, 5.0f, hit) && !dynamic_cast<const BoxCollider*>(hit.collider))
            continue;
        origins.push_back(origin);
        directions.push_back(direction);
    }
    const auto directHit = [&](std::size_t i) {
        const Vec3 e = origins[i] + directions[i] * 5.0f;
        return raw.NearestHit({origins[i].x, origins[i].y, origins[i].z}, {e.x, e.y, e.z}) * 5.0f;
    };
    for (std::size_t i = 0; i < origins.size(); ++i) {
        RaycastHit hit;
        const float distance = world.RayCast(origins[i], directions[i], 5.0f, hit) ? hit.distance : 5.0f;
        if (std::fabs(distance - directHit(i)) > 1e-4f) {
            state.SkipWithError("the two worlds disagree");
            return;
        }
    }
    double ours = 0.0, direct = 0.0, distanceOurs = 0.0, distanceDirect = 0.0;
    const auto timeOurs = [&] {
        const auto t0 = Clock::now();
        for (std::size_t i = 0; i < origins.size(); ++i) {
            RaycastHit hit;
            distanceOurs += world.RayCast(origins[i], directions[i], 5.0f, hit) ? hit.distance : 5.0f;
        }
        ours += std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    };
    const auto timeDirect = [&] {
        const auto t0 = Clock::now();
        for (std::size_t i = 0; i < origins.size(); ++i) distanceDirect += directHit(i);
        direct += std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    };
    TakeTurns(state, timeOurs, timeDirect);
    benchmark::DoNotOptimize(distanceOurs + distanceDirect);
    const double iterations = static_cast<double>(state.iterations());
    state.counters["ours_us"] = ours / iterations;
    state.counters["bullet_us"] = direct / iterations;
    state.counters["overhead_pct"] = 100.0 * (ours / direct - 1.0);
}
BENCHMARK(BM_Physics_RayCastOverhead)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace nc::bench
