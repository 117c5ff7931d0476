// Navigation: the mesh of a small maze, agents walking it, and the mesh cache on disk.
#include "../VecExpect.h"

#include "engine/core/Context.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMeshCache.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/NavModule.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/setup/EngineBuilder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace nc::test {
namespace {

// Run passes this step to each frame, so 60 frames make one simulated second and bounds such as 20
// * 60 read as seconds.
constexpr float kDt = 1.0f / 60.0f;

// The process id in the name keeps test processes that run side by side out of each other's
// caches.
std::filesystem::path CacheFolder(const std::string& name) {
    return std::filesystem::path(NC_TEST_TMP) / ("navcache-" + name + "-" + std::to_string(::getpid()));
}

// Walls across the room at `z`, from x = `from` to `to`.
struct Wall {
    float z, from, to;
};

// By default a wall across at z = 4.5 from x = 0 to 12: from the near side to the far side an agent
// must go round its end.
const std::vector<Wall> kOneWall = {{4.5f, 0.0f, 12.0f}};

// A 15 m square room with walls across it.
class NavWorld {
public:
    // The walls decide the geometry and `cache` the folder, so two worlds given the same pair
    // share a cached mesh.
    explicit NavWorld(const std::filesystem::path& cache, const std::vector<Wall>& walls = kOneWall)
        : engine(NC_SOURCE_DIR "/content"), modules(EngineBuilder().Physics().Nav(cache).Build(engine)) {
        auto scene = std::make_unique<Scene>(engine.Context(), "maze", 0);
        // One metre thick and centred at y = -0.5, so the floor's top lies at y = 0; it covers 0
        // to 15 in x and z.
        Box(*scene, {7.5f, -0.5f, 7.5f}, {15, 1, 15});
        // Each wall stands on the floor, 2.5 m high and 0.2 m thick. The default one, from 0 to
        // 12, gets its centre at x = 6 and a width of 12, which leaves 3 m open at its end.
        for (const Wall& w : walls)
            Box(*scene, {(w.from + w.to) * 0.5f, 1.25f, w.z}, {w.to - w.from, 2.5f, 0.2f});
        // The four sides of the room stand just outside the floor: centred at -0.1 and 0.2 m
        // thick, a side has its inner face at 0.
        for (const auto& [p, s] : {std::pair{Vec3{7.5f, 1.25f, -0.1f}, Vec3{15, 2.5f, 0.2f}},
                                   {Vec3{7.5f, 1.25f, 15.1f}, Vec3{15, 2.5f, 0.2f}},
                                   {Vec3{-0.1f, 1.25f, 7.5f}, Vec3{0.2f, 2.5f, 15}},
                                   {Vec3{15.1f, 1.25f, 7.5f}, Vec3{0.2f, 2.5f, 15}}})
            Box(*scene, p, s);
        scene->CreateObject("Navigation")->AddComponent<NavMeshSurface>();
        SceneObject* creature = scene->CreateObject("Creature");
        creature->GetTransform().SetPosition({1.5f, 0, 1.5f});
        agent = creature->AddComponent<NavAgent>();
        agent->stoppingDistance = 0.5f;
        // The scene is handed over complete, because tests read the mesh and the agent's place on
        // it before they run a frame.
        engine.SetScene(std::move(scene));
    }
    // The body runs before any member is destroyed, so the modules still exist while the engine
    // shuts down.
    ~NavWorld() { engine.Shutdown(); }

    void Run(int frames) {
        for (int i = 0; i < frames; ++i) engine.Frame(kDt);
    }

    // Members are initialised in this order: the modules are built on the engine, and the two
    // references below are taken from the modules. Moving one up would read a member that does not
    // exist yet.
    Engine engine;
    std::unique_ptr<EngineModules> modules;
    PhysicsModule& physics = modules->Physics();
    NavModule& nav = modules->Nav();
    NavAgent* agent = nullptr;

private:
    static void Box(Scene& scene, Vec3 position, Vec3 size) {
        SceneObject* o = scene.CreateObject("Box");
        o->GetTransform().SetPosition(position);
        o->AddComponent<BoxCollider>()->size = size;
    }
};

class Navigation : public ::testing::Test {
protected:
    // Runs after a failed assertion too, so a broken test leaves no cache for a later run.
    void TearDown() override { std::filesystem::remove_all(folder); }
    // One folder for each test, named after it; the worlds a test makes one after another share
    // it, which is how a later one finds an earlier one's mesh.
    std::filesystem::path folder =
        CacheFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
};

TEST_F(Navigation, AgentGoesRoundTheWallAndStopsWithinTheStoppingDistance) {
    NavWorld world(folder);
    ASSERT_NE(world.nav.Mesh(), nullptr);
    ASSERT_TRUE(world.agent->OnMesh());
    const Vec3 goal{1.5f, 0, 7.5f};
    ASSERT_TRUE(world.agent->SetDestination(goal));
    // Start and goal are 6 m apart in a straight line, so no path can be shorter; the 0.1 m is
    // slack.
    EXPECT_GT(world.agent->RemainingDistance(), 5.9f);
    Transform& t = world.agent->GetTransform();
    float farthestX = 0.0f;
    for (int i = 0; i < 20 * 60; ++i) {
        const Vec3 before = t.Position();
        world.Run(1);
        const Vec3 after = t.Position();
        farthestX = std::max(farthestX, after.x);
        // The product is negative when the frame began and ended on opposite sides of the wall's
        // line, and zero when it touched it: from z = 4.4 to 4.6 gives -0.1 * 0.1 = -0.01.
        if ((before.z - 4.5f) * (after.z - 4.5f) <= 0.0f) {
            EXPECT_GT(after.x, 12.0f) << "crossed where the wall is";
        }
    }
    // An agent that never moved would pass the crossing check above; this one proves that it made
    // the trip.
    EXPECT_GT(farthestX, 12.0f) << "went round the end of the wall";
    EXPECT_LE(Distance(t.Position(), world.agent->Destination()), world.agent->stoppingDistance + 0.05f);
    EXPECT_LT(world.agent->Velocity().Length(), 0.05f);
}

// A patrol asks for its waypoint every frame. A long way round through a cluttered room (a wall
// with a gap at its far end, and rows of pillars that cut the mesh into many pieces) takes more
// than the first frame's search: asking again for the same place must not start it over.
TEST_F(Navigation, AskingForTheSameDestinationEveryFrameStillGoesTheLongWayRound) {
    // The gap runs from x = 13.5 to the room's side at 15, while start and goal both lie at x =
    // 1.5.
    std::vector<Wall> clutter = {{7.5f, 0.0f, 13.5f}};
    // Rows fall at z = 1.0, 2.6, 4.2 and so on; the one at 7.4 is left out, being only 0.1 m from
    // the long wall. Pillars are 0.3 m wide with 1.3 m between them.
    for (float z = 1.0f; z < 15.0f; z += 1.6f)
        for (float x = 0.8f; x < 14.5f; x += 1.6f)
            if (std::abs(z - 7.5f) > 0.6f) clutter.push_back({z, x, x + 0.3f});
    NavWorld world(folder, clutter);
    const Vec3 goal{1.5f, 0, 13.5f};
    // Ends on arrival or after a simulated minute; the check after the loop tells which it was.
    for (int i = 0; i < 60 * 60 && Distance(world.agent->GetTransform().Position(), goal) > 1.0f; ++i) {
        ASSERT_TRUE(world.agent->SetDestination(goal));
        world.Run(1);
    }
    EXPECT_LE(Distance(world.agent->GetTransform().Position(), goal), 1.0f);
}

TEST_F(Navigation, SpeedZeroHoldsTheAgent) {
    NavWorld world(folder);
    ASSERT_TRUE(world.agent->SetDestination({13.5f, 0, 1.5f}));
    world.Run(60);
    const Vec3 moving = world.agent->GetTransform().Position();
    EXPECT_GT(moving.x, 3.0f);
    world.agent->speed = 0.0f;
    // One frame lets the new speed take hold before the resting place is noted.
    world.Run(1);
    const Vec3 held = world.agent->GetTransform().Position();
    world.Run(120);
    EXPECT_EQ(world.agent->GetTransform().Position(), held);
    EXPECT_EQ(world.agent->Velocity(), Vec3{});
    // No destination is set again: the agent must take up the old one by itself.
    world.agent->speed = 3.5f;
    world.Run(30);
    EXPECT_GT(world.agent->GetTransform().Position().x, held.x);
}

TEST_F(Navigation, ADestinationOffTheMeshGoesToTheNearestPointOnIt) {
    NavWorld world(folder);
    // Order matters: the last case's destination is the one that must outlive the refused request
    // below.
    const struct {
        const char* name;
        Vec3 target;
        Vec3 nearest;  // within half a metre
    } cases[] = {
        {"inside the wall", {3, 1, 4.42f}, {3, 0, 4.0f}},
        {"beyond the room", {7.5f, 0, 17}, {7.5f, 0, 14.6f}},
        {"above the floor", {7.5f, 1.5f, 1.5f}, {7.5f, 0, 1.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(world.agent->SetDestination(c.target));
        ExpectNear(world.agent->Destination(), c.nearest, 0.5f);
    }
    EXPECT_FALSE(world.agent->SetDestination({7.5f, 50, 7.5f})) << "nothing of the mesh near";
    ExpectNear(world.agent->Destination(), {7.5f, 0, 1.5f}, 0.5f);  // the former destination stands
    world.Run(6 * 60);
    // The stopping distance of 0.5 m and 0.05 m of slack.
    EXPECT_LE(Distance(world.agent->GetTransform().Position(), world.agent->Destination()), 0.55f);
}

TEST_F(Navigation, TwoRunsGiveTheSamePositionsToTheBit) {
    auto run = [&] {
        NavWorld world(folder);
        world.agent->SetDestination({1.5f, 0, 7.5f});
        SceneObject* player = world.engine.ActiveScene()->CreateObject("Player");
        player->GetTransform().SetPosition({10, 0.5f, 3});
        auto* mover = player->AddComponent<CharacterMover>();
        std::vector<Vec3> track;
        for (int i = 0; i < 300; ++i) {
            world.Run(1);
            // The wall's near face is 1.4 m from the start in z, or 35 steps of 0.04, so the 300
            // frames include plenty of contact.
            mover->Move(Vec3{0.03f, -0.05f, 0.04f});  // into the wall, sliding along it
            track.push_back(world.agent->GetTransform().Position());
            track.push_back(player->GetTransform().Position());
        }
        return track;
    };
    const std::vector<Vec3> first = run();
    const std::vector<Vec3> second = run();  // from the cache this time
    // Exact equality, with no tolerance: a mesh read from the cache must steer the agent just as a
    // freshly built one does.
    EXPECT_EQ(first, second);
}

TEST_F(Navigation, MeshesAreCachedByTheirInputs) {
    std::string log;
    // The sink writes to `log` by reference, so it is removed at the end, before `log` goes out of
    // scope.
    const int sink = Log::AddSink([&](Log::Level, std::string_view m) { log += std::string(m) + "\n"; });
    std::string data;
    {
        NavWorld world(folder);
        EXPECT_FALSE(world.nav.MeshFromCache());
        // Copied out, since the mesh goes with its world at the end of the block.
        data = world.nav.Mesh()->Data();
    }
    // A default-constructed iterator is the end of a listing, so the distance is the number of
    // files.
    ASSERT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
    const std::filesystem::path file = std::filesystem::directory_iterator(folder)->path();
    {
        NavWorld world(folder);
        EXPECT_TRUE(world.nav.MeshFromCache());
        EXPECT_EQ(world.nav.Mesh()->Data(), data);
    }
    {  // a damaged byte in the middle: built again, and the file mended
        // Opening for both reading and writing keeps the contents; writing alone would empty the
        // file. The block closes the stream, so the next world sees the changed byte.
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(std::filesystem::file_size(file) / 2));
        f.put('\x5a');
    }
    {
        NavWorld world(folder);
        EXPECT_FALSE(world.nav.MeshFromCache());
        EXPECT_EQ(world.nav.Mesh()->Data(), data);
    }
    EXPECT_NE(log.find("damaged; building it again"), std::string::npos) << log;
    std::filesystem::resize_file(file, 100);  // cut short
    {
        NavWorld world(folder);
        EXPECT_FALSE(world.nav.MeshFromCache());
    }
    {  // other geometry: a new file, and the stale one is gone
        // Only the wall's end moves, from x = 12 to 10, which must be enough to miss the cache.
        NavWorld world(folder, {{4.5f, 0.0f, 10.0f}});
        EXPECT_FALSE(world.nav.MeshFromCache());
    }
    ASSERT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
    EXPECT_NE(std::filesystem::directory_iterator(folder)->path(), file);
    Log::RemoveSink(sink);
}

TEST_F(Navigation, BadInputSaysWhatIsWrong) {
    std::string error;
    EXPECT_EQ(NavMesh::Build({}, {}, error), nullptr);
    EXPECT_EQ(error, "no walkable geometry");
    NavMeshSettings settings;
    settings.cellSize = 0.0f;
    // The triangles are wound to face up: the first one's edges (0, 0, 5) and (5, 0, 5) have the
    // cross product (0, 25, 0).
    TriangleSoup floor{{{0, 0, 0}, {0, 0, 5}, {5, 0, 5}, {5, 0, 0}}, {0, 1, 2, 0, 2, 3}};
    EXPECT_EQ(NavMesh::Build(floor, settings, error), nullptr);
    EXPECT_NE(error.find("cell sizes"), std::string::npos);
    // The same floor builds with default settings, so the zero cell size alone was the cause
    // above.
    EXPECT_NE(NavMesh::Build(floor, {}, error), nullptr) << error;
    EXPECT_EQ(
        NavMesh::FromData("not a mesh at all, but long enough to hold a header of one..........", error),
        nullptr);
}

}  // namespace
}  // namespace nc::test
