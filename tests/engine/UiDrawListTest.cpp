// The interface draw list: pieces of one texture share a batch unless something of another texture
// drawn between them overlaps, so what overlaps still paints in the order it was drawn.
#include "engine/ui/UiDraw.h"

#include "engine/image/Image.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace nc::test {
namespace {

struct Piece {
    char texture;  // '-' a flat colour
    ui::UiRect rect;
};

struct BatchCase {
    const char* name;
    std::vector<Piece> pieces;
    std::string batches;  // each batch's texture, then the pieces it holds in order: "a01 b2"
};

std::string Describe(const ui::UiDrawList& list, const std::map<const Texture*, char>& names) {
    std::string out;
    for (std::size_t b = 0; b < list.BatchCount(); ++b) {
        const ui::UiDrawList::Batch& batch = list.Batches()[b];
        out += (out.empty() ? "" : " ") + std::string(1, batch.texture ? names.at(batch.texture.get()) : '-');
        // Each quad's first vertex carries the piece's number in its red channel.
        for (std::size_t v = 0; v < batch.vertices.size(); v += 6)
            out += std::to_string(static_cast<int>(batch.vertices[v].color.r));
    }
    return out;
}

TEST(UiDrawListTest, PiecesJoinTheirTexturesBatchUnlessSomethingBetweenOverlapsThem) {
    const ui::UiRect left{0, 0, 10, 10}, right{20, 0, 10, 10}, wide{0, 0, 30, 10}, inLeft{2, 2, 4, 4};
    const BatchCase cases[] = {
        {"a grid of buttons and labels", {{'a', left}, {'b', left}, {'a', right}, {'b', right}}, "a02 b13"},
        {"a label under an overlapping panel stays under it",
         {{'a', left}, {'b', wide}, {'a', right}},
         "a0 b1 a2"},
        {"the same texture over itself keeps its order",
         {{'a', left}, {'a', inLeft}, {'b', right}},
         "a01 b2"},
        {"a piece joins the earliest batch it can, past pieces it does not touch",
         {{'a', left}, {'b', right}, {'-', left}, {'a', inLeft}, {'b', right}},
         "a0 b14 -2 a3"},
        {"edges that only touch do not overlap",
         {{'a', {0, 0, 10, 10}}, {'b', {10, 0, 5, 10}}, {'a', {15, 0, 5, 5}}},
         "a02 b1"},
    };
    std::map<char, std::shared_ptr<Texture>> textures;
    std::map<const Texture*, char> names;
    for (char c : {'a', 'b'}) {
        textures[c] =
            std::make_shared<Texture2D>(Image{2, 2, 4, std::vector<std::uint8_t>(16, 255)}, false, false);
        names[textures[c].get()] = c;
    }
    for (const BatchCase& c : cases) {
        ui::UiDrawList list;
        for (std::size_t i = 0; i < c.pieces.size(); ++i) {
            const Piece& p = c.pieces[i];
            const Color number{static_cast<float>(i), 1, 1, 1};
            list.Quad(p.rect, p.texture == '-' ? nullptr : textures[p.texture], number);
        }
        EXPECT_EQ(Describe(list, names), c.batches) << c.name;
    }
}

}  // namespace
}  // namespace nc::test
