// The process's cache of decoded assets, and the asset path check.
#include "engine/core/AssetCache.h"

#include "engine/core/Json.h"

#include <algorithm>

namespace nc {

namespace {
// Keeps decoded assets in one process-wide map of weak references and vets asset paths before they
// are joined to a content folder. Load in the header checks the path, asks Find, decodes on a miss
// and hands the result to Keep; the mutex guards only the map, so decoding runs outside it.
struct CacheData {
    std::mutex mutex;  // loader threads decode while the main thread plays
    std::map<std::pair<std::type_index, std::string>, std::weak_ptr<Asset>> entries;
};
CacheData& Data() {
    static CacheData data;
    return data;
}
}  // namespace

std::shared_ptr<Asset> AssetCache::Find(const Key& key) {
    CacheData& d = Data();
    std::lock_guard lock(d.mutex);
    auto it = d.entries.find(key);
    // A dropped asset leaves its entry behind; lock() then gives null, just as for an unknown key,
    // and Load decodes again.
    return it == d.entries.end() ? nullptr : it->second.lock();
}

void AssetCache::Keep(const Key& key, const std::shared_ptr<Asset>& asset) {
    CacheData& d = Data();
    std::lock_guard lock(d.mutex);
    d.entries[key] = asset;
}

bool IsSafeAssetPath(std::string_view path, std::string& error) {
    auto fail = [&](const char* why) {
        error = ErrorText("asset path '" + std::string(path) + "' " + why,
                          "a path relative to content/, with '/' between its parts");
        return false;
    };
    if (path.empty()) return fail("is empty");
    if (path.size() > 512) return fail("is too long");
    if (path.front() == '/' || path.find(':') != std::string_view::npos)
        return fail("must be relative to content/");
    for (char c : path)
        if (c == '\\' || static_cast<unsigned char>(c) < 0x20) return fail("has a forbidden character");
    std::size_t start = 0;
    // The '<=' also visits the empty part after a trailing slash: "a/" has size 2, start becomes
    // 2, and the path is refused.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        if (part == "..") return fail("must stay inside content/ (no '..')");
        if (part.empty() || part == ".") return fail("has an empty or '.' part");
        start = end + 1;
    }
    return true;
}

}  // namespace nc
