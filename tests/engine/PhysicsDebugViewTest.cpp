// The overlay draws every triangle edge of every collider, and the outline of every polygon of the
// navigation mesh.
#include "PhysicsFixture.h"

#include "engine/debug/PhysicsDebugView.h"
#include "engine/nav/NavMesh.h"
#include "engine/render/DebugLines.h"

namespace nc::test {
namespace {

using PhysicsDebugViewTest = PhysicsFixture;

TEST_F(PhysicsDebugViewTest, CollectsCollidersAndTheMesh) {
    DebugLines lines;
    PhysicsDebugView::Collect(&World(), nullptr, lines);
    EXPECT_EQ(lines.Count(), 0u);

    Floor();
    Box("Zone", {.position = {0, 1, 0}, .trigger = true});
    PhysicsDebugView::Collect(&World(), nullptr, lines);
    EXPECT_EQ(lines.Count(), 2u * 12u * 3u) << "three edges of each of a box's twelve triangles";

    std::string error;
    TriangleSoup floor{{{0, 0, 0}, {0, 0, 5}, {5, 0, 5}, {5, 0, 0}}, {0, 1, 2, 0, 2, 3}};
    const std::unique_ptr<NavMesh> mesh = NavMesh::Build(floor, {}, error);
    ASSERT_TRUE(mesh) << error;
    DebugLines meshLines;
    PhysicsDebugView::Collect(nullptr, mesh.get(), meshLines);
    EXPECT_GE(meshLines.Count(), 4u);
}

}  // namespace
}  // namespace nc::test
