// The lightmap record component, and the committed bakes of the levels against the levels as they load.
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/render/Lightmaps.h"
#include "engine/render/RenderSettings.h"
#include "game/rendering/LightMapData.h"
#include "tests/game/GameFixtures.h"

#include <gtest/gtest.h>

#include <set>

namespace nc::test {
namespace {

// Tests how a LightMapData component takes its numbers from a renderer, and whether the stored
// bakes still fit the levels. The component test builds a two-object scene from text, calls
// GetInfo by hand and compares the fields. The level test goes through the real catalogue: it
// parses and instantiates a scene, reads the record named by its RenderSettings, then compares
// hash, renderer paths and atlas files. EndLoad comes before the checks in both.
TEST(LightMapData, GetInfoCopiesTheRendererOrClearsOnlyTheLink) {
    Engine engine(NC_SOURCE_DIR "/content");
    std::string error;
    std::unique_ptr<Scene> scene = SceneFromText(engine, R"({"name": "t", "objects": [
        {"name": "Baked", "components": [
            {"type": "MeshRenderer", "mesh": "box", "lightmapIndex": 2, "lightmapScaleOffset": [0.25, 0.5, 0.125, 0.75]},
            {"type": "LightMapData"}]},
        {"name": "Bare", "components": [
            {"type": "LightMapData", "m_RendererInfo": {"renderer": "#Baked", "lightmapIndex": 5,
                                                        "lightmapOffsetScale": [1, 2, 3, 4]}}]}]})",
                                                 error);
    ASSERT_TRUE(scene) << error;
    scene->EndLoad();
    auto* baked = scene->Find("Baked")->GetComponent<LightMapData>();
    auto* bare = scene->Find("Bare")->GetComponent<LightMapData>();
    EXPECT_EQ(bare->m_RendererInfo.renderer,
              scene->Find("Baked")->GetComponent<MeshRenderer>());  // as stored

    // This object has a MeshRenderer beside the component, so GetInfo fills a record that the text
    // left unset with the renderer's index and scale-offset.
    baked->GetInfo();
    EXPECT_EQ(baked->m_RendererInfo.renderer, scene->Find("Baked")->GetComponent<MeshRenderer>());
    EXPECT_EQ(baked->m_RendererInfo.lightmapIndex, 2);
    EXPECT_TRUE(baked->m_RendererInfo.lightmapOffsetScale == (Vec4{0.25f, 0.5f, 0.125f, 0.75f}));

    // No MeshRenderer sits on this object, so the stored link to the other object's renderer
    // becomes null, while 5 and 1 to 4 stay as loaded.
    bare->GetInfo();
    EXPECT_EQ(bare->m_RendererInfo.renderer, nullptr);
    EXPECT_EQ(bare->m_RendererInfo.lightmapIndex, 5);
    EXPECT_TRUE(bare->m_RendererInfo.lightmapOffsetScale == (Vec4{1.0f, 2.0f, 3.0f, 4.0f}));

    // A fractional index must fail the load instead of being rounded, and the message must lead to
    // the field by its path.
    EXPECT_FALSE(SceneFromText(engine, R"({"name": "t", "objects": [{"name": "A", "components": [
        {"type": "LightMapData", "m_RendererInfo": {"lightmapIndex": 1.5}}]}]})",
                               error));
    EXPECT_NE(error.find("m_RendererInfo: lightmapIndex: "), std::string::npos) << error;
}

// Every level with baked lighting, loaded as the game loads it, must match the inputs its committed
// bake was made from; otherwise the game falls back to run-time lights there without a word to
// whoever changed the level.
TEST(LevelLightmaps, EveryBakeMatchesItsLevel) {
    const std::filesystem::path content = NC_SOURCE_DIR "/content";
    Engine engine(content);
    std::string error;
    ASSERT_TRUE(engine.LoadCatalogue(error)) << error;
    int levels = 0;
    for (const SceneEntry& entry : engine.Catalogue()) {
        SceneData data;
        ASSERT_TRUE(ParseSceneFile(content, entry.file, data, error)) << error;
        std::unique_ptr<Scene> scene = InstantiateScene(engine.Context(), data, error);
        ASSERT_TRUE(scene) << error;
        scene->EndLoad();
        std::string recordPath;
        // An empty path means the level has no baked lighting, so it is skipped and not counted.
        for (RenderSettings* s : scene->ComponentsOf<RenderSettings>()) recordPath = s->lightmaps;
        if (recordPath.empty()) continue;
        ++levels;
        LightmapRecord record;
        ASSERT_TRUE(record.Read(content / recordPath, recordPath, error)) << error;
        EXPECT_EQ(record.inputHash, LightmapInputHash(*scene))
            << "the level '" << entry.name << "' (" << entry.file
            << ") has changed since its lightmaps were baked; "
            << "bake them again with tools/bake-lightmaps and commit content/lightmaps/";
        // This goes one way: a static renderer without a recorded path fails, a recorded path
        // without a renderer does not.
        std::set<std::string> recorded;
        for (const LightmapRecord::Entry& e : record.renderers) recorded.insert(e.path);
        for (MeshRenderer* r : LightmapStaticRenderers(*scene))
            EXPECT_TRUE(recorded.count(r->Owner().Path()))
                << entry.name << ": no bake for " << r->Owner().Path();
        for (const std::string& atlas : record.atlases)
            EXPECT_TRUE(std::filesystem::exists(content / atlas)) << atlas;
    }
    // Without this count the test would pass if no level named a record.
    EXPECT_EQ(levels, 2);  // the bedroom and the maze
    std::uintmax_t bytes = 0;
    for (const auto& file : std::filesystem::directory_iterator(content / "lightmaps"))
        bytes += file.file_size();
    // The limit is 3 * 1048576 = 3145728 bytes, summed over the folder's direct entries.
    EXPECT_LT(bytes, 3u << 20) << "the lightmaps must stay under 3 MB in all";
}

}  // namespace
}  // namespace nc::test
