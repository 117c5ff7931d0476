// The on-disk navigation mesh cache: one file per scene, named by the hash of its inputs.
#include "engine/nav/NavMeshCache.h"

#include "engine/core/Log.h"
#include "engine/core/PosixFile.h"

#include <cstring>
#include <system_error>

namespace nc {
namespace {

// File layout: magic, input hash, data length, data hash (all 8 bytes, little end first), data.
constexpr char kMagic[8] = {'N', 'C', 'N', 'A', 'V', 'M', 'S', '1'};
// Four fields of 8 bytes; the data starts right after them.
constexpr std::size_t kHeaderSize = 32;
// 64 MiB; a larger file is refused with a warning and the mesh is built again.
constexpr std::size_t kMaxCacheBytes = 64u << 20;
constexpr std::uint64_t kFormat = 1;  // bump when what a build produces changes

// 64-bit FNV-1a. Successive Add calls continue the same hash, so the order of the calls is part of
// the result.
struct Fnv {
    std::uint64_t value = 14695981039346656037ull;
    void Add(const void* bytes, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(bytes);
        for (std::size_t i = 0; i < size; ++i) value = (value ^ p[i]) * 1099511628211ull;
    }
};

void PutU64(std::string& out, std::uint64_t v) {
    // Lowest byte first, whatever the machine's own order: 0x0102 is written as 02, 01 and six
    // zero bytes.
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
std::uint64_t GetU64(const std::string& in, std::size_t at) {
    std::uint64_t v = 0;
    // The cast to unsigned char comes first because a signed char of 0xff would widen to all ones
    // and spoil the higher bytes.
    for (int i = 0; i < 8; ++i)
        v |= static_cast<std::uint64_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    return v;
}
std::uint64_t HashOf(const std::string& data) {
    Fnv h;
    h.Add(data.data(), data.size());
    return h.value;
}

// Scene names become file names: anything but letters, digits, '-' and '_' turns into '_'.
std::string SafeName(const std::string& name) {
    // "Level 1" becomes "Level_1"; an empty name would otherwise leave a file name that begins
    // with the dash before the hash.
    std::string out = name.empty() ? "scene" : name;
    for (char& c : out)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '_';
    return out;
}

}  // namespace

std::uint64_t NavMeshInputHash(const TriangleSoup& geometry, const NavMeshSettings& settings) {
    Fnv h;
    // Hashing the format makes a bump change every hash, so files from the former format are no
    // longer looked up.
    h.Add(&kFormat, sizeof kFormat);
    const float s[] = {settings.agentRadius, settings.agentHeight, settings.agentClimb,
                       settings.maxSlope,    settings.cellSize,    settings.cellHeight};
    h.Add(s, sizeof s);
    // Raw bytes are hashed in order, so the same shape with its vertices listed differently counts
    // as a new input.
    h.Add(geometry.vertices.data(), geometry.vertices.size() * sizeof(Vec3));
    h.Add(geometry.indices.data(), geometry.indices.size() * sizeof(std::uint32_t));
    return h.value;
}

std::filesystem::path NavMeshCache::FileFor(const std::string& name, std::uint64_t hash) const {
    // Sixteen hex digits, padded with zeros, and the terminator. Store relies on this fixed width.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return folder_ / (SafeName(name) + "-" + hex + ".navmesh");
}

std::unique_ptr<NavMesh> NavMeshCache::Load(const std::filesystem::path& file, std::uint64_t hash) const {
    // An empty folder turns the cache off, here and in Store.
    if (folder_.empty()) return nullptr;
    ReadResult read = ReadWholeFile(file, kMaxCacheBytes);
    // A missing file is the ordinary case for new inputs, so it gives no warning.
    if (read.status == ReadStatus::Missing) return nullptr;
    std::string why;
    const std::string& bytes = read.contents;
    // The order matters: the size test guards the fixed offsets read after it, and the data is
    // hashed only once its length agrees. A file of 132 bytes must record a length of 100.
    if (read.status != ReadStatus::Ok)
        why = read.status == ReadStatus::TooLarge ? "too large" : read.error;
    else if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        why = "not a navigation mesh cache file";
    else if (GetU64(bytes, 8) != hash)
        why = "built from other inputs";
    else if (GetU64(bytes, 16) != bytes.size() - kHeaderSize ||
             GetU64(bytes, 24) != HashOf(bytes.substr(kHeaderSize)))
        why = "damaged";
    std::unique_ptr<NavMesh> mesh;
    // FromData puts its own reason into why, so the warning below has one in every failing case.
    if (why.empty()) mesh = NavMesh::FromData(bytes.substr(kHeaderSize), why);
    if (!mesh) Log::Warning("navigation cache " + file.string() + ": " + why + "; building it again");
    return mesh;
}

void NavMeshCache::Store(const std::string& name, std::uint64_t hash, const NavMesh& mesh) const {
    if (folder_.empty()) return;
    std::error_code ec;
    // Errors here and in the clean-up are passed over: a folder that cannot be read gives an empty
    // loop, and a failed write is reported at the end.
    std::filesystem::create_directories(folder_, ec);
    // Meshes of this scene built from older inputs are of no further use.
    const std::string prefix = SafeName(name) + "-";
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
        const std::string file = entry.path().filename().string();
        // The exact length, 16 hex digits and 8 for ".navmesh", spares scenes whose names merely
        // begin alike: for "cave" it is 29, while a file of "cave-2" has 31.
        if (file.starts_with(prefix) && file.ends_with(".navmesh") && file.size() == prefix.size() + 16 + 8)
            std::filesystem::remove(entry.path(), ec);
    }
    std::string bytes(kMagic, sizeof kMagic);
    PutU64(bytes, hash);
    PutU64(bytes, mesh.Data().size());
    PutU64(bytes, HashOf(mesh.Data()));
    bytes += mesh.Data();
    std::string error;
    if (!ReplaceFileAtomically(FileFor(name, hash), bytes, error))
        Log::Warning("navigation cache: " + error + "; the mesh is built again next time");
}

std::unique_ptr<NavMesh> NavMeshCache::LoadOrBuild(const std::string& name, const TriangleSoup& geometry,
                                                   const NavMeshSettings& settings, bool& fromCache,
                                                   std::string& error) {
    // The hash both names the file and is checked against its header, so changed geometry or
    // settings lead to a new build.
    const std::uint64_t hash = NavMeshInputHash(geometry, settings);
    std::unique_ptr<NavMesh> cached = Load(FileFor(name, hash), hash);
    fromCache = cached != nullptr;
    if (cached) return cached;
    std::unique_ptr<NavMesh> built = NavMesh::Build(geometry, settings, error);
    // A failed build stores nothing and returns null with the reason in error; a failed store
    // still returns the mesh.
    if (built) Store(name, hash, *built);
    return built;
}

}  // namespace nc
