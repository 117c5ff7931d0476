// Resident memory from /proc (Linux and Android).
#include "engine/debug/ProcessMemory.h"

#include <fstream>
#include <unistd.h>

namespace nc {

// Skips the first count in statm, keeps the second and multiplies it by the page size: 1000
// resident pages of 4096 bytes give 4096000.
std::optional<std::size_t> ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t sizePages = 0, residentPages = 0;
    if (!(statm >> sizePages >> residentPages)) return std::nullopt;
    const long page = sysconf(_SC_PAGESIZE);
    if (page <= 0) return std::nullopt;
    return residentPages * static_cast<std::size_t>(page);
}

}  // namespace nc
