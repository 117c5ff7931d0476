// The maze grid: checks on bad grids, and the level built and placed from a small one.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "game/levels/backroom/MazeBuilder.h"

#include "tests/VecExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace nc::test {
namespace {

// One bad grid with the exact message it must give. The name becomes the last part of the test's
// name, so it may hold only letters, digits and underscores.
struct BadGrid {
    std::string name;
    std::vector<std::string> rows;
    std::string error;
};

class MazeLayoutErrors : public ::testing::TestWithParam<BadGrid> {};

TEST_P(MazeLayoutErrors, NameTheCellAndWhatIsWrong) {
    MazeLayout layout;
    std::string error;
    EXPECT_FALSE(layout.Read(GetParam().rows, error));
    EXPECT_EQ(error, GetParam().error);
    // A failed read leaves the layout empty, with none of the rows that were good before the
    // error.
    EXPECT_EQ(layout.Rows(), 0);
}

// Messages count rows and columns from 1, while the strings count from 0: the '?' at index 2 of
// the second string is reported as row 2, column 3. The keypad grid has a sound border, but the
// four cells beside its 'K' are floor, so there is no wall to hang it on.
INSTANTIATE_TEST_SUITE_P(
    Table, MazeLayoutErrors,
    ::testing::Values(
        BadGrid{"TooSmall", {"###", "#.#"}, "the maze needs at least 3 rows of at least 3 cells"},
        BadGrid{
            "RaggedRow", {"####", "#..#", "###"}, "row 3, column 1: the row has 3 cells, the first has 4"},
        BadGrid{"UnknownCell",
                {"####", "#.?#", "####"},
                "row 2, column 3: '?' is not a maze cell (# . S K X 1-4 a-d W)"},
        BadGrid{
            "OpenBorder", {"####", "#...", "####"}, "row 2, column 4: the border of the maze must be wall"},
        BadGrid{"KeypadAwayFromWalls",
                {"#####", "#...#", "#.K.#", "#...#", "#####"},
                "row 3, column 3: 'K' hangs on a wall, but no wall is beside it"}),
    [](const ::testing::TestParamInfo<BadGrid>& info) { return info.param.name; });

// Build() makes a scene around one MazeBuilder and hands it to the engine; the tests then look at
// the objects that the builder created or moved.
class MazeBuilderTest : public ::testing::Test {
protected:
    // North is the first row; the start looks down the open corridor to its south.
    MazeBuilder* Build(std::vector<std::string> rows, int waypointCount = 2) {
        auto scene = std::make_unique<Scene>(engine.Context(), "maze", 3);
        scene->BeginLoad();  // as a loaded scene: the builder is set up before it creates
        player = scene->CreateObject("Player");
        keypad = scene->CreateObject("Keypad");
        // The height is the keypad's own: placing it on a wall changes x and z, and the placement
        // test expects 1.3 to remain.
        keypad->GetTransform().SetLocalPosition({0.0f, 1.3f, 0.0f});
        SceneObject* maze = scene->CreateObject("Maze");
        // The maze stands away from the origin so that the placement test can tell positions in
        // the maze's space from positions in the world.
        maze->GetTransform().SetLocalPosition({10.0f, 0.0f, 20.0f});
        builder = maze->AddComponent<MazeBuilder>();
        builder->layout = std::move(rows);
        // With cells of 2, the centre of column c, row r lies at x = 2c + 1, z = 2r + 1 from the
        // maze's origin. The expected positions follow from this.
        builder->cellSize = 2.0f;
        builder->panelSpacing = 100;  // no lights needed here
        builder->start = player;
        builder->keypad = keypad;
        for (int i = 0; i < waypointCount; ++i)
            builder->waypoints.push_back(scene->CreateObject("Waypoint" + std::to_string(i)));
        // The builder does its work as the load ends, so its fields must be filled in before this
        // call.
        scene->EndLoad();
        // The plain pointer has to be taken before the move below, which gives the scene to the
        // engine and leaves the local pointer empty.
        scene_ = scene.get();
        engine.SetScene(std::move(scene));
        return builder;
    }
    // Matches the start of the name only: rfind with position 0 looks nowhere else, so a name with
    // the prefix further in is not counted.
    int Count(const std::string& prefix) const {
        int n = 0;
        scene_->ForEachObject([&](SceneObject& o) { n += o.Name().rfind(prefix, 0) == 0; });
        return n;
    }

    Engine engine{NC_TEST_TMP};
    Scene* scene_ = nullptr;
    MazeBuilder* builder = nullptr;
    SceneObject* player = nullptr;
    SceneObject* keypad = nullptr;
};

const std::vector<std::string> kSmall = {
    "#####",  //
    "#S#K#",  //
    "#.#W#",  //
    "#..W#",  //
    "#####",
};

// kSmall has 25 cells, 7 of them floor and 18 wall. Of the walls, the four corners and the one in
// the middle of the top row have no floor beside them, which leaves 13.
TEST_F(MazeBuilderTest, BuildsFloorCeilingAndOnlyTheWallsThatCanBeSeen) {
    Build(kSmall);
    EXPECT_EQ(Count("Floor_"), 7);
    EXPECT_EQ(Count("Ceiling_"), 7);
    EXPECT_EQ(Count("Wall_"), 13) << "the corners and the wall above the middle touch no floor";
}

TEST_F(MazeBuilderTest, FloorsAndWallsCollideCeilingsAndPanelsDoNotAndTheFloorIsCarpet) {
    Build(kSmall);
    scene_->ForEachObject([](SceneObject& o) {
        const bool floor = o.Name().starts_with("Floor_");
        const bool solid = floor || o.Name().starts_with("Wall_");
        // The check covers the whole scene, so the player, the keypad and the waypoints must have
        // no box collider either.
        EXPECT_EQ(o.GetComponent<BoxCollider>() != nullptr, solid) << o.Name();
        if (floor) {
            EXPECT_EQ(o.Tag(), "carpet") << "the footsteps' surface";
        }
    });
}

TEST_F(MazeBuilderTest, PlacesTheStartTheWallObjectsAndTheWaypoints) {
    Build(kSmall);
    const Transform& p = player->GetTransform();
    // The 'S' is in column 1, row 1, so its centre is 3 from the maze's origin along both x and z.
    ExpectNear(p.Position(), {10.0f + 3.0f, 0.0f, 20.0f + 3.0f});
    ExpectNear(p.Forward(), {0.0f, 0.0f, 1.0f});  // looks south, down its corridor
    // The keypad's cell (column 3, row 1) has a wall to its north: it hangs there, facing south.
    const Transform& k = keypad->GetTransform();
    // The cell's centre is at x = 7, z = 3; its north wall face is one half cell back, at z = 2.
    ExpectNear(k.Position(), {10.0f + 7.0f, 1.3f, 20.0f + 2.0f});
    ExpectNear(k.Forward(), {0.0f, 0.0f, 1.0f});
    // Waypoints take the 'W' cells from the top row down: row 2 gives z = 5 and row 3 gives z = 7,
    // plus the maze's 20.
    ExpectNear(builder->waypoints[0]->GetTransform().Position(), {17.0f, 0.0f, 25.0f});
    ExpectNear(builder->waypoints[1]->GetTransform().Position(), {17.0f, 0.0f, 27.0f});
}

// kSmall has 16 wall faces beside its 7 floor cells; the keypad's face keeps clear of dressing.
TEST_F(MazeBuilderTest, DressesEveryFreeWallFaceWithSkirtingAndAShareOfFacesAndCells) {
    struct Case {
        float share;  // of faces with a fixture, of faces with a stain, of cells with a stain
        int fixtures, wallStains, floorStains;
    };
    // Shares of 0 and 1 leave nothing to chance, so exact counts can be expected: 16 faces less
    // the keypad's is 15, and there are 7 floor cells.
    for (const Case& c : {Case{0.0f, 0, 0, 0}, Case{1.0f, 15, 15, 7}}) {
        // All pieces have the name "Dressing", so each kind gets its own mesh and is told apart by
        // the mesh pointer.
        const auto skirting = Mesh::Primitive("box"), fixture = Mesh::Primitive("sphere"),
                   wallStain = Mesh::Primitive("quad"), floorStain = Mesh::Primitive("cylinder");
        auto scene = std::make_unique<Scene>(engine.Context(), "maze", 3);
        scene->BeginLoad();
        SceneObject* pad = scene->CreateObject("Keypad");
        auto* maze = scene->CreateObject("Maze")->AddComponent<MazeBuilder>();
        maze->layout = kSmall;
        maze->cellSize = 2.0f;
        maze->panelSpacing = 100;
        maze->keypad = pad;
        // The layout has two 'W' cells, and a different number of waypoints would stop the build.
        maze->waypoints = {scene->CreateObject("W1"), scene->CreateObject("W2")};
        maze->skirting = skirting;
        maze->wallFixtures = {fixture};
        maze->wallStains = {wallStain};
        maze->floorStains = {floorStain};
        maze->fixtureShare = maze->wallStainShare = maze->floorStainShare = c.share;
        scene->EndLoad();
        std::map<const Mesh*, int> pieces;
        bool onThePadsFace = false;
        scene->ForEachObject([&](SceneObject& o) {
            if (o.Name() != "Dressing") return;
            ++pieces[o.GetComponent<MeshRenderer>()->mesh.get()];
            const Vec3 d = o.GetTransform().Position() - pad->GetTransform().Position();
            // The pad's wall runs along x and is 2 wide. Staying under 0.9 from the pad leaves out
            // the side walls, which stand 1 away, and the 0.1 in z keeps to the wall's surface, so
            // the stain in the middle of the cell does not count.
            onThePadsFace = onThePadsFace || (std::abs(d.x) < 0.9f && std::abs(d.z) < 0.1f);
        });
        // Skirting does not depend on the shares: the number is the same in both passes.
        EXPECT_EQ(pieces[skirting.get()], 15) << c.share;
        EXPECT_EQ(pieces[fixture.get()], c.fixtures) << c.share;
        EXPECT_EQ(pieces[wallStain.get()], c.wallStains) << c.share;
        EXPECT_EQ(pieces[floorStain.get()], c.floorStains) << c.share;
        EXPECT_FALSE(onThePadsFace) << c.share;
    }
}

TEST_F(MazeBuilderTest, MarksThatDoNotMatchTheObjectsBuildNothing) {
    Log::SetStderrEnabled(false);
    std::string logged;
    const int sink = Log::AddSink([&](Log::Level, std::string_view m) { logged = m; });
    Build(kSmall, 3);
    // The sink refers to the local string, so it must be removed before the test returns.
    Log::RemoveSink(sink);
    Log::SetStderrEnabled(true);
    EXPECT_EQ(logged, "MazeBuilder on Maze: layout has 2 waypoint cells 'W' for 3 waypoints");
    // The marks are checked before anything is created, so a mismatch leaves no half-built maze
    // behind.
    EXPECT_EQ(Count("Floor_"), 0);
}

}  // namespace
}  // namespace nc::test
