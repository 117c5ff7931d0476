// The state of one engine that its modules and components share, reached through a scene: the
// clock, the random source, the trace, the content root and the services modules provide.
#pragma once

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/TypeKey.h"

#include <cassert>
#include <filesystem>
#include <vector>

namespace nc {

class Engine;

class EngineContext {
public:
    explicit EngineContext(Engine& owner, std::filesystem::path root)
        : engine(owner), contentRoot(std::move(root)) {}
    EngineContext(const EngineContext&) = delete;
    EngineContext& operator=(const EngineContext&) = delete;

    Engine& engine;
    const std::filesystem::path contentRoot;
    Time time;
    Random random;
    Trace trace;

    // A service a module provides (the input state, the preference store, quality settings, the
    // renderer), found by its type; null until provided. Core knows none of these types.
    template <class S>
    S* Find() const {
        const auto slot = static_cast<std::size_t>(detail::TypeKey<EngineContext, S>());
        return slot < services_.size() ? static_cast<S*>(services_[slot]) : nullptr;
    }
    template <class S>
    S& Get() const {
        S* service = Find<S>();
        assert(service && "no module provides this service");
        return *service;
    }
    // Null withdraws the service (its module is going away).
    template <class S>
    void Provide(S* service) {
        const auto slot = static_cast<std::size_t>(detail::TypeKey<EngineContext, S>());
        if (slot >= services_.size()) services_.resize(slot + 1, nullptr);
        services_[slot] = service;
    }

private:
    std::vector<void*> services_;
};

}  // namespace nc
