// Text standing in the level: glyph quads lit like the walls around them, from mipmapped glyph
// atlases so that it stays readable from across a room.
#pragma once

#include "engine/core/CodecFwd.h"
#include "engine/core/Object.h"
#include "engine/ui/Font.h"
#include "engine/ui/TextLayout.h"

#include <memory>
#include <string>

namespace nc {
class Mesh;
class MeshRenderer;
}  // namespace nc

namespace nc::ui {

// The text lies in the object's XY plane, read from its -Z side (facing a viewer who looks
// along +Z), as a quad primitive faces.
class WorldTextLabel : public Component {
    NC_COMPONENT_BODY(WorldTextLabel)
public:
    NC_FIELD(std::string, text);
    NC_FIELD(std::string, textKey);         // set: the text is the interface's text for this key
    NC_FIELD(std::shared_ptr<Font>, font);  // none: the interface's default face
    NC_FIELD(Color, color){1.0f, 1.0f, 1.0f, 1.0f};
    NC_FIELD(float, fontSize) = 0.25f;  // metres per em
    NC_FIELD(HorizontalAlign, alignment) = HorizontalAlign::Center;
    NC_FIELD(VerticalAlign, verticalAlignment) = VerticalAlign::Middle;

    void OnCreate() override;
    void LateTick() override;  // follows changes of the text and its look
    void SetText(std::string value) { text = std::move(value); }
    // The mesh as last built (its size follows the text).
    const Mesh* TextMesh() const { return mesh_.get(); }

private:
    void Rebuild();
    std::shared_ptr<Font> face_;
    std::shared_ptr<Mesh> mesh_;
    MeshRenderer* renderer_ = nullptr;
    std::string builtText_;
    Color builtColor_{};
    float builtSize_ = -1.0f;
    HorizontalAlign builtAlign_ = HorizontalAlign::Left;
    VerticalAlign builtVertical_ = VerticalAlign::Top;
    const Font* builtFont_ = nullptr;
};

}  // namespace nc::ui
