// The frame loop and scene switching.
#include "engine/core/Engine.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"

#include <cassert>
#include <fstream>

namespace nc {

namespace {

// A catalogue entry's file, named and numbered as the catalogue says unless the file names itself.
bool ParseEntry(const std::filesystem::path& root, const SceneEntry& entry, SceneData& data,
                std::string& error, std::atomic<float>* progress = nullptr) {
    if (!ParseSceneFile(root, entry.file, data, error, progress)) return false;
    if (data.name.empty()) data.name = entry.name;
    data.buildIndex = entry.index;
    return true;
}

}  // namespace

Engine::Engine(std::filesystem::path contentRoot) : contentRoot_(std::move(contentRoot)) {
    assert(!current_ && "one engine at a time");
    current_ = this;
}

Engine::~Engine() {
    asyncLoads_.clear();  // joins workers
    scene_.reset();       // modules may already be gone: Shutdown() is where they hear of it
    current_ = nullptr;
}

void Engine::Shutdown() {
    asyncLoads_.clear();
    if (!scene_) return;
    for (EngineModule* m : modules_) m->SceneEnding(*scene_);
    scene_.reset();
}

bool Engine::LoadCatalogue(std::string& error) {
    const std::string file = "scenes/catalogue.json";
    std::ifstream in(contentRoot_ / file);
    if (!in) {
        // A mistyped --content is the likely cause, so the message names the folder.
        std::error_code ignored;
        const std::string folder = "content folder " + contentRoot_.string();
        if (std::filesystem::is_directory(contentRoot_, ignored))
            error = folder + ": " + file + ": cannot open file";
        else if (std::filesystem::exists(contentRoot_, ignored))
            error = folder + " is not a folder";
        else
            error = folder + " does not exist";
        return false;
    }
    Json doc;
    try {
        doc = Json::parse(in);
    } catch (const Json::parse_error& e) {
        error = file + ": " + e.what();
        return false;
    }
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array()) {
        error = file + ": expected {\"scenes\": [...]}";
        return false;
    }
    catalogue_.clear();
    for (std::size_t i = 0; i < doc["scenes"].size(); ++i) {
        const Json& e = doc["scenes"][i];
        const std::string where = file + ": scenes[" + std::to_string(i) + "]: ";
        if (!e.is_object() || !e.contains("index") || !e["index"].is_number_integer() ||
            !e.contains("name") || !e["name"].is_string() || !e.contains("file") || !e["file"].is_string()) {
            error = where + "expected {\"index\": N, \"name\": \"...\", \"file\": \"scenes/...json\"}";
            return false;
        }
        SceneEntry entry{e["index"].get<int>(), e["name"].get<std::string>(), e["file"].get<std::string>()};
        if (FindEntry(entry.index)) {
            error = where + "build index " + std::to_string(entry.index) + " is listed twice";
            return false;
        }
        if (std::string why; !IsSafeAssetPath(entry.file, why)) {
            error = where + why;
            return false;
        }
        catalogue_.push_back(std::move(entry));
    }
    return true;
}

const SceneEntry* Engine::FindEntry(int index) const {
    for (const SceneEntry& e : catalogue_)
        if (e.index == index) return &e;
    return nullptr;
}

void Engine::LoadScene(int buildIndex) {
    if (!FindEntry(buildIndex)) {
        Log::Error("scene switch: no scene has build index " + std::to_string(buildIndex));
        return;
    }
    pendingIndex_ = buildIndex;
}

std::shared_ptr<AsyncLoad> Engine::LoadSceneAsync(int buildIndex) {
    auto load = std::make_shared<AsyncLoad>();
    load->buildIndex_ = buildIndex;
    const SceneEntry* entry = FindEntry(buildIndex);
    if (!entry) {
        Log::Error("background load: no scene has build index " + std::to_string(buildIndex));
        load->done_ = true;
        return load;
    }
    AsyncLoad* raw = load.get();
    raw->worker = std::jthread([raw, root = contentRoot_, entry = *entry] {
        SceneData data;
        std::string error;
        if (ParseEntry(root, entry, data, error, &raw->progress_))
            raw->data = std::move(data);
        else
            raw->error = error;
        raw->parsed_ = true;
    });
    asyncLoads_.push_back(load);
    return load;
}

bool Engine::LoadSceneNow(int buildIndex, std::string& error) {
    const SceneEntry* entry = FindEntry(buildIndex);
    if (!entry) {
        error = "no scene has build index " + std::to_string(buildIndex);
        return false;
    }
    SceneData data;
    if (!ParseEntry(contentRoot_, *entry, data, error)) return false;
    std::unique_ptr<Scene> scene = InstantiateScene(data, error);
    if (!scene) return false;
    Activate(std::move(scene));
    return true;
}

void Engine::SetScene(std::unique_ptr<Scene> scene) {
    Activate(std::move(scene));
}

void Engine::Activate(std::unique_ptr<Scene> scene) {
    if (scene_) {
        for (EngineModule* m : modules_) m->SceneEnding(*scene_);
        scene_.reset();  // everything of the old scene ends here; statics survive
    }
    scene_ = std::move(scene);
    ++activations_;
    activatedAt_ = Time::time;
    physicsAccumulator_ = 0.0;
    Trace::Emit({{"ev", "scene"}, {"index", scene_->BuildIndex()}, {"name", scene_->Name()}});
    scene_->EndLoad();
    for (EngineModule* m : modules_) m->SceneActivated(*scene_);
}

void Engine::Replace(const SceneData& data) {
    std::string error;
    std::unique_ptr<Scene> scene = InstantiateScene(data, error);
    if (!scene) {
        Log::Error(error);  // the current scene stays
        return;
    }
    Activate(std::move(scene));
}

void Engine::SwitchPending() {
    if (pendingIndex_) {
        const int index = *std::exchange(pendingIndex_, std::nullopt);
        SceneData data;
        std::string error;
        if (ParseEntry(contentRoot_, *FindEntry(index), data, error))
            Replace(data);
        else
            Log::Error(error);
    }
    for (auto& load : asyncLoads_) {
        if (deterministicLoads_ && load->worker.joinable()) load->worker.join();
        if (!load->parsed_) continue;
        if (load->worker.joinable()) load->worker.join();
        if (load->data)
            Replace(*load->data);
        else
            Log::Error(load->error);
        load->data.reset();
        load->progress_ = 1.0f;
        load->done_ = true;
    }
    std::erase_if(asyncLoads_, [](const auto& load) { return load->done_.load(); });
}

void Engine::EachModule(void (EngineModule::*hook)()) {
    for (EngineModule* m : modules_) (m->*hook)();
}

void Engine::Frame(double dt) {
    ++Time::frameCount;
    Time::deltaTime = static_cast<float>(dt);
    Time::time += dt;
    Trace::SetClock(Time::time, Time::frameCount);

    EachModule(&EngineModule::PollInput);
    if (scene_) {
        scene_->RunStarts();
        Flush();
        physicsAccumulator_ += dt;
        const double step = Time::fixedDeltaTime;
        while (physicsAccumulator_ + 1e-9 >= step) {
            physicsAccumulator_ -= step;
            Time::inPhysicsStep = true;
            scene_->RunPhysicsTicks();
            Flush();
            for (EngineModule* m : modules_) m->PhysicsStep(static_cast<float>(step));
            Flush();
            Time::inPhysicsStep = false;
            EachModule(&EngineModule::AfterPhysicsStep);
        }
        scene_->RunTicks();
        Flush();
        scene_->ResumeSequences();
        Flush();
        scene_->RunLateTicks();
        Flush();
    }
    EachModule(&EngineModule::LateFrame);
    EachModule(&EngineModule::Render);
    if (scene_) {
        scene_->ResumeEndOfFrameSequences();
        Flush();
    }
    EachModule(&EngineModule::EndFrame);
    SwitchPending();
}

void Engine::SetFocus(bool focused) {
    if (scene_) scene_->DispatchFocus(focused);
    for (EngineModule* m : modules_) m->FocusChanged(focused);
}

namespace SceneManager {
void LoadScene(int buildIndex) {
    Engine::Current()->LoadScene(buildIndex);
}
std::shared_ptr<AsyncLoad> LoadSceneAsync(int buildIndex) {
    return Engine::Current()->LoadSceneAsync(buildIndex);
}
int ActiveSceneIndex() {
    return Engine::Current() ? Engine::Current()->ActiveSceneIndex() : -1;
}
}  // namespace SceneManager

}  // namespace nc
