// Colliders and navigation settings in scene files: layer masks read either way, and bad values
// say what is wrong; a mesh collider without triangles is logged and stays out of the world.
#include "CoreFixtures.h"
#include "PhysicsFixture.h"

#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/nav/NavMeshSurface.h"

namespace nc::test {
namespace {

// Feeds small JSON scenes through the loader to check how layer masks are read and refused, and
// adds a mesh collider without a mesh to a live world. SurfaceScene pastes its argument in as raw
// JSON, so a case can be a list, a number or a string that brings its own quotes. A mask that
// parses is followed through InstantiateScene to the component's bits.
std::string SurfaceScene(const std::string& layers) {
    return R"({"name": "t", "objects": [{"name": "Nav", "components": [{"type": "NavMeshSurface", "layers": )" +
           layers + "}]}]}";
}

TEST(PhysicsData, LayerMasksAndTheirErrors) {
    ContentDir content("physics-data");
    Engine engine(content.Root());
    const struct {
        const char* layers;
        // A list sets one bit per layer: 0 and 8 give 1 + 256 = 0x101. A plain number is the mask
        // itself, so 5 means layers 0 and 2.
        std::uint32_t bits;  // 0: an error containing `error`
        const char* error;
    } cases[] = {
        {"[0, 8]", 0x101u, ""},
        {"5", 5u, ""},
        {"[]", 0u, ""},
        {"[32]", 0, "a layer is a whole number from 0 to 31"},
        {"[-1]", 0, "a layer is a whole number from 0 to 31"},
        {"4294967296", 0, "a layer mask has 32 bits"},
        {"-1", 0, "expected a list of layer numbers or a bit mask"},
        {"\"walls\"", 0, "expected a list of layer numbers or a bit mask"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layers);
        SceneData data;
        std::string error;
        const bool parsed =
            ParseSceneText(content.Root(), "scenes/t.json", SurfaceScene(c.layers), data, error);
        // The error text picks the branch, since an empty list has bits 0 and still loads.
        if (*c.error) {
            EXPECT_FALSE(parsed);
            // The scene is one line with 94 characters before the value, so the error points at
            // column 95, where the value begins.
            EXPECT_EQ(error, std::string(
                                 "scenes/t.json:1:95: object Nav: component NavMeshSurface: field layers: ") +
                                 c.error);
            continue;
        }
        ASSERT_TRUE(parsed) << error;
        auto scene = InstantiateScene(engine.Context(), data, error);
        ASSERT_TRUE(scene) << error;
        EXPECT_EQ(scene->Find("Nav")->GetComponent<NavMeshSurface>()->layers.bits, c.bits);
    }
}

using PhysicsDataWorld = PhysicsFixture;

TEST_F(PhysicsDataWorld, MeshColliderWithoutTrianglesIsLogged) {
    std::string log;
    const int sink = Log::AddSink([&](Log::Level, std::string_view m) { log += std::string(m); });
    SceneObject* o = Object("Statue", {});
    // The object is already active in the scene, so the collider is added with no mesh set.
    auto* mesh = o->AddComponent<MeshCollider>();
    Log::RemoveSink(sink);
    EXPECT_EQ(log, "object Statue: MeshCollider: no mesh with triangles");
    EXPECT_FALSE(World().Contains(*mesh));
}

}  // namespace
}  // namespace nc::test
