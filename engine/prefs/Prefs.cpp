// The preferences store: in-memory values, the prefs.json format, and the background writer.
#include "engine/prefs/Prefs.h"

#include "engine/core/FromChars.h"
#include "engine/core/Schema.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/core/PosixFile.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <system_error>

namespace nc {
namespace {

// Long enough for a slider drag to end up as one write, short enough that little is at risk.
constexpr auto kCoalesce = std::chrono::milliseconds(250);
constexpr std::string_view kFileName = "prefs.json";
constexpr std::string_view kIntsSection = "ints";
constexpr std::string_view kFloatsSection = "floats";
// Ends the warning about a store that is left alone.
constexpr std::string_view kNotSaved =
    "; it is left as it is, and this run keeps its settings in memory only";

// Bytes of 0x80 and above fail the range test whether char is signed (they are negative) or
// unsigned (they exceed 0x7e), so non-ASCII text is refused on every platform.
bool IsValidKey(std::string_view key) {
    return !key.empty() && key.size() <= Prefs::kMaxKeyLength &&
           std::all_of(key.begin(), key.end(), [](char c) { return c >= 0x20 && c <= 0x7e; });
}

// A key as it can safely appear in a log line: escaped and cut short.
std::string Quote(std::string_view key) {
    constexpr std::size_t kShown = 40;
    // The cut is made in bytes before escaping, so it can split a UTF-8 sequence; the replace
    // handler turns such a remnant into a substitute character where the default handler would
    // throw.
    std::string shown =
        Json(std::string(key.substr(0, kShown))).dump(-1, ' ', false, Json::error_handler_t::replace);
    return key.size() > kShown ? shown + "..." : shown;
}

// What a damaged store's parser says, as it can safely appear in a log line: the file's own bytes
// it quotes are shown as printable ASCII (others as \xNN, so nothing can steer a terminal) and cut
// short (a damaged file can hold a token of any length).
std::string Printable(std::string_view text) {
    constexpr std::size_t kShown = 160;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string shown;
    for (const char c : text.substr(0, kShown)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f) {
            shown += c;
        } else {
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 15];
        }
    }
    return text.size() > kShown ? shown + "..." : shown;
}

// The shortest decimal that reads back as the same float, so 0.1f is written "0.1" and not
// "0.10000000149011612". The exact widening is the fallback where the short form would not survive
// being read as a double and narrowed, or would lie past the float range (as the short form of
// the largest float does).
double ReadableDouble(float value) {
    char text[32] = {};
    const auto written = std::to_chars(text, text + sizeof text, value);
    double shortest = 0.0;
    FromChars(text, written.ptr, shortest);
    const bool survives =
        std::fabs(shortest) <= std::numeric_limits<float>::max() && static_cast<float>(shortest) == value;
    return survives ? shortest : static_cast<double>(value);
}

// Clamps before rounding, so the result fits an int: 3e9f gives INT_MAX. The work is done in
// double because INT_MAX has no exact float form. Halves round away from zero, so 2.5f gives 3 and
// -2.5f gives -3.
int RoundToInt(float value) {
    const double clamped =
        std::clamp(static_cast<double>(value), static_cast<double>(INT_MIN), static_cast<double>(INT_MAX));
    return static_cast<int>(std::lround(clamped));
}

// {"ints": {"key": 1, ...}, "floats": {"key": 0.5, ...}}
using IntEntries = std::map<std::string, int>;
using FloatEntries = std::map<std::string, float>;

struct StoreFile {
    NC_RECORD(StoreFile)
    NC_FIELD(IntEntries, ints);
    NC_FIELD(FloatEntries, floats);
    bool Validate(SchemaReader& reader, const JsonPath& at) const {
        if (ints.size() + floats.size() > Prefs::kMaxKeys)
            return reader.Fail(at, "more than " + std::to_string(Prefs::kMaxKeys) + " keys", "fewer keys");
        const std::string keyRule =
            "keys of 1 to " + std::to_string(Prefs::kMaxKeyLength) + " printable ASCII characters";
        // A bad key is named by its section, and shown only quoted and cut: it may be any bytes.
        for (const auto& [key, value] : ints)
            if (!IsValidKey(key)) return reader.Fail(at / kIntsSection, "key " + Quote(key), keyRule);
        for (const auto& [key, value] : floats) {
            if (!IsValidKey(key)) return reader.Fail(at / kFloatsSection, "key " + Quote(key), keyRule);
            if (ints.contains(key))
                return reader.Fail(at / kFloatsSection / key, "key " + Quote(key) + " is in both sections",
                                   "each key in one section");
        }
        return true;
    }
};

// Parses a whole file into VALUES; returns what is wrong with it ("FILE:LINE:COLUMN: what"), or nothing.
std::string ParseStore(const std::string& text, const std::string& file, Prefs::Values& values) {
    JsonDocument doc;
    std::string error;
    if (!doc.Parse(text, file, error, {Prefs::kMaxFileBytes, 64})) return error;
    SchemaReader reader(doc);
    StoreFile store;
    if (!reader.ReadRoot(store)) return reader.Error();
    for (const auto& [key, value] : store.ints) values.emplace(key, value);
    for (const auto& [key, value] : store.floats) values.emplace(key, value);
    return {};
}

// Both sections are written even when empty. Splitting by the variant's type is what lets a key
// keep its type over a restart: 2.0f goes under "floats" and comes back as a float.
std::string Serialize(const Prefs::Values& values) {
    Json ints = Json::object();
    Json floats = Json::object();
    for (const auto& [key, value] : values) {
        if (const int* number = std::get_if<int>(&value)) {
            ints[key] = *number;
        } else {
            floats[key] = ReadableDouble(std::get<float>(value));
        }
    }
    Json document = Json::object();
    document[std::string(kIntsSection)] = std::move(ints);
    document[std::string(kFloatsSection)] = std::move(floats);
    return document.dump(2) + "\n";
}

}  // namespace

// With an empty folder, file_ stays empty and no writer starts; SaveIfDirty takes the empty path
// as its sign to do nothing. Otherwise the store is loaded before the thread exists, which is why
// Load can fill values_ without taking mutex_.
Prefs::Prefs(std::filesystem::path folder, Trace* trace) : folder_(std::move(folder)), trace_(trace) {
    if (folder_.empty()) return;
    file_ = folder_ / kFileName;
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    if (error) {
        // A failure here is only logged. Loading still goes ahead, and a later save that fails
        // reports its own error.
        Log::Warning("prefs: cannot create folder " + folder_.string() + ": " + error.message());
    }
    if (!Load()) {
        // A store we could not take in holds settings we never saw: a save would destroy them.
        file_.clear();
        return;
    }
    writer_ = std::thread([this] { WriterLoop(); });
}

Prefs::~Prefs() {
    {
        // The flag is set under the mutex so that it cannot slip in between the writer's test of
        // its condition and its going to sleep, which would lose the wake-up and hang the join.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wakeCv_.notify_all();
    // The writer is joined before the last save, so that save picks up whatever the writer left
    // when it was told to stop. The thread is not joinable for a store kept in memory only.
    if (writer_.joinable()) writer_.join();
    SaveIfDirty();
}

int Prefs::GetInt(std::string_view key, int fallback) const {
    std::lock_guard lock(mutex_);
    const auto found = values_.find(key);
    if (found == values_.end()) return fallback;
    if (const int* number = std::get_if<int>(&found->second)) return *number;
    // Converts for this caller alone; the stored value and its type stay as they were set.
    return RoundToInt(std::get<float>(found->second));
}

float Prefs::GetFloat(std::string_view key, float fallback) const {
    std::lock_guard lock(mutex_);
    const auto found = values_.find(key);
    if (found == values_.end()) return fallback;
    if (const float* number = std::get_if<float>(&found->second)) return *number;
    // Ints beyond 2^24 may lose their low digits here: 16777217 comes back as 16777216.0f.
    return static_cast<float>(std::get<int>(found->second));
}

bool Prefs::HasKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    return values_.contains(key);
}

void Prefs::SetInt(std::string_view key, int value) {
    Set(key, value);
}

void Prefs::SetFloat(std::string_view key, float value) {
    // JSON has no form for NaN or infinity, and NaN is unequal to itself, so Set would take each
    // repeat of it for a change.
    if (!std::isfinite(value)) {
        Log::Warning("prefs: refused " + Quote(key) + ": the value is not a finite number");
        return;
    }
    Set(key, value);
}

void Prefs::Set(std::string_view key, Value value) {
    if (!IsValidKey(key)) {
        Log::Warning("prefs: refused key " + Quote(key) + ": keys are 1 to " + std::to_string(kMaxKeyLength) +
                     " printable ASCII characters");
        return;
    }
    // Only noted while the lock is held; the warning is logged after the release so that readers
    // do not wait for the log.
    bool full = false;
    {
        std::lock_guard lock(mutex_);
        const auto found = values_.find(key);
        if (found != values_.end()) {
            // Variants of different types compare unequal, so setting 1.0f over the int 1 counts
            // as a change and switches the key's type. An equal value of the same type causes no
            // write.
            if (found->second != value) {
                found->second = value;
                dirty_ = wake_ = true;
            }
        } else if (values_.size() < kMaxKeys) {
            values_.emplace(std::string(key), value);
            dirty_ = wake_ = true;
        } else {
            full = true;
        }
    }
    if (full) {
        Log::Warning("prefs: refused new key " + Quote(key) + ": the store already holds " +
                     std::to_string(kMaxKeys) + " keys");
        return;
    }
    wakeCv_.notify_one();
    Json shown = std::holds_alternative<int>(value) ? Json(std::get<int>(value))
                                                    : Json(ReadableDouble(std::get<float>(value)));
    if (trace_) trace_->Emit({{"ev", "prefs"}, {"key", std::string(key)}, {"value", std::move(shown)}});
}

void Prefs::DeleteKey(std::string_view key) {
    {
        std::lock_guard lock(mutex_);
        const auto found = values_.find(key);
        // Deleting an absent key leaves both flags alone and so costs no write.
        if (found == values_.end()) return;
        values_.erase(found);
        dirty_ = wake_ = true;
    }
    wakeCv_.notify_one();
}

void Prefs::Flush() {
    // If the writer is in the middle of a save, this waits for it and then writes only if
    // something changed after that save's snapshot.
    SaveIfDirty();
}

const std::filesystem::path& Prefs::Folder() const {
    return folder_;
}

bool Prefs::Load() {
    ReadResult read = ReadWholeFile(file_, kMaxFileBytes);
    if (read.status == ReadStatus::Missing) return true;
    if (read.status == ReadStatus::Failed) {
        Log::Warning("prefs: cannot read the store: " + read.error + "; using defaults" +
                     std::string(kNotSaved));
        return false;
    }
    std::string problem = read.status == ReadStatus::TooLarge
                              ? file_.string() + ": larger than the " + std::to_string(kMaxFileBytes) +
                                    " bytes a store may have"
                              : ParseStore(read.contents, file_.string(), values_);
    if (problem.empty()) return true;
    values_.clear();
    // Kept aside where a link leads, so that the link stays and the next save goes through it.
    std::filesystem::path damaged = file_;
    std::string unfollowed;
    if (!FollowLinks(damaged, unfollowed)) damaged = file_;
    std::filesystem::path aside = damaged;
    aside += ".bad";
    std::error_code error;
    std::filesystem::rename(damaged, aside, error);
    const std::string kept =
        error ? "could not keep it aside as " + aside.filename().string() + " (" + error.message() + ")"
              : "kept aside as " + aside.filename().string();
    // The file's name stays whole; what is said of its contents is made printable and cut.
    const std::string where = file_.string();
    problem = problem.starts_with(where) ? where + Printable(std::string_view(problem).substr(where.size()))
                                         : Printable(problem);
    Log::Warning("prefs: " + problem + "; " + kept + ", using defaults" +
                 (error ? std::string(kNotSaved) : ""));
    return !error;
}

void Prefs::WriterLoop() {
    std::unique_lock lock(mutex_);
    while (true) {
        // The 250 ms start at the first change and are not extended by later ones: changes at 0,
        // 100 and 200 ms share one save at about 250 ms.
        wakeCv_.wait(lock, [this] { return stopping_ || wake_; });
        // Let a burst of changes gather so it costs one write; the destructor saves what is left.
        if (wakeCv_.wait_for(lock, kCoalesce, [this] { return stopping_; })) return;
        // Cleared before the save, so a change made during the write sets it again and brings
        // another round. After a failed save it stays false, and the writer sleeps until the next
        // change instead of retrying in a loop.
        wake_ = false;
        // SaveIfDirty locks mutex_ itself, and std::mutex is not recursive, so keeping it here
        // would deadlock.
        lock.unlock();
        SaveIfDirty();
        lock.lock();
    }
}

void Prefs::SaveIfDirty() {
    if (file_.empty()) return;
    // Taken before mutex_ and held through the write; the order must stay the same everywhere.
    // Without it, a slow save of an older snapshot could land on top of a newer one.
    std::lock_guard saveLock(saveMutex_);
    Values snapshot;
    {
        std::lock_guard lock(mutex_);
        if (!dirty_) return;
        // The copy lets the file be written with mutex_ free. The flag is cleared in the same
        // locked step, so a change made during the write marks the store dirty again and is not
        // lost.
        snapshot = values_;
        dirty_ = false;
    }
    std::string error;
    if (ReplaceFileAtomically(file_, Serialize(snapshot), error)) {
        if (saveFailing_) Log::Info("prefs: " + file_.string() + " is being saved again");
        saveFailing_ = false;
        return;
    }
    {
        // Still unsaved: the next change, Flush or shutdown tries again.
        std::lock_guard lock(mutex_);
        dirty_ = true;
    }
    if (!saveFailing_) {
        Log::Warning("prefs: cannot save " + file_.string() + ": " + error +
                     "; settings are kept in memory and saving is retried on the next change");
    }
    saveFailing_ = true;
}

}  // namespace nc
