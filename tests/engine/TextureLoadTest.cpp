// Pictures that cannot be drawn are named in the log and stand in as magenta; the load goes on.
#include "engine/core/AssetCache.h"
#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "CoreFixtures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace nc {
namespace {

// Makes a solid picture and returns it as encoded PNG bytes, by writing it with WritePng to a
// temporary file and reading that file back in binary. The process id in the name keeps test
// processes running side by side off each other's file.
std::string PngBytes(int width, int height) {
    Image image;
    image.width = width;
    image.height = height;
    // Four bytes a pixel, all 200. The cast comes first so that the product is worked out in
    // size_t: 16 by 16 gives 1024 bytes.
    image.pixels.assign(static_cast<std::size_t>(width) * height * 4, 200);
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("nc-png-" + std::to_string(::getpid()));
    std::string error;
    EXPECT_TRUE(WritePng(file.string(), image, error)) << error;
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::filesystem::remove(file);
    return bytes;
}

TEST(TextureLoadTest, APictureThatCannotBeDrawnIsLoggedAndStandsInAsOnePixel) {
    test::ContentDir content("textures");
    const std::string png = PngBytes(16, 16);
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;  // nothing: no file at all
        const char* reason;
    };
    const Case cases[] = {
        {"missing.png", nullptr, "no such file"},
        {"empty.png", [](const auto& f) { std::ofstream(f) << ""; }, "the file is empty"},
        {"garbage.png", [](const auto& f) { std::ofstream(f) << "not a picture at all"; },
         "not a picture we can read"},
        {"truncated.png",
         [&](const auto& f) { std::ofstream(f, std::ios::binary) << png.substr(0, png.size() / 2); }, ""},
        {"fifo.png", [](const auto& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }, "not a regular file"},
        {"folder.png", [](const auto& f) { std::filesystem::create_directory(f); }, "not a regular file"},
    };
    for (const Case& c : cases) {
        const std::filesystem::path file = content.Root() / "textures" / c.name;
        // The folder is made for every row, so missing.png fails for want of the file and not of
        // its folder.
        std::filesystem::create_directories(file.parent_path());
        // An empty std::function throws when called, so the row that makes no file has to be
        // skipped here.
        if (c.make) c.make(file);
        std::string log;
        const int sink = Log::AddSink([&](Log::Level, std::string_view m) { log += std::string(m) + "\n"; });
        std::string error;
        const auto texture =
            AssetCache::Load<Texture2D>(content.Root(), std::string("textures/") + c.name, error);
        // A picture that fails to load still gives a texture, not null; the checks below read
        // through it.
        ASSERT_NE(texture, nullptr) << c.name << ": " << error;
        EXPECT_EQ(texture->Width(), 1) << c.name;  // waits for the decoder, which logs
        EXPECT_EQ(texture->Height(), 1) << c.name;
        // Taken off after the size reads, so the decoder's lines are in `log` before it is
        // searched, and before `log`, which the sink holds by reference, ends with this pass.
        Log::RemoveSink(sink);
        EXPECT_NE(log.find("image " + file.string() + ": "), std::string::npos) << c.name << ": " << log;
        EXPECT_NE(log.find(c.reason), std::string::npos) << c.name << ": " << log;
        EXPECT_NE(log.find("drawn in magenta"), std::string::npos) << c.name << ": " << log;
    }
}

TEST(TextureLoadTest, AGoodPictureLoadsWithItsSizeAndNothingLogged) {
    test::ContentDir content("texture-good");
    content.Write("textures/good.png", "");
    // The temporary stream closes at the end of this statement, so all the bytes are in the file
    // before Load reads it.
    std::ofstream(content.Root() / "textures/good.png", std::ios::binary) << PngBytes(4, 2);
    std::string log, error;
    const int sink = Log::AddSink([&](Log::Level, std::string_view m) { log += std::string(m); });
    const auto texture = AssetCache::Load<Texture2D>(content.Root(), "textures/good.png", error);
    ASSERT_NE(texture, nullptr) << error;
    EXPECT_EQ(texture->Width(), 4);
    EXPECT_EQ(texture->Height(), 2);
    Log::RemoveSink(sink);
    EXPECT_EQ(log, "");
}

}  // namespace
}  // namespace nc
