// The frame loop and scene switching.
#include "engine/core/Engine.h"

#include "engine/core/Log.h"
#include "engine/core/Schema.h"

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

// Counts the whole tree, not just the roots. For one root with two children, one of which has a
// child of its own, the list gives 1, the children 2 and the grandchild 1, so 4.
std::size_t CountObjects(const std::vector<ObjectData>& objects) {
    std::size_t n = objects.size();
    for (const ObjectData& o : objects) n += CountObjects(o.children);
    return n;
}

}  // namespace

Engine::Engine(std::filesystem::path contentRoot) : context_(*this, std::move(contentRoot)) {}

Engine::~Engine() {
    asyncLoads_.clear();  // joins workers
    scene_.reset();       // modules may already be gone: Shutdown() is where they hear of it
}

void Engine::AddModule(EngineModule& module) {
    // Only the pointer is kept, so the caller owns the module. SceneActivated, SceneEnding and
    // FocusChanged reach modules in this order.
    modules_.push_back(&module);
    module.Attach(*this);
}

void Engine::Schedule(Stage stage, std::function<void()> work) {
    stages_[static_cast<std::size_t>(stage)].push_back(std::move(work));
}

void Engine::Run(Stage stage) {
    // The loop walks the stage's own list, so work must not schedule more into the stage that is
    // running: growing the vector would invalidate the loop.
    const auto& work = stages_[static_cast<std::size_t>(stage)];
    if (work.empty()) return;
    for (const auto& w : work) w();
    Flush();
}

void Engine::Shutdown() {
    asyncLoads_.clear();
    if (!scene_) return;
    for (EngineModule* m : modules_) m->SceneEnding(*scene_);
    scene_.reset();
}

bool SceneEntry::Validate(SchemaReader& reader, const JsonPath& at) const {
    std::string why;
    return IsSafeAssetPath(file, why) || reader.Report(at / "file", why);
}

namespace {

// {"scenes": [{"index": 0, "name": "boot", "file": "scenes/boot.json"}, ...]}
struct CatalogueFile {
    NC_RECORD(CatalogueFile)
    NC_REQUIRED(std::vector<SceneEntry>, scenes);
    bool Validate(SchemaReader& reader, const JsonPath& at) const {
        // Each entry is compared with those before it, so indices 0, 1, 0 fail at scenes/2/index,
        // the later of the pair. FindEntry returns the first match, so a second entry with the
        // same index could never be reached.
        for (std::size_t i = 0; i < scenes.size(); ++i)
            for (std::size_t k = 0; k < i; ++k)
                if (scenes[k].index == scenes[i].index)
                    return reader.Fail(at / "scenes" / i / "index",
                                       "build index " + std::to_string(scenes[i].index) + " is listed twice",
                                       "an index of its own");
        return true;
    }
};

}  // namespace

bool Engine::LoadCatalogue(std::string& error) {
    const std::string file = "scenes/catalogue.json";
    JsonDocument doc;
    if (!doc.ReadFile(ContentRoot() / file, file, error)) {
        // A mistyped --content is the likely cause, so the message names the folder.
        std::error_code ignored;
        const std::string folder = "content folder " + ContentRoot().string();
        if (std::filesystem::is_directory(ContentRoot(), ignored))
            error = folder + ": " + error;
        else if (std::filesystem::exists(ContentRoot(), ignored))
            error = folder + " is not a folder";
        else
            error = folder + " does not exist";
        return false;
    }
    SchemaReader reader(doc);
    CatalogueFile catalogue;
    if (!reader.ReadRoot(catalogue)) {
        error = reader.Error();
        return false;
    }
    // Replaced only once the whole file has been read and checked, so a failed read keeps the
    // previous catalogue. Pointers from FindEntry point into this vector and do not outlive the
    // replacement.
    catalogue_ = std::move(catalogue.scenes);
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
    // There is one slot, so the last request in a frame wins: LoadScene(2) followed by
    // LoadScene(5) loads only 5.
    pendingIndex_ = buildIndex;
}

std::shared_ptr<AsyncLoad> Engine::LoadSceneAsync(int buildIndex) {
    auto load = std::make_shared<AsyncLoad>();
    load->buildIndex_ = buildIndex;
    const SceneEntry* entry = FindEntry(buildIndex);
    if (!entry) {
        Log::Error("background load: no scene has build index " + std::to_string(buildIndex));
        // Done from the start and never queued, so a caller waiting on IsDone does not wait for
        // ever. IsDone means the load has ended, not that its scene took over.
        load->done_ = true;
        return load;
    }
    AsyncLoad* raw = load.get();
    raw->requestedAt_ = context_.time.time;
    if (loadDelay_ > 0.0) raw->paced_ = 0.0f;
    // The worker gets its own copies of the root and the entry, so it never touches the catalogue.
    // The raw pointer stays valid because worker is AsyncLoad's last member: its destructor joins
    // before the fields the thread writes are destroyed.
    raw->worker = std::jthread([raw, root = ContentRoot(), entry = *entry] {
        SceneData data;
        std::string error;
        if (ParseEntry(root, entry, data, error, &raw->progress_)) {
            raw->objects_ = CountObjects(data.objects);
            raw->data = std::move(data);
        } else {
            raw->error = error;
        }
        // Set last: the main thread reads data, error and objects_ only after seeing this flag,
        // which is what makes those plain fields visible to it.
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
    if (!ParseEntry(ContentRoot(), *entry, data, error)) return false;
    // The new scene is built while the current one still stands, so a failure here leaves the
    // current one running.
    std::unique_ptr<Scene> scene = InstantiateScene(context_, data, error);
    if (!scene) return false;
    Activate(std::move(scene));
    return true;
}

void Engine::SetScene(std::unique_ptr<Scene> scene) {
    Activate(std::move(scene));
}

// The scene must not be null, as it is used without a check. Modules hear SceneEnding while the
// old scene still exists, and SceneActivated only after EndLoad has run on the new one.
void Engine::Activate(std::unique_ptr<Scene> scene) {
    if (scene_) {
        for (EngineModule* m : modules_) m->SceneEnding(*scene_);
        scene_.reset();  // everything of the old scene ends here; statics survive
    }
    scene_ = std::move(scene);
    ++activations_;
    activatedAt_ = context_.time.time;
    // Left-over time belongs to the old scene; the new one starts with no physics steps owed.
    physicsAccumulator_ = 0.0;
    context_.trace.Emit({{"ev", "scene"}, {"index", scene_->BuildIndex()}, {"name", scene_->Name()}});
    scene_->EndLoad();
    for (EngineModule* m : modules_) m->SceneActivated(*scene_);
}

void Engine::Replace(const SceneData& data) {
    std::string error;
    std::unique_ptr<Scene> scene = InstantiateScene(context_, data, error);
    if (!scene) {
        Log::Error(error);  // the current scene stays
        return;
    }
    Activate(std::move(scene));
}

void Engine::SwitchPending() {
    if (pendingIndex_) {
        // Cleared before loading, so a failed load is not retried every frame, and a switch
        // requested during activation is kept for the end of the next frame.
        const int index = *std::exchange(pendingIndex_, std::nullopt);
        SceneData data;
        std::string error;
        if (ParseEntry(ContentRoot(), *FindEntry(index), data, error))
            Replace(data);
        else
            Log::Error(error);
    }
    for (auto& load : asyncLoads_) {
        // Waiting here makes the parse finish in this frame, whatever the thread's timing.
        if (deterministicLoads_ && load->worker.joinable()) load->worker.join();
        if (!load->parsed_) continue;
        if (load->worker.joinable()) load->worker.join();
        // Only a parsed scene is held back; a failed load reports its error at once.
        if (load->data && !LoadDelayOver(*load)) continue;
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

// Whether a load held back by the load delay may take over, its progress risen meanwhile.
bool Engine::LoadDelayOver(AsyncLoad& load) const {
    if (loadDelay_ <= 0.0) return true;
    // With a delay of 0.05 and 40 objects the load is held for 2 seconds from the request, so
    // after 0.5 seconds paced_ is 0.25. A scene without objects gives 0, hence the guard before
    // dividing.
    const double held = loadDelay_ * static_cast<double>(load.objects_);
    const double elapsed = context_.time.time - load.requestedAt_;
    load.paced_ = held > 0.0 ? static_cast<float>(std::min(1.0, elapsed / held)) : 1.0f;
    return elapsed + 1e-9 >= held;
}

void Engine::Frame(double dt) {
    Time& time = context_.time;
    ++time.frameCount;
    time.deltaTime = static_cast<float>(dt);
    time.frameLength = dt;
    time.time += dt;
    context_.trace.SetClock(time.time, time.frameCount);

    Run(Stage::Input);
    if (scene_) {
        scene_->RunStarts();
        Flush();
        physicsAccumulator_ += dt;
        const double step = time.fixedDeltaTime;
        // With a step of 0.02 and a frame of 0.05, two steps run and 0.01 carries over to the next
        // frame. The small tolerance keeps rounding from putting off a step that is due.
        for (int steps = 0; physicsAccumulator_ + 1e-9 >= step; ++steps) {
            if (steps == kMaxPhysicsStepsPerFrame) {
                // Drops the backlog after a very long frame, so that later frames need not catch
                // up.
                physicsAccumulator_ = 0.0;
                break;
            }
            physicsAccumulator_ -= step;
            time.inPhysicsStep = true;
            scene_->RunPhysicsTicks();
            Flush();
            Run(Stage::PhysicsStep);
            time.inPhysicsStep = false;
            Run(Stage::PhysicsStepEnd);
        }
        scene_->RunTicks();
        // Flushing after each phase means objects destroyed in one are cleared before the next
        // runs.
        Flush();
        scene_->ResumeSequences();
        Flush();
        scene_->RunLateTicks();
        Flush();
    }
    Run(Stage::Animation);
    Run(Stage::Audio);
    Run(Stage::Render);
    Run(Stage::Interface);
    Run(Stage::Present);
    if (scene_) {
        scene_->ResumeEndOfFrameSequences();
        Flush();
    }
    Run(Stage::EndOfFrame);
    // Last, so every stage of a frame sees the same scene; a new scene gets its starts in the next
    // frame.
    SwitchPending();
}

void Engine::SetFocus(bool focused) {
    for (EngineModule* m : modules_) m->FocusChanged(focused);
}

}  // namespace nc
