// Base of everything loaded from content files by path (sounds, textures, meshes, cutscenes).
#pragma once

#include <string>

namespace nc {

class Asset {
public:
    virtual ~Asset() = default;
    const std::string& Path() const { return path_; }  // relative to the content folder

private:
    friend class AssetCache;
    std::string path_;
};

}  // namespace nc
