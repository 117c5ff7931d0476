// Application services: the address allowlist, opening and tracing, quit, language, pref folder.
#include "engine/app/AppServices.h"

#include "engine/core/Log.h"
#include "engine/core/Context.h"
#include "engine/setup/EngineBuilder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace nc {
namespace {

namespace fs = std::filesystem;

// Checks the application services through what they leave behind: return values, warnings in the
// log and events in the trace. A table of addresses tests the allowlist by itself; the other tests
// share a fixture that builds an engine with the App module and keeps its trace in memory. Opening
// is switched off before any address is passed to the service. Tests that depend on environment
// variables change them through a scoped guard, so later tests find the old values.
constexpr std::string_view kStudioPage = "https://studio.example/games";

struct UrlCase {
    std::string url;
    bool allowed = false;
};

class UrlAllowlistTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(UrlAllowlistTest, Decides) {
    EXPECT_EQ(IsAllowedUrl(GetParam().url), GetParam().allowed) << GetParam().url;
}

// The accepted forms are https with a host, in upper or lower case, and the store scheme with
// something after it. Ports must be plain digits from 1 to 65535, and the twenty-digit one shows
// that a large number must not wrap round into that range. The case with a zero byte passes its
// length of 22, because a plain literal would end at that byte.
INSTANTIATE_TEST_SUITE_P(
    Table, UrlAllowlistTest,
    ::testing::Values(
        UrlCase{std::string(kStudioPage), true},
        UrlCase{std::string(kStoreScheme) + "details?id=com.nightcallstudio.nightcall", true},
        UrlCase{"https://a.b", true}, UrlCase{"HTTPS://Example.com/Path?q=1&r=%20#frag", true},
        UrlCase{"https://example.com:8443/", true}, UrlCase{"", false}, UrlCase{"http://example.com", false},
        UrlCase{"file:///etc/passwd", false}, UrlCase{"javascript:alert(1)", false},
        UrlCase{"ftp://example.com", false}, UrlCase{"https:example.com", false},
        UrlCase{"//example.com", false}, UrlCase{"https://", false}, UrlCase{"https:///path", false},
        UrlCase{"https://?q=1", false}, UrlCase{std::string(kStoreScheme), false},
        UrlCase{" https://example.com", false}, UrlCase{"https://example.com/a b", false},
        UrlCase{"https://example.com/\tx", false}, UrlCase{"https://example.com/\nx", false},
        UrlCase{std::string("https://example.com/\0x", 22), false}, UrlCase{"https://example.com\x7f", false},
        UrlCase{"https://\xd0\xbf\xd1\x80\xd0\xb8.example", false},
        UrlCase{"https://user@evil.example", false}, UrlCase{"https://good.example\\@evil.example", false},
        UrlCase{"https://example.com:/", false}, UrlCase{"https://example.com:80a/", false},
        UrlCase{"https://example.com:65535/", true}, UrlCase{"https://example.com:65536/", false},
        UrlCase{"https://example.com:0/", false},
        UrlCase{"https://example.com:99999999999999999999/", false}),
    // The address in letters and digits, numbered: some differ only in characters a name cannot hold.
    [](const ::testing::TestParamInfo<UrlCase>& info) {
        std::string name = info.param.allowed ? "Allows_" : "Refuses_";
        // Test names may hold just letters, digits and underscores. The tab and newline cases turn
        // into the same text, so the index is what keeps them apart. The cast matters because
        // isalnum is undefined for the negative chars of non-ASCII addresses.
        for (const char c : info.param.url) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name + "_" + std::to_string(info.index);
    });

// Collects warnings and trace lines; opening is off so no test ever launches a browser.
class AppServicesTest : public ::testing::Test {
protected:
    // The log is shared by the whole process, so what is set here has to be undone in TearDown.
    void SetUp() override {
        app.SetUrlOpeningEnabled(false);
        Log::SetStderrEnabled(false);
        sink = Log::AddSink([this](Log::Level level, std::string_view message) {
            if (level == Log::Level::Warning) warnings.emplace_back(message);
        });
        engine.Context().trace.OpenStream(&trace);
    }

    void TearDown() override {
        // The sink holds a pointer to this fixture and must go before the fixture does, or a later
        // warning would write into a destroyed vector.
        Log::RemoveSink(sink);
        Log::SetStderrEnabled(true);
    }

    // Reads a copy of the trace, so it can be called repeatedly and at any point in a test. Each
    // line must be a complete JSON object; a broken one throws and fails the test.
    std::vector<nlohmann::json> Events(std::string_view kind) {
        std::vector<nlohmann::json> events;
        std::istringstream lines(trace.str());
        std::string line;
        while (std::getline(lines, line)) {
            nlohmann::json event = nlohmann::json::parse(line);
            if (event["ev"] == kind) events.push_back(event);
        }
        return events;
    }

    // The order of these members matters: the engine writes to the trace, the modules are built on
    // the engine, and app refers into the modules. Members are destroyed in reverse, so each
    // outlives what uses it.
    std::stringstream trace;
    int sink = 0;
    std::vector<std::string> warnings;
    Engine engine{NC_TEST_TMP};
    std::unique_ptr<EngineModules> modules = EngineBuilder().App().Build(engine);
    AppServices& app = modules->App();
};

// An allowed address returns true and is traced even with opening off. Each refused one gives a
// warning and no trace event, and its newline is written as an escape so that it cannot split the
// log line.
TEST_F(AppServicesTest, OpenUrlTracesAllowedAddressesAndRefusesOthers) {
    EXPECT_TRUE(app.OpenUrl(kStudioPage));
    EXPECT_FALSE(app.OpenUrl("javascript:alert(1)"));
    EXPECT_FALSE(app.OpenUrl("http://example.com/\n"));

    const std::vector<nlohmann::json> urls = Events("url");
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0]["url"], kStudioPage);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("javascript:alert(1)"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("\\n"), std::string::npos) << "control characters are escaped";
}

// The second request changes nothing and must not add a second event.
TEST_F(AppServicesTest, QuitIsRequestedAndTracedOnce) {
    EXPECT_FALSE(app.QuitRequested());
    app.RequestQuit();
    app.RequestQuit();
    EXPECT_TRUE(app.QuitRequested());
    EXPECT_EQ(Events("quit").size(), 1u);
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    // A null value removes the variable. The old value is copied before the change, since the
    // pointer from getenv may no longer hold after setenv.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    // Not copied, so the name must outlive the guard; the tests pass literals.
    const char* name_;
    // Empty when the variable was not set at all, which the destructor must tell apart from one
    // set to an empty value.
    std::optional<std::string> old_;
};

TEST_F(AppServicesTest, SystemLanguageComesFromOverrideThenPlatformThenEnglish) {
    // Removed for the whole test so that a value on the machine running it cannot affect the
    // result.
    const ScopedEnv language("LANGUAGE", nullptr);
    {
        const ScopedEnv lang("LANG", "de_DE.UTF-8");
        EXPECT_EQ(app.SystemLanguage(), "de");
        EXPECT_TRUE(app.OverrideSystemLanguage("IT"));
        EXPECT_EQ(app.SystemLanguage(), "it");
        // The last one is a single letter but two bytes in UTF-8, so a check of the length alone
        // would accept it. A refused override leaves the earlier "it" in place.
        for (const char* bad : {"ita", "i", "i1", "é"}) {
            EXPECT_FALSE(app.OverrideSystemLanguage(bad)) << bad;
        }
        EXPECT_EQ(app.SystemLanguage(), "it");
        EXPECT_TRUE(app.OverrideSystemLanguage(""));
        EXPECT_EQ(app.SystemLanguage(), "de");
    }
    // The inner guard has already put LANG back. The C locale names no language, so the answer
    // falls back to English.
    const ScopedEnv lang("LANG", "C.UTF-8");
    EXPECT_EQ(app.SystemLanguage(), "en");
}

TEST_F(AppServicesTest, DefaultPrefsFolderIsCreatedUnderTheUserDataFolder) {
#ifdef NC_TEST_TMP
    // The process id keeps test processes that run side by side out of each other's folders. An
    // old folder with the same id is cleared below before use.
    const fs::path base = fs::path(NC_TEST_TMP) / ("xdg-" + std::to_string(::getpid()));
#else
    const fs::path base = fs::temp_directory_path() / ("xdg-" + std::to_string(::getpid()));
#endif
    fs::remove_all(base);
    fs::create_directories(base);
    const ScopedEnv data("XDG_DATA_HOME", base.c_str());
    const fs::path folder = DefaultPrefsFolder();
    // Both sides are resolved first, so a symbolic link in the path or a trailing slash does not
    // make equal folders differ.
    EXPECT_EQ(fs::weakly_canonical(folder), fs::weakly_canonical(base / "nightcall" / "nightcall"));
    EXPECT_TRUE(fs::is_directory(folder));
    fs::remove_all(base);
}

}  // namespace
}  // namespace nc
