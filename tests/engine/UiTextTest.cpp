// Text: the bundled faces cover the six languages (Cyrillic included) with no missing-glyph boxes,
// lines are kerned, and text too long for its box wraps, shrinks or is cut, never spilling out.
#include "engine/ui/Font.h"
#include "engine/ui/TextLayout.h"

#include "engine/core/AssetCache.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace nc::test {
namespace {

// Loads the bundled fonts from the source tree and checks text at three levels: which glyphs a
// face has, how wide and high a string measures, and where a laid-out string ends up in its box.
// Face records a failure and returns null when loading fails, so the tests that use it assert the
// pointer before going on. Sizes are in pixels, and comparisons of glyph positions leave one pixel
// for rounding.
std::shared_ptr<ui::Font> Face(const std::string& file) {
    std::string error;
    auto font = AssetCache::Load<ui::Font>(NC_SOURCE_DIR "/content", file, error);
    EXPECT_TRUE(font) << error;
    return font;
}

TEST(UiTextTest, EveryLanguageHasAllItsGlyphsInBothFaces) {
    const char* samples[] = {
        "Press any key to continue. Quality: Ultra",                             // English
        "Appuyez sur une touche. Qualité élevée, œuvre, façade, « À bientôt »",  // French
        "Pulsa cualquier tecla. Año, señal, ¿Dónde estás? ¡Corre!",              // Spanish
        "Pressione qualquer tecla. Configurações, ação, coração, você",          // Portuguese
        "Нажмите любую клавишу. Ёжик, щука, съешь же ещё этих мягких булок",     // Russian
        "Drücke eine beliebige Taste. Größe, Übung, Äpfel, Öffnen, Straße",      // German
    };
    for (const char* file : {"fonts/DejaVuSans.ttf", "fonts/DejaVuSans-Bold.ttf"}) {
        auto font = Face(file);
        ASSERT_TRUE(font);
        // The count must be exactly 0 for each pair of face and language, so one absent accent or
        // letter fails and names the text.
        for (const char* text : samples) EXPECT_EQ(font->MissingGlyphs(text), 0) << file << ": " << text;
        // The counterpart to the zeros above: a count that was stuck at 0 would pass them all and
        // fail here.
        EXPECT_GT(font->MissingGlyphs("\xe4\xbd\xa0\xe5\xa5\xbd"), 0) << "a face without CJK reports it";
    }
}

TEST(UiTextTest, AFileThatIsNoFontIsRefusedWithItsName) {
    // The process id in the folder name keeps test runs that happen at the same time from deleting
    // each other's files.
    const auto root = std::filesystem::temp_directory_path() / ("nc-ui-font-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "fonts");
    std::ofstream(root / "fonts/broken.ttf") << "this is not a font";
    std::string error;
    // A refusal is a null result plus a message that names the file and the reason.
    EXPECT_FALSE(AssetCache::Load<ui::Font>(root, "fonts/broken.ttf", error));
    EXPECT_NE(error.find("broken.ttf"), std::string::npos) << error;
    EXPECT_NE(error.find("not a font"), std::string::npos) << error;
    // Emptied so that the text checked next can only come from the second load.
    error.clear();
    EXPECT_FALSE(AssetCache::Load<ui::Font>(root, "fonts/missing.ttf", error));
    EXPECT_NE(error.find("missing.ttf"), std::string::npos) << error;
    std::filesystem::remove_all(root);
}

TEST(UiTextTest, CyrillicIsMeasuredAndRasterised) {
    auto font = Face("fonts/DejaVuSans.ttf");
    ASSERT_TRUE(font);
    const Vec2 latin = ui::MeasureText(*font, "Settings", 32);
    const Vec2 cyrillic = ui::MeasureText(*font, "Настройки", 32);
    EXPECT_GT(cyrillic.x, latin.x) << "nine wide Cyrillic letters outrun eight Latin ones";
    EXPECT_FLOAT_EQ(cyrillic.y, latin.y);
    const Vec2 two = ui::MeasureText(*font, "Настройки\nЗвук", 32);
    // A line break adds exactly one line height and no extra gap; the height depends on the number
    // of lines, not on their letters.
    EXPECT_FLOAT_EQ(two.y, 2.0f * latin.y);
    // Shaping gives glyph numbers, and the picture is then asked for at the same size, 32. A drawn
    // glyph must have a page, a real width and a texture rectangle that is not empty.
    for (const ui::ShapedGlyph& g : font->Shape("Жжж", 32)) {
        const ui::GlyphSlot& slot = font->Glyph(g.glyph, 32);
        ASSERT_TRUE(slot.page);
        EXPECT_GT(slot.size.x, 10.0f);
        EXPECT_GT(slot.uv.z, slot.uv.x);
    }
}

TEST(UiTextTest, PairsAreKerned) {
    auto font = Face("fonts/DejaVuSans.ttf");
    ASSERT_TRUE(font);
    const float pair = ui::MeasureText(*font, "AV", 64).x;
    const float apart = ui::MeasureText(*font, "A", 64).x + ui::MeasureText(*font, "V", 64).x;
    // The pair has to be more than a whole pixel narrower than its two letters apart, so rounding
    // alone cannot pass for kerning.
    EXPECT_LT(pair, apart - 1.0f);
}

TEST(UiTextTest, LongTextNeverSpillsOutOfItsBox) {
    auto font = Face("fonts/DejaVuSans.ttf");
    ASSERT_TRUE(font);
    const std::string longText = "Поздравляем, вы нашли выход из лабиринта, но он ещё не закончился";
    struct Case {
        const char* name;
        bool wrap, shrink;
        Vec2 box;
        bool fits;
        bool shrunk;
    };
    // fits says whether the whole text found room, shrunk whether the size dropped below 32. Both
    // cut cases have fits false, yet their glyphs must pass the same edge checks as the others.
    const Case cases[] = {
        {"wraps into a tall box", true, false, {300, 400}, true, false},
        {"wraps, then shrinks into a short box", true, true, {300, 90}, true, true},
        {"one line shrinks to the width", false, true, {300, 60}, true, true},
        {"one line cut at the edge", false, false, {300, 60}, false, false},
        {"wrapped lines cut at the bottom", true, false, {300, 60}, false, false},
        {"a word wider than the box breaks", true, false, {40, 2000}, true, false},
    };
    for (const Case& c : cases) {
        ui::TextStyle style;
        style.pixelSize = 32;
        // The floor for shrinking: sizes from 32 down to 6 may be tried.
        style.minPixelSize = 6;
        style.wrap = c.wrap;
        style.shrinkToFit = c.shrink;
        const ui::TextLayout layout = ui::LayOutText(*font, longText, c.box, style);
        EXPECT_EQ(layout.fits, c.fits) << c.name;
        EXPECT_EQ(layout.pixelSize < 32, c.shrunk) << c.name;
        // Lays the text out again one pixel larger with shrinking off. If that fitted too, the
        // search would have stopped at too small a size.
        if (c.shrunk) {
            ui::TextStyle larger = style;
            larger.pixelSize = layout.pixelSize + 1;
            larger.shrinkToFit = false;
            EXPECT_FALSE(ui::LayOutText(*font, longText, c.box, larger).fits)
                << c.name << ": the largest size that fits";
        }
        // A layout with no glyphs would pass the loop below without checking anything.
        ASSERT_FALSE(layout.glyphs.empty()) << c.name;
        for (const ui::PlacedGlyph& g : layout.glyphs) {
            const ui::GlyphSlot& slot = font->Glyph(g.glyph, layout.pixelSize);
            // A glyph such as a space has no picture, so there are no edges to compare.
            if (!slot.page) continue;
            // Pen plus offset is the left or top edge of the glyph's picture, and adding the size
            // gives the right or bottom edge. The picture is what must stay inside, not just the
            // pen.
            EXPECT_GE(g.pen.x + slot.offset.x, -1.0f) << c.name;
            EXPECT_LE(g.pen.x + slot.offset.x + slot.size.x, c.box.x + 1.0f) << c.name;
            EXPECT_GE(g.pen.y + slot.offset.y, -1.0f) << c.name;
            EXPECT_LE(g.pen.y + slot.offset.y + slot.size.y, c.box.y + 1.0f) << c.name;
        }
    }
}

TEST(UiTextTest, AlignmentPlacesLinesInTheBox) {
    auto font = Face("fonts/DejaVuSans.ttf");
    ASSERT_TRUE(font);
    const float width = ui::MeasureText(*font, "Menu", 32).x;
    // The expected left edge follows from the free space, 400 - width: none of it, half of it or
    // all of it lies before the text.
    for (const auto& [align, left] : {std::pair{ui::HorizontalAlign::Left, 0.0f},
                                      std::pair{ui::HorizontalAlign::Center, (400.0f - width) / 2.0f},
                                      std::pair{ui::HorizontalAlign::Right, 400.0f - width}}) {
        ui::TextStyle style;
        style.horizontal = align;
        style.vertical = ui::VerticalAlign::Bottom;
        const ui::TextLayout layout = ui::LayOutText(*font, "Menu", {400, 200}, style);
        ASSERT_FALSE(layout.glyphs.empty());
        EXPECT_NEAR(layout.glyphs.front().pen.x, left, 1.0f);
        // The box is 200 high, so a pen beyond 150 is in its lowest quarter.
        EXPECT_GT(layout.glyphs.front().pen.y, 150.0f) << "bottom-aligned";
    }
}

}  // namespace
}  // namespace nc::test
