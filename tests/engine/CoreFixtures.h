// Small components and helpers shared by the engine core tests.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Context.h"
#include "engine/core/Json.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace nc::test {

// Records the hooks it receives, in order, into a shared journal.
class Probe : public Component {
    NC_COMPONENT_BODY(Probe)
public:
    static inline std::vector<std::string>* journal = nullptr;
    static inline int liveCount = 0;
    static inline int counter = 0;  // a registered static that survives scene loads

    NC_FIELD(std::string, label) = "probe";
    NC_FIELD(int, number) = 0;
    NC_FIELD(float, amount) = 0.0f;
    NC_FIELD(bool, flag) = false;
    NC_FIELD(Vec3, offset){};
    NC_FIELD(Color, tint){};
    NC_FIELD(SceneObject*, other) = nullptr;
    NC_FIELD(Probe*, peer) = nullptr;
    NC_FIELD(WeakRef<Probe>, watcher);
    NC_FIELD(std::vector<int>, numbers);
    NC_FIELD(EventList, onClick);
    int lastArg = -1;

    Probe() { ++liveCount; }
    ~Probe() override { --liveCount; }

    void OnCreate() override { Note("create"); }
    void OnStart() override { Note("start"); }
    void OnEnable() override { Note("enable"); }
    void OnDisable() override { Note("disable"); }
    void Tick() override { Note("tick"); }
    void LateTick() override { Note("late"); }
    void PhysicsTick() override { Note("physics"); }

    void Ping() { Note("ping"); }
    void Pick(int value) {
        lastArg = value;
        Note("pick " + std::to_string(value));
    }
    void Note(const std::string& what) const {
        if (journal) journal->push_back(label + ":" + what);
    }
};

// A component with no hooks at all: it must cost nothing per frame.
class Quiet : public Component {
    NC_COMPONENT_BODY(Quiet)
public:
    NC_FIELD(int, value) = 0;
};

// A throwaway content folder with a catalogue and scene files.
class ContentDir {
public:
    explicit ContentDir(const std::string& name) {
        root_ =
            std::filesystem::temp_directory_path() / ("nc-test-" + name + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "scenes");
    }
    ~ContentDir() { std::filesystem::remove_all(root_); }
    void Write(const std::string& relative, const std::string& text) const {
        std::filesystem::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative) << text;
    }
    // Writes a catalogue naming one file per index.
    void Catalogue(const std::vector<std::string>& names) const {
        Json doc = {{"scenes", Json::array()}};
        for (std::size_t i = 0; i < names.size(); ++i)
            doc["scenes"].push_back(
                {{"index", i}, {"name", names[i]}, {"file", "scenes/" + names[i] + ".json"}});
        Write("scenes/catalogue.json", doc.dump());
    }
    const std::filesystem::path& Root() const { return root_; }

private:
    std::filesystem::path root_;
};

}  // namespace nc::test
