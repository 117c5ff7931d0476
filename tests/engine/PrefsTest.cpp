// Preferences store: values and types, the file on disk, damage, failed and interrupted saves.
#include "engine/prefs/Prefs.h"

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/core/PosixFile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nc {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, so a missing store shows up as a failed
// comparison or a JSON parse error.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
// before a store can open it.
void WriteText(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// A fresh folder per test, with every warning the store logs collected instead of printed.
class PrefsTest : public ::testing::Test {
protected:
    // The folder name joins suite, test and process id, so tests running in parallel processes do
    // not share a store.
    void SetUp() override {
#ifdef NC_TEST_TMP
        const fs::path base = NC_TEST_TMP;
#else
        const fs::path base = fs::temp_directory_path();
#endif
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        // Parameterised suites and tests have a slash in their names, which would otherwise split
        // the folder name into nested folders.
        std::replace(name.begin(), name.end(), '/', '-');
        folder = base / ("prefs-" + name + "-" + std::to_string(::getpid()));
        // A process id can be reused, so a folder left behind by an earlier run is cleared first.
        fs::remove_all(folder);
        fs::create_directories(folder);
        file = folder / "prefs.json";
        Log::SetStderrEnabled(false);
        // The store also saves from a background thread, so a warning can arrive while the test is
        // reading the list; hence the lock.
        sink = Log::AddSink([this](Log::Level level, std::string_view message) {
            std::lock_guard lock(warningsMutex);
            if (level == Log::Level::Warning) warnings.emplace_back(message);
        });
    }

    // The hook goes first because it may point at state local to the finished test, and the sink
    // goes before the fixture it captures.
    void TearDown() override {
        SetBeforeRenameHookForTests(nullptr);
        Log::RemoveSink(sink);
        Log::SetStderrEnabled(true);
        std::error_code ignored;
        // A test may end with the folder read-only, in which case its entries could not be
        // deleted. The error code covers a folder that is already gone.
        fs::permissions(folder, fs::perms::owner_all, ignored);
        fs::remove_all(folder, ignored);
    }

    // Returns a copy made under the lock, so callers can index it while the sink goes on adding.
    std::vector<std::string> Warnings() {
        std::lock_guard lock(warningsMutex);
        return warnings;
    }

    // Parsing throws on a missing or damaged file, which fails the calling test.
    nlohmann::json FileJson() const {
        return nlohmann::json::parse(ReadText(file));
    }

    fs::path folder;
    fs::path file;
    int sink = 0;
    std::mutex warningsMutex;
    std::vector<std::string> warnings;
};

TEST_F(PrefsTest, ValuesAreReadBackAtOnceAndAfterReopen) {
    {
        Prefs prefs(folder);
        EXPECT_FALSE(prefs.HasKey("lang"));
        EXPECT_EQ(prefs.GetInt("lang", 7), 7);
        EXPECT_EQ(prefs.GetFloat("lang", 0.5f), 0.5f);

        prefs.SetInt("lang", 5);
        prefs.SetInt("lowest", INT_MIN);
        prefs.SetFloat("musicVol", 0.25f);
        prefs.SetInt("removed", 1);
        prefs.DeleteKey("removed");
        // Changing the type must move the key from one section to the other. Left in both, it
        // would make the loader reject the whole file on reopening.
        prefs.SetInt("retyped", 3);
        prefs.SetFloat("retyped", 3.5f);

        EXPECT_TRUE(prefs.HasKey("lang"));
        EXPECT_EQ(prefs.GetInt("lang", 7), 5);
        EXPECT_EQ(prefs.GetInt("lowest"), INT_MIN);
        EXPECT_EQ(prefs.GetFloat("musicVol"), 0.25f);
        EXPECT_FALSE(prefs.HasKey("removed"));
        EXPECT_EQ(prefs.GetFloat("retyped"), 3.5f);
        // No Flush: the destructor saves.
    }
    // Everything here comes from the file, since the first store was destroyed at the end of its
    // block.
    Prefs reopened(folder);
    EXPECT_EQ(reopened.GetInt("lang"), 5);
    EXPECT_EQ(reopened.GetInt("lowest"), INT_MIN);
    EXPECT_EQ(reopened.GetFloat("musicVol"), 0.25f);
    EXPECT_FALSE(reopened.HasKey("removed"));
    EXPECT_EQ(reopened.GetFloat("retyped"), 3.5f);
    EXPECT_TRUE(Warnings().empty());
}

// A store that is a symbolic link (settings kept in a synced folder, say) is saved where the link
// leads, and the link stays a link.
TEST_F(PrefsTest, AStoreThatIsALinkIsSavedThroughIt) {
    struct Case {
        const char* name;
        fs::path target;  // where the link leads, relative to the folder or absolute
        // When false, the link dangles: the store must start empty without a warning, and the save
        // must create the target.
        bool targetExists;
    };
    const Case cases[] = {
        {"relative", "synced/prefs.json", true},
        {"absolute", folder / "elsewhere" / "store.json", true},
        {"chained", "chain", true},
        {"dangling", "synced/new.json", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from an empty tree, so no link or target from the row before can satisfy
        // the checks.
        fs::remove_all(folder);
        fs::create_directories(folder / "synced");
        fs::create_directories(folder / "elsewhere");
        fs::path real = c.target.is_absolute() ? c.target : folder / c.target;
        // Here prefs.json leads to chain, which leads to synced/prefs.json. The data must land at
        // the far end, while the first link still reads "chain".
        if (std::string(c.name) == "chained") {
            real = folder / "synced/prefs.json";
            fs::create_symlink("synced/prefs.json", folder / "chain");
        }
        if (c.targetExists) WriteText(real, R"({"ints": {"lang": 3}})");
        fs::create_symlink(c.target, file);
        {
            // The inner block ends the store's life, and so forces its save, before the link and
            // the target are examined.
            Prefs prefs(folder);
            EXPECT_EQ(prefs.GetInt("lang"), c.targetExists ? 3 : 0);
            prefs.SetInt("quality", 1);
        }
        EXPECT_TRUE(fs::is_symlink(file));
        // read_symlink gives the stored text of one link, so a relative target must still be
        // relative and a chain must not be shortened.
        EXPECT_EQ(fs::read_symlink(file), c.target);
        const auto saved = nlohmann::json::parse(ReadText(real));
        EXPECT_EQ(saved["ints"]["quality"], 1);
        // The temporary file would lie beside the real file, not beside the link, and must be gone
        // once the rename is done.
        EXPECT_FALSE(fs::exists(real.string() + ".tmp"));
    }
    EXPECT_TRUE(Warnings().empty());

    // A damaged store behind the link is kept aside where it lies; the link stays for the next save.
    WriteText(folder / "synced/prefs.json", "{damaged");
    // The last row left a link to synced/new.json; it is replaced so that the store leads to the
    // damaged file.
    fs::remove(file);
    fs::create_symlink("synced/prefs.json", file);
    { Prefs(folder).SetInt("lang", 4); }
    EXPECT_EQ(ReadText(folder / "synced/prefs.json.bad"), "{damaged");
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(nlohmann::json::parse(ReadText(folder / "synced/prefs.json"))["ints"]["lang"], 4);
    // No row of the table may have warned, so the single warning belongs to the damaged store.
    EXPECT_EQ(Warnings().size(), 1u);
}

TEST_F(PrefsTest, TypeIsKeptInTheFileAndConvertedOnRead) {
    {
        Prefs prefs(folder);
        prefs.SetInt("quality", 2);
        // A whole float has to be written with its fraction, as 2.0; written as 2 it would parse
        // as an integer and the type check below would fail.
        prefs.SetFloat("whole", 2.0f);
    }
    const nlohmann::json stored = FileJson();
    EXPECT_TRUE(stored["ints"]["quality"].is_number_integer());
    EXPECT_TRUE(stored["floats"]["whole"].is_number_float());

    Prefs prefs(folder);
    EXPECT_EQ(prefs.GetFloat("quality"), 2.0f);
    struct Case {
        float stored;
        int read;
    };
    // Reading a float as an int rounds to the nearest whole number with halves away from zero, so
    // -2.5 gives -3, and values outside the int range stop at its limits.
    for (const Case& c :
         {Case{2.6f, 3}, Case{-2.5f, -3}, Case{0.49f, 0}, Case{1e20f, INT_MAX}, Case{-1e20f, INT_MIN}}) {
        prefs.SetFloat("f", c.stored);
        EXPECT_EQ(prefs.GetInt("f"), c.read) << c.stored;
    }
}

// Covers values that a careless text form loses: negative zero, the extremes of the range, the
// smallest denormal and the float just above 1.
TEST_F(PrefsTest, FloatsSurviveTheFileBitForBit) {
    const std::vector<float> values = {0.1f,
                                       1.0f / 3.0f,
                                       -0.0f,
                                       16777216.0f,
                                       std::numeric_limits<float>::max(),
                                       -std::numeric_limits<float>::max(),
                                       std::numeric_limits<float>::min(),
                                       std::numeric_limits<float>::denorm_min(),
                                       std::nextafter(1.0f, 2.0f)};
    {
        Prefs prefs(folder);
        for (std::size_t i = 0; i < values.size(); ++i) prefs.SetFloat(std::to_string(i), values[i]);
    }
    Prefs reopened(folder);
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The default of 99 is not among the values, so a key that was lost cannot pass for one
        // that was read.
        const float read = reopened.GetFloat(std::to_string(i), 99.0f);
        // Bytes are compared because -0.0f == 0.0f holds, so an ordinary comparison would miss a
        // lost sign.
        EXPECT_EQ(std::memcmp(&read, &values[i], sizeof read), 0) << values[i] << " read as " << read;
    }
    // 0.1f widened to double prints as 0.10000000149011612. Finding "0.1," shows that the shortest
    // text that restores the float was written.
    EXPECT_NE(ReadText(file).find("0.1,"), std::string::npos) << "short form expected:\n" << ReadText(file);
}

// The constructor creates the missing folders, parents included, before anything is saved.
TEST_F(PrefsTest, MissingFileIsAnEmptyStoreWithoutWarning) {
    Prefs prefs(folder / "not" / "yet");
    EXPECT_TRUE(fs::is_directory(folder / "not" / "yet"));
    EXPECT_FALSE(prefs.HasKey("lang"));
    EXPECT_TRUE(Warnings().empty());
}

// The floats section takes a whole number such as 3 and exponent notation, -1.5e2 being -150, and
// the sections may come in either order.
TEST_F(PrefsTest, HandWrittenFileLoads) {
    WriteText(file, R"({"floats": {"vol": 3, "gain": -1.5e2}, "ints": {"lang": 4}})");
    Prefs prefs(folder);
    EXPECT_EQ(prefs.GetFloat("vol"), 3.0f);
    EXPECT_EQ(prefs.GetFloat("gain"), -150.0f);
    EXPECT_EQ(prefs.GetInt("lang"), 4);
    EXPECT_TRUE(Warnings().empty());
}

struct DamageCase {
    // Also becomes the end of the test's name, so it must be unique in the table and use only
    // characters that GoogleTest allows there.
    std::string name;
    std::string contents;
    std::string reason;  // part of the warning
};

// GoogleTest finds this by argument type and prints the name in place of the contents, which can
// be as long as the largest store.
void PrintTo(const DamageCase& damage, std::ostream* out) {
    *out << damage.name;
}

class PrefsDamageTest : public PrefsTest, public ::testing::WithParamInterface<DamageCase> {};

// The damaged file is moved to prefs.json.bad while the store is being constructed. The store then
// starts empty and works as usual, and its next save creates a new prefs.json.
TEST_P(PrefsDamageTest, IsKeptAsideWithOneWarningAndDefaults) {
    const DamageCase& damage = GetParam();
    // An earlier .bad file is already there, so the test also shows that the newest damaged store
    // takes its place.
    WriteText(folder / "prefs.json.bad", "an older damaged store");
    WriteText(file, damage.contents);
    {
        Prefs prefs(folder);
        EXPECT_FALSE(prefs.HasKey("lang"));
        EXPECT_FALSE(fs::exists(file));
        EXPECT_EQ(ReadText(folder / "prefs.json.bad"), damage.contents);
        const std::vector<std::string> logged = Warnings();
        // Has to be an ASSERT, because the lines below index the first entry.
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_NE(logged[0].find(file.string()), std::string::npos) << logged[0];
        EXPECT_NE(logged[0].find(damage.reason), std::string::npos) << logged[0];
        EXPECT_NE(logged[0].find("prefs.json.bad"), std::string::npos) << logged[0];
        // The file's own bytes never reach a terminal as they are, nor at any length.
        EXPECT_TRUE(std::all_of(logged[0].begin(), logged[0].end(), [](char c) {
            // Where char is signed, bytes from 0x80 up are negative and fail the first comparison;
            // where it is unsigned, they fail the second.
            return c >= 0x20 && c < 0x7f;
        })) << logged[0];
        // The 400 characters allow for the message around the path. The row with a token of 3000
        // letters would exceed them if the token were quoted in full.
        EXPECT_LT(logged[0].size(), file.string().size() + 400) << logged[0];

        prefs.SetInt("lang", 2);
    }
    Prefs reopened(folder);
    EXPECT_EQ(reopened.GetInt("lang"), 2);
    // The count is still one: neither the new save nor the reopening added a warning.
    EXPECT_EQ(Warnings().size(), 1u);
}

// One character over the limit and otherwise valid, so only the length can be the cause of the
// rejection.
std::string LongKeyStore() {
    return R"({"ints": {")" + std::string(Prefs::kMaxKeyLength + 1, 'k') + R"(": 1}})";
}

// Valid JSON padded with spaces. The padding alone is as long as the limit, so the surrounding
// text takes the file over it, and only the size can be at fault.
std::string OversizedStore() {
    return R"({"ints": {"lang": 1}, "floats": {"pad": 0)" + std::string(Prefs::kMaxFileBytes, ' ') + "}}";
}

// Positions are line and column counted from 1. In Truncated the text is 26 characters long, so
// the error is at column 27, just past its end. In RawBytesInALongToken the opening quote is
// column 19 and the 3000 letters fill 20 to 3019, so the first bad byte is at 3020.
INSTANTIATE_TEST_SUITE_P(
    Table, PrefsDamageTest,
    ::testing::Values(
        DamageCase{"Garbage", "\x01\x02not json at all", "prefs.json:1:1: syntax error"},
        DamageCase{"Empty", "", "prefs.json:1:1: syntax error"},
        DamageCase{"Truncated", R"({"ints": {"lang": 5, "qual)", "prefs.json:1:27: syntax error"},
        DamageCase{"NumberBeyondAnyType", R"({"floats": {"v": 1e999}})",
                   "prefs.json:1:18: number out of range"},
        DamageCase{"TopLevelArray", "[1, 2, 3]", "prefs.json:1:1: got [1,2,3] (expected an object)"},
        DamageCase{"SectionNotObject", R"({"ints": [1]})",
                   "prefs.json:1:10: ints: got [1] (expected an object)"},
        DamageCase{"UnknownSection", R"({"strings": {"lang": "de"}})",
                   "prefs.json:1:13: strings: unknown key 'strings' (expected one of ints, floats)"},
        DamageCase{"StringForInt", R"({"ints": {"lang": "five"}})",
                   "prefs.json:1:19: lang: got the string 'five' (expected a whole number)"},
        DamageCase{"FloatForInt", R"({"ints": {"lang": 1.5}})",
                   "prefs.json:1:19: lang: got 1.5 (expected a whole number)"},
        DamageCase{"BoolForFloat", R"({"floats": {"vol": true}})",
                   "prefs.json:1:20: vol: got true (expected a number)"},
        DamageCase{"IntOutOfRange", R"({"ints": {"lang": 3000000000}})",
                   "lang: got 3000000000 (expected a whole number from -2147483648 to 2147483647)"},
        DamageCase{"FloatOutOfRange", R"({"floats": {"vol": 1e300}})",
                   "vol: got 1e+300 (expected a number within the range of a float)"},
        DamageCase{"KeyInBothSections", R"({"ints": {"lang": 1}, "floats": {"lang": 1.0}})",
                   "in both sections"},
        DamageCase{"EmptyKey", R"({"ints": {"": 1}})", "printable ASCII"},
        DamageCase{"KeyTooLong", LongKeyStore(), "printable ASCII"},
        DamageCase{"FileTooLarge", OversizedStore(), "larger than"},
        DamageCase{"RawBytesInALongToken",
                   R"({"ints": {"lang": ")" + std::string(3000, 'A') + "\xff\x1b]0;x\x07",
                   "prefs.json:1:3020: syntax error"}),
    [](const auto& info) { return info.param.name; });

// Root reads any file whatever its mode; without these two capabilities it is held to the mode
// as a player is. Capabilities belong to a thread, and the raw call changes only the calling one.
bool HoldThreadToFileModes() {
    // A process id of 0 means the calling thread. Version 3 of the interface splits the capability
    // sets over two 32-bit halves, hence the array below.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct caps[_LINUX_CAPABILITY_U32S_3] = {};
    // The current sets are read first so that writing them back changes nothing but the two
    // cleared bits.
    if (::syscall(SYS_capget, &header, caps) != 0) return false;
    // Both capabilities have numbers below 32, so they are in the first element. Only the
    // effective set is reduced, which needs no privilege, so the call also works for an ordinary
    // user.
    caps[0].effective &= ~(CAP_TO_MASK(CAP_DAC_OVERRIDE) | CAP_TO_MASK(CAP_DAC_READ_SEARCH));
    return ::syscall(SYS_capset, &header, caps) == 0;
}

// What is in a folder: each entry's name, inode and type, so that a replaced file shows.
std::map<std::string, std::pair<ino_t, mode_t>> Entries(const fs::path& folder) {
    // Sorted by name, so two snapshots compare equal whatever order the directory lists its
    // entries in.
    std::map<std::string, std::pair<ino_t, mode_t>> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        struct stat info {};
        ::lstat(entry.path().c_str(), &info);
        // A rename over a file keeps the name but brings another inode. lstat describes a link
        // itself instead of its target.
        entries[entry.path().filename().string()] = {info.st_ino, info.st_mode};
    }
    return entries;
}

// Stores that are there but that the game cannot take in, so that a save would destroy them.
struct KeptStore {
    std::string name;
    // Runs on the test's own thread, before any capability is given up.
    std::function<void(const fs::path& folder)> make;
    std::string reason;  // part of the one warning
};

void PrintTo(const KeptStore& store, std::ostream* out) {
    *out << store.name;
}

class PrefsKeptStoreTest : public PrefsTest, public ::testing::WithParamInterface<KeptStore> {};

// The store must work from memory and leave the folder exactly as found, through an explicit Flush
// and the final save in the destructor.
TEST_P(PrefsKeptStoreTest, IsNeverReplacedAndChangesStayInMemory) {
    const KeptStore& store = GetParam();
    store.make(folder);
    const auto before = Entries(folder);
    // A separate thread confines the loss of capabilities, so the fixture can still clean up
    // afterwards. A thread that the store starts from here inherits the reduced set.
    std::thread([&] {
        // Inside the lambda a failed ASSERT leaves only the lambda; the failure is still recorded
        // for the test.
        ASSERT_TRUE(HoldThreadToFileModes());
        Prefs prefs(folder);
        EXPECT_FALSE(prefs.HasKey("lang"));
        prefs.SetInt("lang", 2);
        prefs.Flush();
        EXPECT_EQ(prefs.GetInt("lang"), 2);
    }).join();  // the store's destructor, and its last save, ran on that thread
    // Equal snapshots also rule out a leftover temporary file or a new prefs.json.bad.
    EXPECT_EQ(Entries(folder), before);
    const std::vector<std::string> logged = Warnings();
    // Loading, Flush and the destructor each meet the same obstacle, yet together they may log
    // only once.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find(file.string()), std::string::npos) << logged[0];
    EXPECT_NE(logged[0].find(store.reason), std::string::npos) << logged[0];
    EXPECT_NE(logged[0].find("left as it is"), std::string::npos) << logged[0];
}

INSTANTIATE_TEST_SUITE_P(
    Table, PrefsKeptStoreTest,
    ::testing::Values(KeptStore{"NoReadPermission",
                                [](const fs::path& folder) {
                                    WriteText(folder / "prefs.json", R"({"ints": {"lang": 5}})");
                                    fs::permissions(folder / "prefs.json", fs::perms::none);
                                },
                                "Permission denied"},
                      KeptStore{"Folder",
                                [](const fs::path& folder) { fs::create_directory(folder / "prefs.json"); },
                                "is not a regular file"},
                      KeptStore{"Fifo",
                                [](const fs::path& folder) {
                                    // Opening a FIFO for reading normally blocks until a writer
                                    // appears, so this case would hang if the store were opened
                                    // like a plain file.
                                    ASSERT_EQ(::mkfifo((folder / "prefs.json").c_str(), 0644), 0);
                                },
                                "is not a regular file"},
                      KeptStore{"DamagedAndCannotBeKeptAside",
                                [](const fs::path& folder) {
                                    WriteText(folder / "prefs.json", "{\"ints\": ");
                                    // A file cannot be renamed over a folder, and the entry placed
                                    // inside also prevents the folder from being removed as if it
                                    // were empty. The damaged store therefore has to stay where it
                                    // is.
                                    fs::create_directory(folder / "prefs.json.bad");
                                    WriteText(folder / "prefs.json.bad" / "keep", "");
                                },
                                "could not keep it aside"}),
    [](const auto& info) { return info.param.name; });

// One bad entry in the file would make the next load set the whole store aside, so each must be
// refused when set. JSON has no form for NaN or infinity.
TEST_F(PrefsTest, RefusesWhatItsOwnLoaderWouldReject) {
    Prefs prefs(folder);
    prefs.SetInt("", 1);
    prefs.SetInt(std::string(Prefs::kMaxKeyLength + 1, 'k'), 1);
    prefs.SetInt("line\nbreak", 1);
    prefs.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    prefs.SetFloat("inf", std::numeric_limits<float>::infinity());
    // One warning for each of the five refused calls.
    EXPECT_EQ(Warnings().size(), 5u);
    EXPECT_FALSE(prefs.HasKey(""));
    EXPECT_FALSE(prefs.HasKey("line\nbreak"));
    EXPECT_FALSE(prefs.HasKey("nan"));
    EXPECT_FALSE(prefs.HasKey("inf"));
}

TEST_F(PrefsTest, AFullStoreRefusesNewKeysAndStillLoads) {
    {
        Prefs prefs(folder);
        // The largest store that may be written: every key as long as allowed.
        for (std::size_t i = 0; i < Prefs::kMaxKeys; ++i) {
            // The index comes first and the padding letter is not a digit, so the keys stay
            // distinct at full length: 1 and 10 become "1kk..." and "10k...".
            std::string key = std::to_string(i);
            key.resize(Prefs::kMaxKeyLength, 'k');
            prefs.SetFloat(key, -std::numeric_limits<float>::max());
        }
        EXPECT_TRUE(Warnings().empty());
        // The store already holds kMaxKeys keys, so this is the first one too many.
        prefs.SetInt("one more", 1);
        EXPECT_EQ(Warnings().size(), 1u);
        EXPECT_FALSE(prefs.HasKey("one more"));
        std::string existing = "0";
        existing.resize(Prefs::kMaxKeyLength, 'k');
        // Changing a key that exists does not raise the count, so a full store must accept it,
        // even when the type changes from float to int.
        prefs.SetInt(existing, 5);
        EXPECT_EQ(prefs.GetInt(existing), 5);
    }
    Prefs reopened(folder);
    // The count would rise if the full store had outgrown the file size that the loader accepts.
    EXPECT_EQ(Warnings().size(), 1u);
    std::string last = std::to_string(Prefs::kMaxKeys - 1);
    last.resize(Prefs::kMaxKeyLength, 'k');
    EXPECT_EQ(reopened.GetFloat(last), -std::numeric_limits<float>::max());
}

// Kills a process between writing the temporary file and the rename: the old store must survive.
int hookPipe = -1;
// The hook takes no argument, so the pipe reaches it through hookPipe. One byte tells the parent
// that the rename is next; pause then holds the process there until it is killed.
void AnnounceAndHang() {
    const char ready = 'r';
    (void)!::write(hookPipe, &ready, 1);
    while (true) ::pause();
}

// The parent waits for the child to reach the hook, reads the temporary file, kills the child and
// then checks that prefs.json is unchanged and still loads.
TEST_F(PrefsTest, AProcessKilledMidSaveLeavesTheOldStore) {
    {
        Prefs prefs(folder);
        prefs.SetInt("lang", 1);
        prefs.SetFloat("vol", 0.5f);
    }
    const std::string before = ReadText(file);
    int fds[2] = {-1, -1};
    ASSERT_EQ(::pipe(fds), 0);
    // The first store is closed before this point. fork copies only the calling thread, so a store
    // open across it would have no writer in the child.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        hookPipe = fds[1];
        // Set after the fork, so the hook exists only in the child and the parent's later saves
        // complete normally.
        SetBeforeRenameHookForTests(AnnounceAndHang);
        Prefs prefs(folder);
        prefs.SetInt("lang", 2);
        prefs.SetFloat("vol", 0.75f);
        prefs.Flush();
        ::_exit(3);  // not reached: the hook hangs until killed
    }
    ::close(fds[1]);
    char ready = 0;
    // Blocks until the child's byte arrives. With the parent's write end closed, a child that dies
    // early gives 0 instead of a wait without end.
    const ssize_t got = ::read(fds[0], &ready, 1);
    ::close(fds[0]);
    // The child is inside the save: the new state is synced in the temporary file, not yet renamed.
    const std::string temp = ReadText(folder / "prefs.json.tmp");
    ::kill(child, SIGKILL);
    int status = 0;
    // The child is reaped before the other checks, so a failed assertion below leaves no process
    // behind.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(got, 1) << "the child never reached the rename";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // A background save may start between the child's two changes, so the temporary file is sure
    // to hold the new lang but not the new vol.
    EXPECT_EQ(nlohmann::json::parse(temp)["ints"]["lang"], 2);

    EXPECT_EQ(ReadText(file), before);
    {
        Prefs prefs(folder);
        EXPECT_EQ(prefs.GetInt("lang"), 1);
        EXPECT_EQ(prefs.GetFloat("vol"), 0.5f);
        prefs.SetInt("lang", 3);  // the leftover temporary file does not get in the way
    }
    // The block above saved through the same temporary path, and this fresh store reads the result
    // back from disk.
    EXPECT_EQ(Prefs(folder).GetInt("lang"), 3);
    EXPECT_TRUE(Warnings().empty());
}

// Ways a save can fail, each with its repair.
struct SaveFailure {
    std::string name;
    // Called twice in a test, so it has to work again after repair has run.
    std::function<std::string(const fs::path& folder)> breakIt;  // why it cannot be used, or ""
    std::function<void(const fs::path& folder)> repair;
    std::string reason;  // the system's reason, as logged
    // False where the failure removes the old file along with its folder, leaving nothing to
    // compare.
    bool oldFileRemains = true;
};

void PrintTo(const SaveFailure& failure, std::ostream* out) {
    *out << failure.name;
}

class PrefsSaveFailureTest : public PrefsTest, public ::testing::WithParamInterface<SaveFailure> {};

// An episode runs from the first failed save to the next one that succeeds. Failures within it are
// logged once, memory keeps the newest value, and a failure after a success is logged afresh.
TEST_P(PrefsSaveFailureTest, IsLoggedOncePerEpisodeAndKeepsTheOldFile) {
    const SaveFailure& failure = GetParam();
    Prefs prefs(folder);
    prefs.SetInt("lang", 1);
    prefs.Flush();
    const std::string before = ReadText(file);

    const std::string unusable = failure.breakIt(folder);
    // Skips the case where the failure cannot be produced for the current user; the returned text
    // gives the reason.
    if (!unusable.empty()) GTEST_SKIP() << unusable;
    prefs.SetInt("lang", 2);
    prefs.Flush();
    // A second change and save in the same episode: it must fail silently, without adding to the
    // one warning.
    prefs.SetInt("lang", 3);
    prefs.Flush();
    const std::vector<std::string> logged = Warnings();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find(file.string()), std::string::npos) << logged[0];
    EXPECT_NE(logged[0].find(failure.reason), std::string::npos) << logged[0];
    EXPECT_EQ(prefs.GetInt("lang"), 3);
    if (failure.oldFileRemains) {
        EXPECT_EQ(ReadText(file), before);
    }

    failure.repair(folder);
    prefs.Flush();  // retried without a new change
    EXPECT_EQ(FileJson()["ints"]["lang"], 3);

    // The successful save above closed the first episode, so breaking the folder again must bring
    // a second warning.
    failure.breakIt(folder);
    prefs.SetInt("lang", 4);
    prefs.Flush();
    EXPECT_EQ(Warnings().size(), 2u) << "a new episode is logged again";
    // The store is still open and saves once more in its destructor, which needs a usable folder.
    failure.repair(folder);
}

std::string MakeReadOnly(const fs::path& folder) {
    // Read and execute permission still allow listing and entering the folder, but not creating
    // the temporary file in it.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    const fs::path probe = folder / "probe";
    // Tries a real write, since whether the mode holds depends on the user's privileges and not on
    // the permission bits alone.
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0) return "";
    ::close(fd);
    fs::remove(probe);
    return "a read-only folder does not stop this user (root) from writing; "
           "TempPathIsAFolder and FolderRemoved cover the failure";
}

INSTANTIATE_TEST_SUITE_P(
    Table, PrefsSaveFailureTest,
    ::testing::Values(
        SaveFailure{"ReadOnlyFolder", MakeReadOnly,
                    [](const fs::path& folder) { fs::permissions(folder, fs::perms::owner_all); },
                    "Permission denied"},
        SaveFailure{"TempPathIsAFolder",
                    [](const fs::path& folder) {
                        // Opening a folder for writing fails with "Is a directory", which blocks
                        // the temporary file while prefs.json stays untouched.
                        fs::create_directory(folder / "prefs.json.tmp");
                        return std::string();
                    },
                    [](const fs::path& folder) { fs::remove(folder / "prefs.json.tmp"); }, "Is a directory"},
        SaveFailure{"FolderRemoved",
                    [](const fs::path& folder) {
                        // The folder goes while the store is open. The save must report this; the
                        // test puts the folder back itself.
                        fs::remove_all(folder);
                        return std::string();
                    },
                    [](const fs::path& folder) { fs::create_directories(folder); },
                    "No such file or directory", false}),
    [](const auto& info) { return info.param.name; });

// Holds the writer inside a save until released, to show that changes never wait for the disk.
struct SaveGate {
    std::mutex mutex;
    // Serves both directions: the hook signals that it has entered, and the test signals the
    // release.
    std::condition_variable changed;
    bool entered = false;
    bool released = false;
    // Atomic because the hook counts before it takes the mutex.
    std::atomic<int> saves{0};
};
SaveGate* gate = nullptr;

// Waiting gives up the mutex, so the test can take it to set released. Since released is never
// reset, later saves pass straight through and are only counted.
void WaitAtGate() {
    gate->saves++;
    std::unique_lock lock(gate->mutex);
    gate->entered = true;
    gate->changed.notify_all();
    gate->changed.wait(lock, [] { return gate->released; });
}

TEST_F(PrefsTest, ChangesNeverWaitForASaveAndTheLatestStateWins) {
    SaveGate held;  // outlives the store; TearDown removes the hook
    gate = &held;
    SetBeforeRenameHookForTests(WaitAtGate);
    Prefs prefs(folder);
    prefs.SetFloat("vol", 0.0f);
    {
        // The background writer picks the change up on its own and stops at the gate.
        std::unique_lock lock(held.mutex);
        // The predicate covers a writer that reached the gate before this wait began. The time
        // limit turns a writer that never starts into a failure instead of a hang.
        ASSERT_TRUE(held.changed.wait_for(lock, std::chrono::seconds(30), [&] { return held.entered; }));
    }
    // The gate opens only after these calls, so if a change waited for the save in progress, the
    // test would never get past this line.
    for (int i = 1; i <= 1000; ++i) prefs.SetFloat("vol", static_cast<float>(i) / 1000.0f);
    prefs.SetInt("lang", 4);
    EXPECT_EQ(prefs.GetFloat("vol"), 1.0f);
    {
        // Set under the mutex so that the hook cannot test the flag, miss the change and then
        // sleep through the notification.
        std::lock_guard lock(held.mutex);
        held.released = true;
    }
    held.changed.notify_all();
    // Must wait for the held save and then make sure that the later state is on disk too, because
    // the file is read next.
    prefs.Flush();
    EXPECT_EQ(FileJson()["floats"]["vol"], 1.0);
    EXPECT_EQ(FileJson()["ints"]["lang"], 4);
    // A thousand changes made while one save was in progress cost at most one more save each
    // from the writer and the Flush; a generous bound keeps a loaded machine from failing this.
    EXPECT_LE(held.saves.load(), 10);
}

TEST_F(PrefsTest, ManyChangesThenFlushLeaveTheLastValues) {
    Prefs prefs(folder);
    for (int i = 0; i < 5000; ++i) {
        prefs.SetInt("count", i);
        prefs.SetFloat("slider", static_cast<float>(i) * 0.001f);
    }
    prefs.Flush();
    EXPECT_EQ(FileJson()["ints"]["count"], 4999);
    // The file holds a short decimal that need not equal the float when read as a double;
    // narrowing it to float restores the exact value.
    EXPECT_EQ(static_cast<float>(FileJson()["floats"]["slider"].get<double>()), 4999 * 0.001f);
}

TEST_F(PrefsTest, EveryChangeIsTraced) {
    std::stringstream trace;
    Trace record;
    record.OpenStream(&trace);
    Prefs prefs(folder, &record);
    prefs.SetInt("lang", 5);
    // Setting the same value again must still be recorded, which is why three events are expected
    // and not two.
    prefs.SetInt("lang", 5);
    prefs.SetFloat("musicVol", 0.1f);
    // Ends the recording before the text is read, while the store is still open.
    record.Close();

    std::vector<nlohmann::json> events;
    std::string line;
    while (std::getline(trace, line)) {
        nlohmann::json event = nlohmann::json::parse(line);
        // Each line is a JSON document of its own; lines for other kinds of event are passed over.
        if (event["ev"] == "prefs") events.push_back(event);
    }
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]["key"], "lang");
    EXPECT_EQ(events[0]["value"], 5);
    EXPECT_TRUE(events[0].contains("t") && events[0].contains("f"));
    EXPECT_EQ(events[2]["key"], "musicVol");
    // Equal to the double 0.1 only if the trace writes the short form; 0.1f widened to double
    // would be 0.10000000149011612.
    EXPECT_EQ(events[2]["value"], 0.1);
}

TEST_F(PrefsTest, AnEmptyFolderKeepsValuesInMemoryOnly) {
    // The braces matter: with parentheses, the line would declare a function named prefs.
    Prefs prefs{fs::path()};
    prefs.SetInt("lang", 3);
    prefs.Flush();
    EXPECT_EQ(prefs.GetInt("lang"), 3);
    // Joining an empty folder with the file name gives a relative path, so a stray save would land
    // in the working directory.
    EXPECT_FALSE(fs::exists("prefs.json"));
    EXPECT_TRUE(Warnings().empty());
}

// Only the destructor is sure to have saved by the end of the block, as there is no Flush.
TEST_F(PrefsTest, TheStoreIsSavedWhenItGoes) {
    {
        Prefs prefs(folder);
        prefs.SetInt("lang", 6);
    }
    EXPECT_EQ(FileJson()["ints"]["lang"], 6);
}

}  // namespace
}  // namespace nc
