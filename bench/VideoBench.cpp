// Video benchmarks: decoding the intro (1280x720 VP9 with Vorbis) on one core, pictures and sound
// both, and the main thread's copy of each picture into its texture.
#include "engine/render/Texture.h"
#include "engine/video/VideoDecoder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace nc {
namespace {

const std::filesystem::path kIntro = std::filesystem::path(NC_CONTENT_DIR) / "video/intro.webm";

// The whole clip per iteration. "realtime" is seconds of video decoded per second: above 4 keeps
// a single core well ahead of playback.
void BM_Video_DecodeIntro720p(benchmark::State& state) {
    VideoFrame frame;
    std::vector<float> sound;
    double seconds = 0.0;
    for (auto _ : state) {
        std::string error;
        std::unique_ptr<VideoDecoder> decoder = VideoDecoder::Open(kIntro, error);
        if (!decoder) {
            state.SkipWithError(error.c_str());
            return;
        }
        while (decoder->Next(frame, sound, error)) sound.clear();
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        seconds += frame.time + frame.duration;
        benchmark::DoNotOptimize(frame.image.pixels.data());
    }
    state.counters["realtime"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
    state.counters["width"] = frame.image.width;
}
BENCHMARK(BM_Video_DecodeIntro720p)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Video_UploadFrame720p(benchmark::State& state) {
    Image picture;
    picture.width = 1280;
    picture.height = 720;
    picture.pixels.assign(static_cast<std::size_t>(picture.width) * picture.height * 4, 128);
    Texture2D texture(picture, true, false);
    for (auto _ : state) {
        texture.UpdatePixels(picture);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Video_UploadFrame720p)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace nc
