// Navigation meshes kept on disk between runs, under a hash of everything they are built from, so
// a scene whose geometry or settings changed builds afresh and one that did not loads at once.
#pragma once

#include "engine/nav/NavMesh.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace nc {

// A hash of the geometry, the settings and the mesh format.
std::uint64_t NavMeshInputHash(const TriangleSoup& geometry, const NavMeshSettings& settings);

// An empty folder keeps nothing: every load builds.
class NavMeshCache {
public:
    explicit NavMeshCache(std::filesystem::path folder) : folder_(std::move(folder)) {}
    const std::filesystem::path& Folder() const { return folder_; }

    // The cached mesh of `name` for these inputs, or one built now and stored. A cache file that is
    // stale, damaged or unreadable is logged and replaced; a cache that cannot be written is logged
    // and the built mesh is used all the same.
    // `fromCache` tells which it was.
    std::unique_ptr<NavMesh> LoadOrBuild(const std::string& name, const TriangleSoup& geometry,
                                         const NavMeshSettings& settings, bool& fromCache,
                                         std::string& error);
    std::filesystem::path FileFor(const std::string& name, std::uint64_t hash) const;

private:
    std::unique_ptr<NavMesh> Load(const std::filesystem::path& file, std::uint64_t hash) const;
    void Store(const std::string& name, std::uint64_t hash, const NavMesh& mesh) const;

    std::filesystem::path folder_;
};

}  // namespace nc
