// How the interface's own field types are read from scene data. Included by the sources that
// register fields of these types.
#pragma once

#include "engine/core/Codec.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLayout.h"

namespace nc {

inline constexpr const char* kFillMethodNames[] = {"none", "horizontal", "vertical", "radial"};
template <>
struct Codec<ui::FillMethod> : NamedEnumCodec<ui::FillMethod, kFillMethodNames, 4> {};

inline constexpr const char* kHorizontalAlignNames[] = {"left", "center", "right"};
template <>
struct Codec<ui::HorizontalAlign> : NamedEnumCodec<ui::HorizontalAlign, kHorizontalAlignNames, 3> {};

inline constexpr const char* kVerticalAlignNames[] = {"top", "middle", "bottom"};
template <>
struct Codec<ui::VerticalAlign> : NamedEnumCodec<ui::VerticalAlign, kVerticalAlignNames, 3> {};

}  // namespace nc
