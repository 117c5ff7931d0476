// The process's resident memory, for the developer overlay.
#pragma once

#include <cstddef>
#include <optional>

namespace nc {

// Bytes of the process in physical memory now; none where the system does not say.
std::optional<std::size_t> ResidentBytes();

}  // namespace nc
