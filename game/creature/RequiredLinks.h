// The creature's components check their scene wiring when they start: a missing link is logged
// once with its field names and the component switches itself off, rather than failing later.
#pragma once

#include "engine/core/Log.h"
#include "engine/core/Object.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace nc {

using Link = std::pair<const char*, const void*>;

inline bool RequireLinks(Component& component, std::initializer_list<Link> links) {
    std::string missing;
    for (const auto& [name, link] : links)
        if (!link) missing += (missing.empty() ? "" : ", ") + std::string(name);
    if (missing.empty()) return true;
    Log::Error(component.GetType().name + " on " + component.Owner().Path() + ": not linked: " + missing +
               "; it stays switched off");
    component.SetEnabled(false);
    return false;
}

}  // namespace nc
