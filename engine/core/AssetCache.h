// Loading assets by path, each file decoded once while anything holds it, and the check that keeps
// asset paths inside the content folder.
#pragma once

#include "engine/core/Asset.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>

namespace nc {

// Asset paths stay inside the content folder: relative, no "..", no backslashes or NULs.
bool IsSafeAssetPath(std::string_view path, std::string& error);

// Decoded assets are shared, read-only data, so one cache serves every engine in the process; it
// is keyed by the file's full path, so engines with different content folders never mix.
class AssetCache {
public:
    // Loads (or finds already loaded) an asset of type A, which provides
    // `static std::shared_ptr<A> Decode(const std::filesystem::path& file, std::string& error)`.
    // Decoding must be safe on a loader thread; GPU or device uploads happen when first used.
    template <class A>
    static std::shared_ptr<A> Load(const std::filesystem::path& contentRoot, const std::string& path,
                                   std::string& error) {
        if (!IsSafeAssetPath(path, error)) return nullptr;
        const std::filesystem::path file = contentRoot / path;
        const Key key{std::type_index(typeid(A)), file.string()};
        if (auto cached = Find(key)) return std::static_pointer_cast<A>(cached);
        std::shared_ptr<A> asset = A::Decode(file, error);
        if (!asset) {
            if (error.empty()) error = "cannot load '" + path + "'";
            return nullptr;
        }
        asset->path_ = path;
        Keep(key, asset);
        return asset;
    }

private:
    using Key = std::pair<std::type_index, std::string>;
    static std::shared_ptr<Asset> Find(const Key& key);
    static void Keep(const Key& key, const std::shared_ptr<Asset>& asset);
};

}  // namespace nc
