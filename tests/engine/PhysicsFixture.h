// An engine with the physics module and an empty scene, and helpers that build small levels of
// colliders in code.
#pragma once

#include "engine/core/Context.h"
#include "engine/core/Engine.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/setup/EngineBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace nc::test {

// What Box needs to make one collider; the defaults give a solid 1 m cube at the origin. Callers
// name fields in designated initialisers, which C++ accepts only in declaration order, so
// reordering the fields breaks them.
struct BoxDesc {
    Vec3 position{};
    Vec3 size{1.0f, 1.0f, 1.0f};
    Vec3 euler{};
    int layer = 0;
    bool trigger = false;
    std::string tag = "Untagged";
};

class PhysicsFixture : public ::testing::Test {
protected:
    PhysicsFixture() : engine(NC_SOURCE_DIR "/content"), modules(EngineBuilder().Physics().Build(engine)) {
        // Every test starts with an active scene, which GetScene relies on when it dereferences
        // the pointer.
        engine.SetScene(std::make_unique<Scene>(engine.Context(), "physics", 0));
    }
    // Shuts the engine down while the modules, destroyed after this body, still exist.
    ~PhysicsFixture() override { engine.Shutdown(); }

    Scene& GetScene() { return *engine.ActiveScene(); }
    PhysicsWorld& World() { return physics.World(); }

    // Places a bare object, active from the start; Box and Mover switch it off while they add
    // their component.
    SceneObject* Object(const std::string& name, Vec3 position, Vec3 euler = {}, int layer = 0) {
        SceneObject* o = GetScene().CreateObject(name);
        o->GetTransform().SetPosition(position);
        o->GetTransform().SetEulerAngles(euler);
        o->SetLayer(layer);
        return o;
    }
    BoxCollider* Box(const std::string& name, const BoxDesc& desc) {
        SceneObject* o = Object(name, desc.position, desc.euler, desc.layer);
        o->SetTag(desc.tag);
        o->SetActive(false);  // a collider takes its shape when it joins: set the fields first
        auto* box = o->AddComponent<BoxCollider>();
        box->size = desc.size;
        box->isTrigger = desc.trigger;
        o->SetActive(true);
        return box;
    }
    // A floor whose top is at y = 0.
    BoxCollider* Floor() { return Box("Floor", {.position = {0, -0.5f, 0}, .size = {40, 1, 40}}); }
    CharacterMover* Mover(Vec3 position) {
        SceneObject* o = Object("Player", position);
        o->SetTag("Player");
        // Inactive while the centre is set, as in Box, so the mover becomes active with its final
        // values.
        o->SetActive(false);
        auto* mover = o->AddComponent<CharacterMover>();
        mover->center = {0, 1, 0};
        o->SetActive(true);
        return mover;
    }

    // Declaration order counts: the modules need the engine, and `physics` is read from the
    // modules.
    Engine engine;
    std::unique_ptr<EngineModules> modules;
    PhysicsModule& physics = modules->Physics();
};

}  // namespace nc::test
