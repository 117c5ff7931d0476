// Where the game's behaviour is wired: every link of a scene's objects and every call its events
// make (interface events, cutscene calls, animation clip events), read by loading the scene the way
// the game does, without starting it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace nc::wiring {

// A field of a component that points at an object or a component.
struct Link {
    std::string place;      // "scenes/bedroom.json:120:9", with the prefab it comes from, if any
    std::string object;     // the path of the object that holds the field
    std::string component;  // the field's component type
    std::string field;
    std::string target;  // "#Path" for an object, "#Path:Type" for a component
};

// One call of an event: a button's onClick, a cutscene's calls at a time, a clip's event.
struct Call {
    std::string place;
    std::string object;     // the object whose event it is
    std::string component;  // the component that holds the event (Button, CutscenePlayer, Animator)
    std::string event;      // the event field ("onClick"), or "cutscene", or "clip"
    std::string when;       // for a cutscene or a clip: "at 9.25 s"
    std::string target;     // "#Path:Type"
    std::string type;       // the target's component type
    std::string op;
    std::string arg;  // the argument as JSON text, "null" for none
};

struct SceneWiring {
    std::string file;
    std::vector<Link> links;
    std::vector<Call> calls;
    // What does not hold together, each naming file and object: a file that does not load (the
    // scene loader stops at its first error), a cutscene or clip call that would not bind.
    std::vector<std::string> problems;
};

// Loads a scene file (relative to the content folder) and reads its wiring. Prefabs are read where
// scenes use them, with their overrides and added components: many link to objects of the scene
// around them, so on their own they would not hold together.
SceneWiring ReadSceneWiring(const std::filesystem::path& contentRoot, const std::string& file);

// The scene files of the catalogue, in build order.
bool CatalogueScenes(const std::filesystem::path& contentRoot, std::vector<std::string>& files,
                     std::string& error);

// A file given on the command line: a catalogue scene by build index or name, or a content path.
bool ResolveSceneArgument(const std::filesystem::path& contentRoot, const std::string& argument,
                          std::string& file, std::string& error);

// One line each, for people and for grep:
//   scenes/mainmenu.json:88:13  Canvas/Main/PlayButton  Button.onClick ->
//   #Menu:MainMenuManager.PlayGame(null) cutscenes/end.json:60:5  Timeline  CutscenePlayer.cutscene at 9.25 s
//   -> #Door/Slam:SoundSource.Play(null) scenes/bedroom.json:40:9  Player  FirstPersonController.npcai ->
//   #Creature:NpcAI
std::string FormatCall(const Call& call);
std::string FormatLink(const Link& link);

}  // namespace nc::wiring
