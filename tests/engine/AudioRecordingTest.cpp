// Recording the mix to a WAV file as it renders: what the file holds, and files that cannot be made.
#include "AudioFixtures.h"

#include "engine/audio/AudioFile.h"

#include <gmock/gmock.h>
#include <sys/stat.h>

#include <cstring>

namespace nc::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Removes what an earlier run left under the name: mkfifo fails on an existing path, and an old
// recording could pass for a new one.
fs::path Scratch(const std::string& name) {
    const fs::path dir = fs::path(NC_TEST_TMP) / "audio-recording";
    fs::create_directories(dir);
    fs::remove(dir / name);
    return dir / name;
}

// A file that cannot be opened gives an empty string, which the size check in the test then
// catches.
std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(AudioFixture, ARecordingHoldsEveryRenderedFrameAsFloatStereo) {
    const fs::path file = Scratch("mix.wav");
    std::string error;
    ASSERT_TRUE(audio.RecordMix(file, error)) << error;
    AddSource("Tone", ToneClip("tone", 440.0f, 2.0f))->Play();
    Run(0.5);
    // The recording is finished before the file is read, since the checks need its final data
    // size.
    ASSERT_TRUE(audio.FinishRecording(error)) << error;

    const std::string bytes = Bytes(file);
    ASSERT_GE(bytes.size(), 58u);
    // The header takes 58 bytes, with the format tag at byte 20 and the size of the samples in its
    // last four bytes, from 54.
    std::uint16_t format = 0;
    std::uint32_t dataBytes = 0;
    std::memcpy(&format, bytes.data() + 20, 2);
    std::memcpy(&dataBytes, bytes.data() + 54, 4);
    EXPECT_EQ(format, 3) << "IEEE float";
    EXPECT_EQ(bytes.size(), 58u + dataBytes) << "the header says how much follows";

    std::unique_ptr<AudioReader> reader = OpenAudioFile(file, error);
    ASSERT_TRUE(reader) << error;
    EXPECT_EQ(reader->Channels(), 2);
    EXPECT_EQ(reader->SampleRate(), audio.MixRate());
    EXPECT_NEAR(static_cast<double>(reader->Frames()), 0.5 * audio.MixRate(), 1024.0);
    // Two channels, so two values per frame; the reader turns the floats into 16-bit samples.
    std::vector<std::int16_t> pcm(reader->Frames() * 2);
    ASSERT_EQ(reader->Read(pcm.data(), reader->Frames()), reader->Frames());
    const auto loudest = *std::max_element(pcm.begin(), pcm.end());
    EXPECT_GT(loudest, 3000) << "the tone is in the file";
}

TEST_F(AudioFixture, ARecordingThatCannotBeMadeSaysWhy) {
    const fs::path fifo = Scratch("nobody-reads.wav");
    // Opening a FIFO for writing normally blocks until someone reads it, so RecordMix has to
    // notice this case and return an error instead of hanging.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        fs::path file;
        const char* why;
    } cases[] = {
        {fs::path(NC_TEST_TMP) / "no-such-folder" / "mix.wav", "No such file or directory"},
        {fifo, "it is a FIFO that no process reads"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::string error;
        EXPECT_FALSE(audio.RecordMix(c.file, error));
        EXPECT_THAT(error, HasSubstr(c.file.string() + ": "));
        EXPECT_THAT(error, HasSubstr(c.why));
    }
    fs::remove(fifo);
}

}  // namespace
}  // namespace nc::test
