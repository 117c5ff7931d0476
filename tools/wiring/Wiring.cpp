// Reads a scene's wiring from the loaded scene: the registry says which fields are links and
// events, the loaded objects say what they point at.
#include "Wiring.h"

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneLoader.h"
#include "engine/timeline/CutscenePlayer.h"

#include <algorithm>
#include <sstream>

namespace nc::wiring {

namespace {

// "place: where: what", the problem placed in the file that holds it.
std::string Problem(const JsonDocument& doc, const Json::json_pointer& at, const std::string& where,
                    const std::string& what) {
    // The place has to come first: InContent finds the document's name just at the start of the
    // text.
    return doc.Place(at) + ": " + where + ": " + what;
}

// Gives a component as its owner's path and type, an object as its path alone: a Light on Lamp
// reads "#Lamp:Light", Lamp itself "#Lamp". What isn't a Component is cast to SceneObject
// unchecked, so a third kind of link target would need its own branch before the cast.
std::string LinkText(const Object& target) {
    if (const auto* c = dynamic_cast<const Component*>(&target))
        return "#" + c->Owner().Path() + ":" + c->GetType().name;
    return "#" + static_cast<const SceneObject&>(target).Path();
}

// The engine names an asset's document by its file name alone; a tool's reader wants the path
// under the content folder.
std::string InContent(std::string text, const JsonDocument& doc, const std::string& path) {
    // With name "door.json" and path "cutscenes/door.json", "door.json: x" becomes
    // "cutscenes/door.json: x". A text that starts otherwise comes back unchanged, and later
    // mentions of the name stay as they are.
    if (text.starts_with(doc.Name())) text.replace(0, doc.Name().size(), path);
    return text;
}

// The stream drops trailing zeros, so 1.5 gives "1.5 s" and 2.0 gives "2 s", where std::to_string
// would print six decimals.
std::string Seconds(float t) {
    std::ostringstream s;
    s << t << " s";
    return s.str();
}

// Walks the parsed data and the live scene together: the data knows where a thing stands in the
// file, the live object what its links resolved to. It holds references only, so all three
// arguments must outlive it, and it appends to the result without clearing it.
class Reader {
public:
    Reader(const SceneData& data, Scene& scene, SceneWiring& out) : data_(data), scene_(scene), out_(out) {}

    void Read() {
        const std::vector<SceneObject*> roots = scene_.Roots();
        // Both sizes bound the walk, so it stops at the end of the shorter list.
        for (std::size_t i = 0; i < data_.objects.size() && i < roots.size(); ++i)
            ReadObject(data_.objects[i], *roots[i]);
    }

private:
    // The loader made the objects in the order of their data, so the two trees walk side by side.
    void ReadObject(const ObjectData& data, SceneObject& object) {
        // An object's own components come before its children, which keeps the rows in depth-first
        // order.
        const auto& components = object.Components();
        for (std::size_t i = 0; i < data.components.size() && i < components.size(); ++i)
            ReadComponent(data.components[i], *components[i]);
        const auto& children = object.GetTransform().Children();
        for (std::size_t i = 0; i < data.children.size() && i < children.size(); ++i)
            ReadObject(data.children[i], children[i]->Owner());
    }

    // Inside a prefab the loader places everything at the instance: say which prefab it came from.
    std::string PlaceOf(const ComponentData& data) const {
        const Json::json_pointer at(data.pointer);
        std::string place = data_.source->Place(at);
        const Json& root = data_.source->Root();
        // A component in an object's own list has a pointer like ".../components/0", whose parent
        // ends in "components", so it gets no prefab note. The empty pointer is tested first
        // because back() throws on one.
        const bool inPrefab = at.empty() || at.parent_pointer().back() != "components";
        // contains() goes before at(), which throws when the pointer leads nowhere.
        if (inPrefab && root.contains(at) && root.at(at).is_object() && root.at(at).contains("prefab") &&
            root.at(at)["prefab"].is_string())
            place += " (prefab " + root.at(at)["prefab"].get<std::string>() + ")";
        return place;
    }

    void ReadComponent(const ComponentData& data, const Component& component) {
        const std::string place = PlaceOf(data);
        const std::string object = component.Owner().Path();
        const std::string type = component.GetType().name;
        for (const FieldInfo& field : component.GetType().fields) {
            // A field can hold several targets and gives one row for each. The pointers are
            // dereferenced untested, so field.links has to leave out empty links.
            if (field.links)
                for (const Object* target : field.links(component))
                    out_.links.push_back({place, object, type, field.name, LinkText(*target)});
            // Calls held in a field have no time, hence the empty "when", which FormatCall then
            // leaves out.
            if (field.calls) AddCalls(place, component, field.name, "", *field.calls(component));
        }
        // These two kinds also refer to assets with calls of their own, which the loop over the
        // fields doesn't open.
        if (const auto* player = dynamic_cast<const CutscenePlayer*>(&component)) ReadCutscene(*player);
        if (const auto* animator = dynamic_cast<const Animator*>(&component)) ReadAnimator(*animator);
    }

    // Expects a list whose links are already resolved, since it asks each call's target for its
    // owner. The source is the component that fires the event, not the one that receives it.
    void AddCalls(const std::string& place, const Component& source, const std::string& event,
                  const std::string& when, const EventList& list) {
        for (const EventCall& call : list.Calls())
            out_.calls.push_back({place, source.Owner().Path(), source.GetType().name, event, when,
                                  "#" + call.target->Owner().Path() + ":" + call.typeName, call.typeName,
                                  call.opName, call.arg});
    }

    // A cutscene binds its tracks when it plays: bind them here as it would, so that a renamed
    // object or a wrong call shows before anyone plays it.
    void ReadCutscene(const CutscenePlayer& player) {
        if (!player.cutscene) return;
        const CutsceneAsset& cutscene = *player.cutscene;
        const JsonDocument& doc = *cutscene.source;
        const std::string& path = cutscene.Path();
        const std::string where = "scene " + data_.file + ": object " + player.Owner().Path();
        const SceneLinks links(scene_);
        const ParseContext ctx{scene_.Context().contentRoot};
        for (const CutsceneTrack& track : cutscene.tracks) {
            // Other tracks make no calls, so they add no rows; only their target's name is looked
            // up.
            if (track.type != CutsceneTrack::Type::Calls) {
                if (!scene_.Find(track.target))
                    out_.problems.push_back(
                        InContent(Problem(doc, track.at / "target", where,
                                          "no object '" + track.target + "' in the scene"),
                                  doc, path));
                continue;
            }
            for (const CutsceneTrack::Calls& c : track.calls) {
                Apply<EventList> apply;
                EventList list;
                std::string error;
                // Two steps: Parse reads the JSON into apply, then apply fills the list, finding
                // its targets through links. If the first fails the second is skipped, so error
                // tells of the step that failed.
                if (!Codec<EventList>::Parse(doc.Root()[c.at], apply, ctx, error) ||
                    !apply(list, links, error)) {
                    out_.problems.push_back(InContent(Problem(doc, c.at, where, error), doc, path));
                    // Going on to the next call lets one run report every bad call in the track.
                    continue;
                }
                // The place is in the cutscene's file, while the row's object and component are
                // the player's.
                AddCalls(InContent(doc.Place(c.at), doc, path), player, "cutscene", "at " + Seconds(c.time),
                         list);
            }
        }
    }

    // A clip's event calls every component of the animated object that has the operation; an event
    // that none has does nothing, which is never what its author meant.
    void ReadAnimator(const Animator& animator) {
        if (!animator.controller) return;
        const SceneObject& owner = animator.Owner();
        const std::string where = "scene " + data_.file + ": object " + owner.Path();
        // Clips are named relative to their controller's folder.
        const std::filesystem::path clipFolder =
            std::filesystem::path(animator.controller->Path()).parent_path();
        const SceneLinks links(scene_);
        const ParseContext ctx{scene_.Context().contentRoot};
        std::vector<const AnimationClip*> seen;
        for (const AnimatorState& state : animator.controller->states) {
            const AnimationClip* clip = state.clip.get();
            // States may share a clip; without this its events and problems would be listed once
            // for each state.
            if (!clip || std::find(seen.begin(), seen.end(), clip) != seen.end()) continue;
            seen.push_back(clip);
            const std::string path = (clipFolder / clip->Path()).generic_string();
            const JsonDocument& doc = *clip->source;
            for (const ClipEvent& e : clip->events) {
                const std::string when = "at " + Seconds(e.time);
                bool heard = false;
                for (const auto& c : owner.Components()) {
                    const OpInfo* op = c->GetType().FindOp(e.op);
                    if (!op) continue;
                    // Set before the argument is bound, so a bad argument is reported as that
                    // alone and not also as an operation nobody has.
                    heard = true;
                    Apply<Invoker> apply;
                    Invoker invoke;
                    std::string error;
                    // The invoker is filled only to prove that the argument binds; it is never
                    // called here.
                    if (!op->bind(e.arg, apply, ctx, error) || !apply(invoke, links, error)) {
                        out_.problems.push_back(InContent(
                            Problem(doc, e.at, where, c->GetType().name + "." + e.op + ": " + error), doc,
                            path));
                        continue;
                    }
                    // The argument is written as JSON, so a string keeps its quotes.
                    out_.calls.push_back({InContent(doc.Place(e.at), doc, path), owner.Path(), "Animator",
                                          "clip", when, "#" + owner.Path() + ":" + c->GetType().name,
                                          c->GetType().name, e.op, e.arg.dump()});
                }
                if (!heard)
                    out_.problems.push_back(InContent(
                        Problem(doc, e.at, where,
                                "event '" + e.op + "': no component of the object has this operation"),
                        doc, path));
            }
        }
    }

    const SceneData& data_;
    Scene& scene_;
    SceneWiring& out_;
};

}  // namespace

// Failure shows only in the problems: if the scene can't be parsed or instantiated, the result
// holds the file name and that one error.
SceneWiring ReadSceneWiring(const std::filesystem::path& contentRoot, const std::string& file) {
    SceneWiring out;
    out.file = file;
    SceneData data;
    std::string error;
    if (!ParseSceneFile(contentRoot, file, data, error)) {
        out.problems.push_back(error);
        return out;
    }
    // Declared before the scene, so it is destroyed after the scene that was built from its
    // context.
    Engine engine(contentRoot);
    std::unique_ptr<Scene> scene = InstantiateScene(engine.Context(), data, error);
    if (!scene) {
        out.problems.push_back(error);
        return out;
    }
    Reader(data, *scene, out).Read();
    return out;
}

// Appends to files without clearing it, and adds nothing when the catalogue fails to load.
bool CatalogueScenes(const std::filesystem::path& contentRoot, std::vector<std::string>& files,
                     std::string& error) {
    Engine engine(contentRoot);
    if (!engine.LoadCatalogue(error)) return false;
    for (const SceneEntry& entry : engine.Catalogue()) files.push_back(entry.file);
    return true;
}

bool ResolveSceneArgument(const std::filesystem::path& contentRoot, const std::string& argument,
                          std::string& file, std::string& error) {
    Engine engine(contentRoot);
    if (!engine.LoadCatalogue(error)) return false;
    // The first entry that matches in any of the three ways wins: given "2", an earlier scene
    // named "2" comes before a later one with index 2. Indices compare as text, so "02" doesn't
    // match 2.
    for (const SceneEntry& entry : engine.Catalogue())
        if (argument == entry.name || argument == std::to_string(entry.index) || argument == entry.file) {
            file = entry.file;
            return true;
        }
    // A file outside the catalogue is accepted by its ending alone; whether it exists shows when
    // it is read.
    if (argument.ends_with(".json")) {
        file = argument;
        return true;
    }
    error = "no scene '" + argument + "' in the catalogue (give a build index, a name or a file)";
    return false;
}

// Gives, after the place, "Door  Animator.clip at 1.5 s -> #Door:Lock.Open(null)". The inner
// parentheses are needed because + binds tighter than ?:.
std::string FormatCall(const Call& call) {
    return call.place + "  " + call.object + "  " + call.component + "." + call.event +
           (call.when.empty() ? "" : " " + call.when) + " -> " + call.target + "." + call.op + "(" +
           call.arg + ")";
}

// Laid out like FormatCall, with the field in place of the event and no operation after the
// target.
std::string FormatLink(const Link& link) {
    return link.place + "  " + link.object + "  " + link.component + "." + link.field + " -> " + link.target;
}

}  // namespace nc::wiring
