// Every content format refuses the same damage with the one form of message, placed in its file.
#include "CoreFixtures.h"

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/NoiseProfile.h"
#include "engine/audio/MixerLayout.h"
#include "engine/core/SceneLoader.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Lightmaps.h"
#include "engine/render/QualitySettings.h"
#include "engine/timeline/CutsceneAsset.h"
#include "engine/ui/StringTable.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>

namespace nc::test {
namespace {

// Reads `text` as the format would from `file`; the message, or empty when it loads.
using Loader = std::function<std::string(const ContentDir&, const std::string& text)>;

// Serves the readers that open a file themselves, so the text has to be on disk before read is
// called with the full path. The result and the message are folded into one string: empty on
// success, the message on failure.
std::string FromFile(const ContentDir& content, const std::string& file, const std::string& text,
                     const std::function<bool(const std::filesystem::path&, std::string&)>& read) {
    content.Write(file, text);
    std::string error;
    return read(content.Root() / file, error) ? std::string() : error;
}

// Serves the readers that take a parsed document, so no file is needed and name is there for the
// messages. Bad syntax is refused by Parse before read is called; wrong or missing keys and values
// are left for read to refuse. The document is held by a shared pointer because some readers take
// it in that form, while others are passed the object itself.
std::string FromDocument(const std::string& name, const std::string& text,
                         const std::function<bool(std::shared_ptr<JsonDocument>, std::string&)>& read) {
    auto doc = std::make_shared<JsonDocument>();
    std::string error;
    if (!doc->Parse(text, name, error)) return error;
    return read(doc, error) ? std::string() : error;
}

// The name is the key by which a Damage row picks its loader, so the two tables must spell it
// alike.
struct Format {
    const char* name;
    Loader load;
};

// Each loader brings its own reader to the same shape, text in and message out, and drops whatever
// was loaded. An empty result means that the text was accepted, which the damage test counts as a
// failure because a damaged file must give a message.
const Format kFormats[] = {
    {"catalogue",
     [](const ContentDir& c, const std::string& text) {
         // The engine looks for the catalogue at this path under its root, so the file has to be
         // there before LoadCatalogue runs. Building the engine anew for each text keeps the rows
         // apart.
         c.Write("scenes/catalogue.json", text);
         Engine engine(c.Root());
         std::string error;
         return engine.LoadCatalogue(error) ? std::string() : error;
     }},
    {"quality presets",
     [](const ContentDir&, const std::string& text) {
         // Parse needs these two as outputs, but just its success and its message count here. It
         // is given the text itself, so "quality.json" is a name for the messages and not a file
         // on disk.
         std::vector<QualityPreset> presets;
         int level = 0;
         std::string error;
         return QualitySettings::Parse(text, "quality.json", presets, level, error) ? std::string() : error;
     }},
    {"noise profile",
     [](const ContentDir&, const std::string& text) {
         return FromDocument("noise.json", text, [](std::shared_ptr<JsonDocument> doc, std::string& error) {
             // This is the format's own reader, not the helper of the same name that calls it. It
             // signals failure with null, and the comparison turns that into the yes or no the
             // helper expects.
             return NoiseProfile::FromDocument(*doc, error) != nullptr;
         });
     }},
    {"lightmap record",
     [](const ContentDir& c, const std::string& text) {
         return FromFile(c, "lightmaps/room.json", text,
                         [](const std::filesystem::path& file, std::string& error) {
                             LightmapRecord record;
                             // Read takes the path to open and, apart from it, the name to use in
                             // messages, so the expected places start with lightmaps/room.json.
                             return record.Read(file, "lightmaps/room.json", error);
                         });
     }},
    {"string table",
     [](const ContentDir& c, const std::string& text) {
         return FromFile(c, "translations/en.json", text,
                         [](const std::filesystem::path& file, std::string& error) {
                             ui::StringTable table;
                             // Load is given the full path and no short name. The expected message
                             // starts at translations/en.json, which works because the test looks
                             // for it anywhere in the error.
                             return table.Load(file, error);
                         });
     }},
    {"scene",
     [](const ContentDir& c, const std::string& text) {
         SceneData data;
         std::string error;
         // Stops after parsing, without an engine or InstantiateScene, so wrong keys, types and
         // ranges in the objects have to be caught while the text is read.
         return ParseSceneText(c.Root(), "scenes/test.json", text, data, error) ? std::string() : error;
     }},
    {"cutscene",
     [](const ContentDir&, const std::string& text) {
         return FromDocument("intro.json", text, [](std::shared_ptr<JsonDocument> doc, std::string& error) {
             return CutsceneAsset::FromDocument(doc, error) != nullptr;
         });
     }},
    {"mixer layout",
     [](const ContentDir& c, const std::string& text) {
         return FromFile(c, "audio/mixer.json", text,
                         [](const std::filesystem::path& file, std::string& error) {
                             return MixerLayout::Decode(file, error) != nullptr;
                         });
     }},
    {"animation clip",
     [](const ContentDir&, const std::string& text) {
         return FromDocument("wave.json", text, [](std::shared_ptr<JsonDocument> doc, std::string& error) {
             return AnimationClip::FromDocument(doc, error) != nullptr;
         });
     }},
    {"animator controller",
     [](const ContentDir& c, const std::string& text) {
         return FromDocument("walker.json", text,
                             [&c](std::shared_ptr<JsonDocument> doc, std::string& error) {
                                 // This reader also takes the content root, hence the capture of
                                 // c. Holding it by reference is enough because the helper calls
                                 // the function before it returns.
                                 return AnimatorController::FromDocument(*doc, c.Root(), error) != nullptr;
                             });
     }},
    {"input script",
     [](const ContentDir&, const std::string& text) {
         std::string error;
         // A script has one JSON value to a line, and the place gives the line within the whole
         // text: "soon" in the second line of the "wrong type" row is at qa.jsonl:2:7.
         return ScriptedInput::Parse(text, "qa.jsonl", error) ? std::string() : error;
     }},
    {"recorded session",
     [](const ContentDir&, const std::string& text) {
         std::string error;
         // Scripts and recordings go through the same Parse under different names. What differs is
         // the text: the recorded rows in the damage table have an "f" key in each line and the
         // script rows have none.
         return ScriptedInput::Parse(text, "rec.jsonl", error) ? std::string() : error;
     }},
};

// Each format's damaged files, each with the start of the message it must give: where, then what.
struct Damage {
    // Must equal a name in kFormats. A row that matches none ends the whole test at the assertion,
    // so the rows after it don't run.
    const char* format;
    // Shown in the trace when a row fails, and not used to choose a check. A kind may come several
    // times for one format, as "out of range" does for the scene.
    const char* kind;
    const char* text;
    // May end before the message does, once the row has made its point; the pattern in the test
    // covers the rest of the form.
    const char* message;
};

// Columns count from 1 and point at the value at fault, also for an unknown key: in {"scenes": [],
// "extra": 1} column 25 is the 1. A missing key has no value, so the place is the object that
// lacks it, column 13 in the catalogue's row. "out of range" covers the limits of the number type,
// where 2147483648 is one above the largest 32-bit int and 1e39 is above the largest float, and
// the format's own limits, such as a duration of 0 or a default of -90 decibels.
const Damage kDamage[] = {
    {"catalogue", "wrong type", R"({"scenes": [{"index": "one", "name": "a", "file": "scenes/a.json"}]})",
     "scenes/catalogue.json:1:23: index: got the string 'one' (expected a whole number"},
    {"catalogue", "unknown key", R"({"scenes": [], "extra": 1})",
     "scenes/catalogue.json:1:25: extra: unknown key 'extra' (expected one of scenes)"},
    {"catalogue", "missing key", R"({"scenes": [{"index": 0, "name": "a"}]})",
     "scenes/catalogue.json:1:13: [0]: missing key 'file' (expected an object with index, name, file)"},
    {"catalogue", "out of range",
     R"({"scenes": [{"index": 99999999999, "name": "a", "file": "scenes/a.json"}]})",
     "scenes/catalogue.json:1:23: index: got 99999999999 (expected a whole number from -2147483648 to "
     "2147483647)"},
    {"catalogue", "bad syntax", "{\"scenes\": [\n  {\"index\": 0,}]}",
     "scenes/catalogue.json:2:15: syntax error"},
    {"quality presets", "wrong type", R"({"presets": [{"name": "low", "shadows": 1}]})",
     "quality.json:1:41: shadows: got 1 (expected true or false)"},
    {"quality presets", "unknown key", R"({"presets": [{"name": "low", "bloom": 1}]})",
     "quality.json:1:39: bloom: unknown key 'bloom' (expected one of name, renderScale,"},
    {"quality presets", "missing key", R"({"presets": [{"msaa": 2}]})",
     "quality.json:1:14: [0]: missing key 'name' (expected an object with name)"},
    {"quality presets", "out of range", R"({"presets": [{"name": "low", "renderScale": 1e39}]})",
     "quality.json:1:45: renderScale: got 1e+39 (expected a number within the range of a float)"},
    {"quality presets", "bad syntax", "{\"presets\": [\n\n  {\"name\": low}]}",
     "quality.json:3:12: syntax error"},
    {"noise profile", "wrong type", R"({"position": {"x": [{"frequency": "1", "amplitude": 0.1}]}})",
     "noise.json:1:35: frequency: got the string '1' (expected a number)"},
    {"noise profile", "unknown key", R"({"position": {"w": []}})",
     "noise.json:1:20: w: unknown key 'w' (expected one of x, y, z)"},
    {"noise profile", "missing key", R"({"rotation": {"y": [{"frequency": 1}]}})",
     "noise.json:1:21: [0]: missing key 'amplitude' (expected an object with frequency, amplitude)"},
    {"noise profile", "out of range", R"({"position": {"x": [{"frequency": 1, "amplitude": -1e300}]}})",
     "noise.json:1:51: amplitude: got -1e+300 (expected a number within the range of a float)"},
    {"noise profile", "bad syntax", "{\"position\": {\"x\": [}}", "noise.json:1:21: syntax error"},
    {"lightmap record", "wrong type",
     R"({"inputHash": 7, "texelsPerMetre": 8, "atlases": [], "renderers": []})",
     "lightmaps/room.json:1:15: inputHash: got 7 (expected a string)"},
    {"lightmap record", "unknown key",
     R"({"inputHash": "h", "texelsPerMetre": 8, "atlases": [], "renderers": [], "mode": 1})",
     "lightmaps/room.json:1:81: mode: unknown key 'mode'"},
    {"lightmap record", "missing key", R"({"inputHash": "h", "atlases": [], "renderers": []})",
     "lightmaps/room.json:1:1: missing key 'texelsPerMetre' (expected an object with inputHash, "
     "texelsPerMetre,"},
    {"lightmap record", "out of range",
     R"({"inputHash": "h", "texelsPerMetre": 8, "atlases": ["a.png"], "renderers": [
         {"path": "A", "index": 2147483648, "scaleOffset": [1, 1, 0, 0]}]})",
     "lightmaps/room.json:2:33: index: got 2147483648 (expected a whole number from -2147483648 to "
     "2147483647)"},
    {"lightmap record", "bad syntax", "{\"inputHash\": \"h\"\n \"atlases\": []}",
     "lightmaps/room.json:2:10: syntax error"},
    {"string table", "wrong type", R"({"menu.play": 3})",
     "translations/en.json:1:15: menu.play: got 3 (expected a string)"},
    {"string table", "out of range", R"({"menu.play": 1e999})",
     "translations/en.json:1:15: number out of range: 1e999 (expected a number within the range of a "
     "double)"},
    {"string table", "bad syntax", "{\"menu.play\": \"Play\",\n}", "translations/en.json:2:1: syntax error"},
    {"scene", "wrong type", R"({"objects": [{"name": "A", "layer": "3"}]})",
     "scenes/test.json:1:37: object A: field layer: got the string '3' (expected a whole number)"},
    {"scene", "unknown key", R"({"objects": [{"name": "A", "colour": 1}]})",
     "scenes/test.json:1:38: object A: unknown key 'colour' (expected one of name, tag,"},
    {"scene", "missing key", R"({"objects": [{"tag": "A"}]})",
     "scenes/test.json:1:14: object at top level: missing key 'name' (expected an object with a name)"},
    {"scene", "out of range", R"({"objects": [{"name": "A", "position": [0, 1e39, 0]}]})",
     "scenes/test.json:1:40: object A: field position: got 1e+39 (expected a number within the range of a "
     "float)"},
    {"scene", "out of range", R"({"objects": [{"name": "A", "layer": 2147483648}]})",
     "scenes/test.json:1:37: object A: field layer: got 2147483648 (expected a whole number from -2147483648 "
     "to 2147483647)"},
    {"scene", "out of range",
     R"({"objects": [{"name": "A", "children": [{"name": "B", "scale": [1e39, 1, 1]}]}]})",
     "scenes/test.json:1:64: object A/B: field scale: got 1e+39 (expected a number within the range of a "
     "float)"},
    {"scene", "out of range", R"({"objects": [{"name": "A", "layer": 1e999}]})",
     "scenes/test.json:1:37: number out of range: 1e999 (expected a number within the range of a double)"},
    {"scene", "bad syntax", "{\"objects\": [\n {\"name\" \"A\"}]}", "scenes/test.json:2:12: syntax error"},
    {"cutscene", "wrong type", R"({"duration": "long"})",
     "intro.json:1:14: duration: got the string 'long' (expected a number)"},
    {"cutscene", "unknown key", R"({"duration": 1, "length": 2})",
     "intro.json:1:27: length: unknown key 'length' (expected one of duration, tracks)"},
    {"cutscene", "missing key", R"({"duration": 1, "tracks": [{"type": "activation", "target": "A"}]})",
     "intro.json:1:28: [0]: missing key 'on' (expected an activation track with \"on\""},
    {"cutscene", "out of range", R"({"duration": 1e39})",
     "intro.json:1:14: duration: got 1e+39 (expected a number within the range of a float)"},
    {"cutscene", "out of range", R"({"duration": 0})",
     "intro.json:1:14: duration: got 0 (expected a duration above 0 seconds)"},
    {"cutscene", "bad syntax", "{\"duration\": 1,,}", "intro.json:1:16: syntax error"},
    {"mixer layout", "wrong type",
     R"({"mixers": [{"name": "M"}], "groups": [{"name": "Master", "mixer": "M", "reverb": 1}]})",
     "audio/mixer.json:1:83: reverb: got 1 (expected true or false)"},
    {"mixer layout", "unknown key", R"({"mixers": [{"name": "M"}], "groups": [], "buses": []})",
     "audio/mixer.json:1:52: buses: unknown key 'buses' (expected one of mixers, groups)"},
    {"mixer layout", "missing key", R"({"mixers": [{"name": "M"}], "groups": [{"name": "Master"}]})",
     "audio/mixer.json:1:40: [0]: missing key 'mixer' (expected an object with name, mixer)"},
    {"mixer layout", "out of range",
     R"({"mixers": [{"name": "M", "parameters": [{"name": "V", "group": "Master", "default": 1e39}]}],
         "groups": [{"name": "Master", "mixer": "M"}]})",
     "audio/mixer.json:1:86: default: got 1e+39 (expected a number within the range of a float)"},
    {"mixer layout", "out of range",
     R"({"mixers": [{"name": "M", "parameters": [{"name": "V", "group": "Master", "default": -90}]}],
         "groups": [{"name": "Master", "mixer": "M"}]})",
     "audio/mixer.json:1:86: default: got -90 (expected decibels from -80 to 20)"},
    {"mixer layout", "bad syntax", "{\"mixers\": [\n\n\n  {\"name\": \"M\"]}",
     "audio/mixer.json:4:15: syntax error"},
    {"animation clip", "wrong type", R"({"loop": 1})",
     "wave.json:1:10: loop: got 1 (expected true or false)"},
    {"animation clip", "wrong type",
     R"({"tracks": [{"property": "scale", "keys": [{"t": 0, "v": [1, 1, 1], "ease": "bounce"}]}]})",
     "wave.json:1:77: ease: got the string 'bounce' (expected one of linear, step, smooth, in, out)"},
    {"animation clip", "unknown key", R"({"length": 1, "speed": 2})",
     "wave.json:1:24: speed: unknown key 'speed' (expected one of length, loop, tracks, events, animation)"},
    {"animation clip", "missing key", R"({"events": [{"op": "Step"}]})",
     "wave.json:1:13: [0]: missing key 't' (expected an object with t, op)"},
    {"animation clip", "out of range",
     R"({"tracks": [{"property": "position", "keys": [{"t": 0, "v": [0, 1e39, 0]}]}]})",
     "wave.json:1:61: v: got 1e+39 (expected a number within the range of a float)"},
    {"animation clip", "out of range",
     R"({"tracks": [{"property": "position", "keys": [{"t": -1, "v": [0, 0, 0]}]}]})",
     "wave.json:1:53: t: got -1 (expected a time \"t\" of 0 or more seconds)"},
    {"animation clip", "bad syntax", "{\"loop\": true\n\"length\": 1}", "wave.json:2:8: syntax error"},
    {"animator controller", "wrong type", R"({"states": [{"name": "A", "speed": "fast"}]})",
     "walker.json:1:36: speed: got the string 'fast' (expected a number)"},
    {"animator controller", "unknown key", R"({"states": [{"name": "A"}], "layers": []})",
     "walker.json:1:39: layers: unknown key 'layers' (expected one of parameters, states, default, "
     "transitions)"},
    {"animator controller", "missing key", R"({"states": [{"clip": "a.json"}]})",
     "walker.json:1:13: [0]: missing key 'name' (expected an object with name)"},
    {"animator controller", "out of range",
     R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "blend": -1}]})",
     "walker.json:1:79: blend: got -1 (expected a blend of 0 or more seconds)"},
    {"animator controller", "bad syntax", "{\"states\": [\n{\"name\": \"A\"},]}",
     "walker.json:2:15: syntax error"},
    {"input script", "wrong type", "{\"t\": 0, \"key\": \"e\"}\n{\"t\": \"soon\", \"key\": \"e\"}",
     "qa.jsonl:2:7: t: got the string 'soon' (expected a number of seconds, at least 0)"},
    {"input script", "unknown key", R"({"key": "e", "hodl": 2})",
     "qa.jsonl:1:22: hodl: unknown key 'hodl' (expected one of t, scene, when, key,"},
    {"input script", "unknown key", R"({"key": "e", "to": [0, 0]})",
     "qa.jsonl:1:20: to: unknown key 'to' for 'key' (expected a key that 'key' takes)"},
    {"input script", "missing key", R"({"set": "Probe.number"})",
     "qa.jsonl:1:1: missing key 'value' (expected a 'value' for 'set')"},
    {"input script", "out of range", R"({"move": [1e39, 0]})",
     "qa.jsonl:1:10: move: got 1e+39 (expected a number within the range of a float)"},
    {"input script", "out of range", R"({"t": 1e999, "key": "e"})",
     "qa.jsonl:1:7: number out of range: 1e999 (expected a number within the range of a double)"},
    {"input script", "out of range", R"({"click": "tag:x", "index": 2147483648})",
     "qa.jsonl:1:29: index: got 2147483648 (expected a whole number from -2147483648 to 2147483647)"},
    {"recorded session", "wrong type", R"({"f": 1, "key": "w", "down": "yes"})",
     "rec.jsonl:1:30: down: got the string 'yes' (expected true or false)"},
    {"recorded session", "unknown key", R"({"f": 1, "wheel": [0, 1], "key": "w"})",
     "rec.jsonl:1:19: wheel: unknown key 'wheel' in a key line (expected one of f, key, down)"},
    {"recorded session", "missing key", R"({"f": 1, "finger": 2, "at": [0, 0]})",
     "rec.jsonl:1:1: missing key 'phase' (expected a finger line with f, finger, at, phase)"},
    {"recorded session", "out of range",
     R"({"f": 1, "finger": 9223372036854775808, "at": [0, 0], "phase": "up"})",
     "rec.jsonl:1:20: finger: got 9223372036854775808 (expected a whole number from -9223372036854775808 to "
     "9223372036854775807)"},
    {"recorded session", "wrong type", R"({"f": 1, "dt": "0.02"})",
     "rec.jsonl:1:16: dt: got the string '0.02' (expected a number)"},
    {"recorded session", "out of range", R"({"f": 1, "dt": 1e999})",
     "rec.jsonl:1:16: number out of range: 1e999 (expected a number within the range of a double)"},
    {"recorded session", "bad syntax", "{\"f\": 1, \"dt\": 0.02}\n{\"f\": 2 \"dt\": 0.02}",
     "rec.jsonl:2:12: syntax error"},
    {"input script", "bad syntax", "{\"key\": \"e\"}\n{\"key\" \"e\"}", "qa.jsonl:2:10: syntax error"},
};

// Finds the loader for each row by name and checks the message twice, for its content and for its
// form. A format is tested just through its rows in kDamage, so a new entry in kFormats needs rows
// of its own.
TEST(SchemaTest, EveryFormatGivesTheOneFormOfMessageForTheSameDamage) {
    // "file:line:column: what is wrong (expected ...)"; a catalogue's message is led by its folder.
    const std::regex oneForm(R"(\S+:\d+:\d+: .+ \(expected .+\)$)");
    ContentDir content("schema");
    for (const Damage& d : kDamage) {
        const Format* format = nullptr;
        // Compares through std::string, since == on two char pointers would compare addresses and
        // not the text.
        for (const Format& f : kFormats)
            if (std::string(f.name) == d.format) format = &f;
        // Ends the test instead of going on, because the next line calls through the pointer.
        ASSERT_NE(format, nullptr) << d.format;
        const std::string error = format->load(content, d.text);
        // The trace lasts until the end of this turn of the loop, so both checks after it print
        // the format, the kind and the text when they fail.
        SCOPED_TRACE(std::string(d.format) + ", " + d.kind + ": " + d.text);
        // Fails as well when the file loaded, because the error is then empty and no fragment can
        // be found in it.
        EXPECT_NE(error.find(d.message), std::string::npos)
            << "got:    " << error << "\nwanted: " << d.message;
        // This check is what makes a syntax error say what was expected: the rows for bad syntax
        // give their message just as far as "syntax error".
        EXPECT_TRUE(std::regex_search(error, oneForm)) << error;
    }
}

// The committed content of the formats read as records: a controller is told from a clip by its
// states, as the scenes that name them do.
TEST(SchemaTest, EveryCommittedClipControllerCutsceneAndMixerFileReads) {
    const std::filesystem::path root = NC_CONTENT_DIR;
    std::string error;
    // The mixer layout is a single file at a path that the class itself gives, so it is read
    // outside the loop over the folders.
    EXPECT_NE(MixerLayout::Decode(root / MixerLayout::kFile, error), nullptr) << error;
    int files = 0;
    for (const char* folder : {"anim", "cutscenes"}) {
        // Visits the direct entries and doesn't go down into subfolders. A folder that doesn't
        // exist throws, which fails the test.
        for (const auto& entry : std::filesystem::directory_iterator(root / folder)) {
            SCOPED_TRACE(entry.path().string());
            // Read here to see which keys the file has; the decoders after it are given the path
            // and not this document.
            JsonDocument doc;
            // An assertion and not an expectation, because the keys under Root are looked at next
            // and that needs a document that was read.
            ASSERT_TRUE(doc.ReadFile(entry.path(), entry.path().filename().string(), error)) << error;
            ++files;
            // Cutscenes are told by their folder, while anim holds clips and controllers side by
            // side, so there the "states" key decides. A controller without that key would be read
            // as a clip.
            if (std::string(folder) == "cutscenes")
                EXPECT_NE(CutsceneAsset::Decode(entry.path(), error), nullptr) << error;
            else if (doc.Root().contains("states"))
                EXPECT_NE(AnimatorController::Decode(entry.path(), error), nullptr) << error;
            else
                EXPECT_NE(AnimationClip::Decode(entry.path(), error), nullptr) << error;
        }
    }
    // Without this check, empty folders would let the test pass with no clip, controller or
    // cutscene read. The count covers both folders together, so one of them may be empty.
    EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace nc::test
