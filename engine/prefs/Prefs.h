// The preferences store: integers and floats by key, kept in prefs.json and saved in the background.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <variant>

namespace nc {

class Trace;

// Reads and writes never wait for the disk: values live in memory and a writer thread replaces the
// file (atomically) at most a few times a second. Every operation may be called from any thread.
//
// A key keeps the type it was last set with. GetFloat of an int key returns the int as a float;
// GetInt of a float key returns the float rounded to the nearest int (clamped to the int range).
//
// Keys are 1 to kMaxKeyLength printable ASCII characters, at most kMaxKeys of them; floats are
// finite. A Set that breaks these is refused with a warning, so the store never holds what its own
// loader would reject.
//
// An empty folder gives a store that lives only in memory (no file, nothing saved), and so does a
// store that exists but cannot be read or kept aside: it is never replaced.
class Prefs {
public:
    static constexpr std::size_t kMaxKeyLength = 256;
    static constexpr std::size_t kMaxKeys = 2048;
    static constexpr std::size_t kMaxFileBytes = 1024 * 1024;

    using Value = std::variant<int, float>;  // the index is the type a key was last set with
    using Values = std::map<std::string, Value, std::less<>>;

    // Each change is traced as {"ev": "prefs"} when a trace is given.
    explicit Prefs(std::filesystem::path folder, Trace* trace = nullptr);
    ~Prefs();  // saves what is unsaved, then stops the writer
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    int GetInt(std::string_view key, int fallback = 0) const;
    float GetFloat(std::string_view key, float fallback = 0.0f) const;
    bool HasKey(std::string_view key) const;
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void DeleteKey(std::string_view key);

    // Writes now, on the calling thread, if anything changed since the last save. Call it on scene
    // change, focus loss and quit.
    void Flush();

    const std::filesystem::path& Folder() const;

private:
    void Set(std::string_view key, Value value);
    bool Load();  // false when a store is there that must be left alone
    void WriterLoop();
    void SaveIfDirty();

    std::filesystem::path folder_;
    std::filesystem::path file_;
    Trace* trace_ = nullptr;

    mutable std::mutex mutex_;  // guards the fields below up to saveMutex_
    Values values_;
    bool dirty_ = false;  // memory holds changes the file does not
    bool wake_ = false;   // the writer has a change to pick up
    bool stopping_ = false;
    std::condition_variable wakeCv_;

    std::mutex saveMutex_;      // one save at a time, so the newest snapshot is also the last written
    bool saveFailing_ = false;  // guarded by saveMutex_; a failure episode is logged once

    std::thread writer_;
};

}  // namespace nc
