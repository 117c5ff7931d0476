// The value codec template, declared only. A header whose type has its own codec declares that
// specialisation with it, so that no source can fall back on a generic codec by missing an include.
#pragma once

namespace nc {
template <class T, class Enable = void>
struct Codec;
}  // namespace nc
