// Clips from files: the committed library against its manifest, damaged files, and the mixer file.
#include "AudioFixtures.h"

#include "engine/audio/AudioCodecs.h"
#include "engine/audio/AudioMixers.h"
#include "engine/audio/WavWriter.h"
#include "engine/core/Json.h"

#include <gmock/gmock.h>

#include <iterator>

namespace nc::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// NC_SOURCE_DIR has to be a string literal, because it is joined to the literal after it at
// compile time. The tests only read below this folder; what they write goes under NC_TEST_TMP.
const fs::path kContent = NC_SOURCE_DIR "/content";

// The folder is made on each call, so a caller can open the returned path for writing at once.
// Files of earlier runs are left in place.
fs::path Scratch(const std::string& name) {
    const fs::path dir = fs::path(NC_TEST_TMP) / "sound-clips";
    fs::create_directories(dir);
    return dir / name;
}

// Collects the log's error lines while it lives.
struct ErrorLog {
    // The sink captures this, so an ErrorLog must stay where it was built and not be copied or
    // moved. The members are initialised before this body runs, so lines is ready for the first
    // message.
    ErrorLog() {
        Log::SetStderrEnabled(false);
        sink = Log::AddSink([this](Log::Level level, std::string_view m) {
            if (level == Log::Level::Error) lines.emplace_back(m);
        });
    }
    // The sink goes while lines still exists, since members are destroyed after this body. This
    // also runs when an ASSERT leaves the test early. Stderr is switched on whatever its state was
    // before, so two ErrorLogs should not overlap.
    ~ErrorLog() {
        Log::RemoveSink(sink);
        Log::SetStderrEnabled(true);
    }
    int sink = 0;
    std::vector<std::string> lines;
};

// The check runs both ways: each manifest entry must decode to a clip with the listed name, length
// and channel count, and each .ogg in the folder must have an entry.
TEST(SoundLibraryTest, EveryClipMatchesTheManifestAndTheLibraryStaysSmall) {
    JsonDocument manifest;
    std::string error;
    ASSERT_TRUE(manifest.ReadFile(kContent / "sounds" / "manifest.json", "manifest.json", error)) << error;
    std::set<std::string> listed;
    for (const Json& entry : manifest.Root()["sounds"]) {
        const std::string file = entry["file"].get<std::string>();
        SCOPED_TRACE(file);
        listed.insert(file);
        std::shared_ptr<SoundClip> clip = SoundClip::Decode(kContent / "sounds" / file, error);
        // Decode returns null and fills error on failure, so the test stops here before the clip
        // is dereferenced.
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->Name(), entry["name"].get<std::string>());
        EXPECT_NEAR(clip->Length(), entry["seconds"].get<double>(), 0.01);
        EXPECT_EQ(clip->Channels(), entry["channels"].get<int>());
    }
    std::uintmax_t bytes = 0;
    for (const auto& f : fs::directory_iterator(kContent / "sounds")) {
        if (f.path().extension() != ".ogg") continue;
        EXPECT_TRUE(listed.count(f.path().filename().string())) << f.path() << " is not in the manifest";
        bytes += f.file_size();
    }
    // The limit is 8,000,000 bytes, not 8 MiB, and counts the .ogg files alone.
    EXPECT_LT(bytes, 8u * 1000 * 1000);
}

// Vorbis and float WAV decode as floats: a quiet file stays quiet (its peak is not brought to full
// scale) and a sample past full scale is clipped, not wrapped round to the other sign.
TEST(SoundClipTest, AFloatFilePlaysAtItsOwnLevel) {
    const fs::path file = Scratch("quiet-float.wav");
    std::string error;
    std::unique_ptr<WavWriter> writer = WavWriter::Create(file, 1, 48000, error);
    ASSERT_TRUE(writer) << error;
    // 0.1 times 32768 is 3276.8 and is expected as 3277, so samples round to nearest. Scaling the
    // 1.5 peak to full scale would instead turn 0.1 into about 2185, and wrapping 1.5 (49152) into
    // 16 bits would give -16384.
    const std::vector<float> samples = {0.0f, 0.1f, -0.1f, 0.05f, 1.5f, -1.5f};
    writer->Append(samples.data(), samples.size());
    ASSERT_TRUE(writer->Finish(error)) << error;

    std::shared_ptr<SoundClip> clip = SoundClip::Decode(file, error);
    ASSERT_TRUE(clip) << error;
    const std::vector<std::int16_t>& pcm = clip->Samples();
    ASSERT_EQ(pcm.size(), samples.size());
    EXPECT_EQ(pcm[1], 3277);
    EXPECT_EQ(pcm[2], -3277);
    EXPECT_EQ(pcm[3], 1638);
    EXPECT_EQ(pcm[4], 32767);
    EXPECT_EQ(pcm[5], -32768);
}

// Where Decode hands back null, Load hands back a silent clip and logs one error, so callers get a
// clip either way.
TEST(SoundClipTest, AMissingOrDamagedFileNamesItselfAndPlaysSilence) {
    WriteWav(Scratch("ok.wav"), Tone(440.0f, 0.25f));
    // The unnamed stream closes at the end of the statement, so the text is on disk before Load
    // reads the file.
    std::ofstream(Scratch("garbage.ogg")) << "this is not a sound file at all";
    std::ofstream(Scratch("empty.wav"));
    WriteWav(Scratch("three.wav"), Tone(440.0f, 0.1f), 3);
    struct Case {
        const char* file;
        const char* what;
    };
    // No step above writes missing.ogg. The file three.wav is a well-formed tone that is refused
    // only for its third channel.
    const Case cases[] = {
        {"missing.ogg", "no such sound file"},
        {"garbage.ogg", "not a readable sound file"},
        {"empty.wav", "not a readable sound file"},
        {"three.wav", "needs one or two channels"},
    };
    // With this root, "sound-clips/" plus a name reaches the files Scratch wrote, and the log is
    // expected to show that relative path.
    const fs::path root = NC_TEST_TMP;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A fresh log for each case lets the count below be exactly one.
        ErrorLog log;
        std::shared_ptr<SoundClip> clip = SoundClip::Load(root, std::string("sound-clips/") + c.file);
        ASSERT_TRUE(clip);
        EXPECT_TRUE(clip->IsSilent());
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_THAT(log.lines[0], HasSubstr(std::string("sound-clips/") + c.file + ": " + c.what));
    }
    std::shared_ptr<SoundClip> ok = SoundClip::Load(root, "sound-clips/ok.wav");
    EXPECT_FALSE(ok->IsSilent());
    EXPECT_NEAR(ok->Length(), 0.25f, 1e-4f);
    EXPECT_EQ(ok->Name(), "ok");
}

// Pages scrambled a third of the way into a clip: the header still reads, so the load goes on and
// the clip's decoder finds the damage; it is named once, at the clip's first use, and what decoded
// before it plays.
TEST(SoundClipTest, AFileDamagedFurtherInIsNamedAtFirstUseAndPlaysWhatDecoded) {
    std::ifstream in(kContent / "sounds/breath_calm.ogg", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // XOR with a nonzero value changes each byte it touches. A file of 30000 bytes is altered from
    // byte 10000 to 13999; the run stays inside the file only if that has at least 6000 bytes.
    for (std::size_t i = bytes.size() / 3; i < bytes.size() / 3 + 4000; ++i) bytes[i] ^= 0x5a;
    std::ofstream(Scratch("scrambled.ogg"), std::ios::binary) << bytes;

    Log::SetStderrEnabled(false);
    std::vector<std::string> warnings;
    // ErrorLog keeps errors alone, and this damage is a warning. The sink refers to a local
    // vector, so only EXPECTs, which do not return, stand between here and RemoveSink.
    const int sink = Log::AddSink([&](Log::Level level, std::string_view m) {
        if (level == Log::Level::Warning) warnings.emplace_back(m);
    });
    std::shared_ptr<SoundClip> clip = SoundClip::Load(NC_TEST_TMP, "sound-clips/scrambled.ogg");
    // This count is taken after Load and before Length, the first call that needs decoded samples,
    // which shows which of the two reports the damage.
    const std::size_t atLoad = warnings.size();
    EXPECT_GT(clip->Length(), 0.5f);
    EXPECT_LT(clip->Length(), 5.0f);
    EXPECT_EQ(clip->Samples().size(), clip->Frames());
    Log::RemoveSink(sink);
    Log::SetStderrEnabled(true);
    EXPECT_EQ(atLoad, 0u);
    // Length, Samples and Frames were all called, yet one warning is expected, so later uses do
    // not repeat it.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_THAT(warnings[0], HasSubstr("sound sound-clips/scrambled.ogg: "));
    EXPECT_THAT(warnings[0], HasSubstr("scrambled.ogg: damaged after "));
}

TEST(SoundClipTest, SceneFieldsReadClipsGroupsAndPresetsByName) {
    const ParseContext ctx{kContent};
    std::string error;
    {
        ErrorLog log;
        Apply<std::shared_ptr<SoundClip>> apply;
        EXPECT_TRUE(Codec<std::shared_ptr<SoundClip>>::Parse("sounds/nosuch.ogg", apply, ctx, error))
            << error;
        EXPECT_EQ(log.lines.size(), 1u) << "a missing sound is reported and the scene still loads";
    }
    Apply<std::shared_ptr<SoundClip>> apply;
    // A missing file still parses, but a path that climbs out of the content folder fails the
    // parse itself.
    EXPECT_FALSE(Codec<std::shared_ptr<SoundClip>>::Parse("../secret.ogg", apply, ctx, error));

    MixerGroup group;
    EXPECT_TRUE(Codec<MixerGroup>::Read("OnCall", group, ctx, error)) << error;
    EXPECT_EQ(group.Mixer().Name(), "CallMixer");
    EXPECT_FALSE(Codec<MixerGroup>::Read("Choir", group, ctx, error));
    // The message lists the groups of the committed mixer file in order, so adding or renaming a
    // group there means changing this text.
    EXPECT_EQ(error, "no mixer group 'Choir' in audio/mixer.json (Master, Music, SFX, OnCall, UI, Scares, Voice)");
    AudioMixer mixer;
    EXPECT_FALSE(Codec<AudioMixer>::Read(3, mixer, ctx, error));
    EXPECT_EQ(error, "expected the name of a mixer");
    ReverbPreset preset;
    EXPECT_FALSE(Codec<ReverbPreset>::Read("cathedral", preset, ctx, error));
    // Only the start of the list is compared, so presets after the first can change freely.
    EXPECT_THAT(error, HasSubstr("no reverb preset 'cathedral'; one of: generic"));
}

TEST(MixerLayoutTest, ABadMixerFileSaysWhereAndWhat) {
    // With the opening brace this prefix takes 71 characters, and the columns expected below count
    // on that. In the second case the value "N" then starts at column 108. Changing the prefix
    // shifts those columns.
    const std::string mixers = R"("mixers": [{"name": "M", "parameters": [{"name": "v", "group": "A"}]}])";
    struct Case {
        std::string text;
        const char* message;
    };
    // The column is that of the offending value, or of the opening brace of the object that lacks
    // a key. For the unknown key 'volume' it is 123, where the 1 stands, not 113, where the key
    // starts.
    const Case cases[] = {
        {R"({"groups": [{"name": "A", "mixer": "M"}]})",
         "audio/mixer.json:1:1: missing key 'mixers' (expected an object with mixers, groups)"},
        {"{" + mixers + R"(, "groups": [{"name": "A", "mixer": "N"}]})",
         "audio/mixer.json:1:108: mixer: got the string 'N' (expected the name of one listed before)"},
        {"{" + mixers + R"(, "groups": [{"name": "A", "mixer": "M"}, {"name": "B", "mixer": "M"}]})",
         "audio/mixer.json:1:114: [1]: missing key 'parent' (expected the parent of every group after the "
         "root)"},
        {"{" + mixers + R"(, "groups": [{"name": "A", "mixer": "M", "bandPass": {"gainLF": 2}}]})",
         "audio/mixer.json:1:136: gainLF: got 2 (expected a number from 0 to 1)"},
        {"{" + mixers + R"(, "groups": [{"name": "A", "mixer": "M", "volume": 1}]})",
         "audio/mixer.json:1:123: volume: unknown key 'volume' (expected one of name, parent, mixer, "
         "bandPass, reverb)"},
        {R"({"mixers": [], "groups": [{"name": "A", "mixer": "M"}]})",
         "audio/mixer.json:1:12: mixers: got an empty list (expected a list that is not empty)"},
        {"{" + mixers +
             R"(, "groups": [{"name": "A", "mixer": "M"}, {"name": "A", "parent": "A", "mixer": "M"}]})",
         "audio/mixer.json:1:123: name: 'A' is named twice (expected a name of its own)"},
        {"{" + mixers +
             R"(, "groups": [{"name": "A", "mixer": "M"}, {"name": "B", "parent": "C", "mixer": "M"}]})",
         "audio/mixer.json:1:138: parent: got the string 'C' (expected the name of one listed before)"},
        {R"({"mixers": [{"name": "M"}, {"name": "N", "parameters": [{"name": "v", "group": "A"}]}],
            "groups": [{"name": "A", "mixer": "M"}]})",
         "audio/mixer.json:1:80: group: the group belongs to another mixer (expected a group of this mixer)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case overwrites the same scratch file. The messages say audio/mixer.json all the
        // same, so Decode does not take that name from the path it is given.
        const fs::path file = Scratch("mixer.json");
        std::ofstream(file) << c.text;
        std::string error;
        EXPECT_EQ(MixerLayout::Decode(file, error), nullptr);
        EXPECT_EQ(error, c.message);
    }
}

// Scenes still load when the mixer file is missing or damaged: every group they name is Master,
// and the fault is logged once however many fields name a group.
TEST(MixerLayoutTest, WithoutAGoodMixerFileEverythingPlaysThroughMaster) {
    struct Case {
        const char* name;
        const char* text;  // nullptr: no file
        const char* fault;
    };
    const Case cases[] = {
        {"no-mixer", nullptr, "audio/mixer.json"},
        {"damaged-mixer", R"({"mixers": [)", "audio/mixer.json:1:"},
        {"wrong-mixer", R"({"groups": []})", "missing key 'mixers' (expected an object with mixers, groups)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ErrorLog log;
        const fs::path root = Scratch(c.name);
        // A mixer file left by an earlier run would spoil the "no-mixer" case, so the root starts
        // empty. Each case has its own root, so nothing kept for one can serve another.
        fs::remove_all(root);
        fs::create_directories(root / "audio");
        if (c.text) std::ofstream(root / "audio/mixer.json") << c.text;
        std::shared_ptr<const MixerLayout> layout = MixerLayout::LoadOrDefault(root);
        ASSERT_EQ(layout->Groups().size(), 1u);
        EXPECT_EQ(layout->Groups()[0].name, "Master");
        const ParseContext ctx{root};
        std::string error;
        for (const char* name : {"Music", "OnCall"}) {
            MixerGroup group;
            EXPECT_TRUE(Codec<MixerGroup>::Read(name, group, ctx, error)) << error;
            EXPECT_EQ(group.Name(), "Master");
        }
        AudioMixer mixer;
        EXPECT_TRUE(Codec<AudioMixer>::Read("GameMixer", mixer, ctx, error)) << error;
        EXPECT_TRUE(mixer.IsSet());
        // By now the layout was asked for directly and through three codec reads, all on the same
        // root, and together they may log one error.
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_THAT(log.lines[0], HasSubstr(c.fault));
        EXPECT_THAT(log.lines[0], HasSubstr("every sound plays through a single Master group"));
    }
}

}  // namespace
}  // namespace nc::test
