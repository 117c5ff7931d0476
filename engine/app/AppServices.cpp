// Quit requests, the address allowlist and the language choice; the platform calls are in SdlApp.cpp.
#include "engine/app/AppServices.h"

#include "engine/platform/AppBackend.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <optional>

namespace nc {
namespace {

// Connects the engine to the application's surroundings: focus changes, quit requests, opening
// addresses and the language choice. Attach stores the engine and publishes this object in its
// context; until then focus changes and trace events are dropped without error. An address passes
// through UrlProblem before it is traced and handed to AppBackend, and IsAllowedUrl gives the same
// verdict without opening anything. The language comes from the override if one is set, otherwise
// from the platform's preferences.
bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
char ToLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char a, char b) { return ToLower(a) == ToLower(b); });
}

// Accepts exactly two ASCII letters and lowers them, so "FR" becomes "fr" while "fra" and "f1"
// give no value.
std::optional<std::string> LanguageCode(std::string_view text) {
    if (text.size() != 2 || !IsAsciiLetter(text[0]) || !IsAsciiLetter(text[1])) return {};
    return std::string{ToLower(text[0]), ToLower(text[1])};
}

// Why an address may not be opened, or empty when it may.
std::string_view UrlProblem(std::string_view url) {
    if (url.empty()) return "the address is empty";
    // Bytes from 0x80 up fail whether char is signed or not: they are either negative or above
    // 0x7f.
    if (!std::all_of(url.begin(), url.end(), [](char c) { return c > 0x20 && c < 0x7f; })) {
        return "only printable ASCII without spaces is allowed";
    }
    std::string_view rest;
    if (StartsWithNoCase(url, "https://")) {
        rest = url.substr(8);
    } else if (StartsWithNoCase(url, kStoreScheme)) {
        rest = url.substr(kStoreScheme.size());
    } else {
        return "only https and store addresses are opened";
    }
    // The authority ends at the first slash, question mark or hash, or at the end of the text.
    // From "a.b:443/x" it is "a.b:443", which splits into host "a.b" and port "443".
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    const std::size_t colon = authority.find(':');
    const std::string_view host = authority.substr(0, colon);
    if (host.empty()) return "there is no host";
    // An @ is not in this set, so an address with a user name before the host is refused here, or
    // by the port check when a colon comes before the @.
    if (!std::all_of(host.begin(), host.end(),
                     [](char c) { return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '-' || c == '.'; })) {
        return "the host has characters a host name cannot have";
    }
    if (colon != std::string_view::npos) {
        const std::string_view port = authority.substr(colon + 1);
        unsigned number = 0;
        const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), number);
        // A colon with nothing after it is refused. A number too large for unsigned sets ec, and 0
        // or 65536 fails the range test.
        if (port.empty() || !std::all_of(port.begin(), port.end(), IsAsciiDigit) || ec != std::errc() ||
            end != port.data() + port.size() || number < 1 || number > 65535) {
            return "the port is not a number from 1 to 65535";
        }
    }
    return {};
}

// An address as it can safely appear in a log line: escaped and cut short.
std::string Quote(std::string_view url) {
    constexpr std::size_t kShown = 200;
    // The cut counts bytes and may split a UTF-8 sequence; the replace handler substitutes the
    // broken part where dump would otherwise throw. Dumping as JSON also escapes quotes and line
    // breaks, which keeps the text on one log line.
    std::string shown = nlohmann::json(std::string(url.substr(0, kShown)))
                            .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return url.size() > kShown ? shown + "..." : shown;
}

}  // namespace

void AppServices::Attach(Engine& engine) {
    engine_ = &engine;
    engine.Context().Provide<AppServices>(this);
}

void AppServices::FocusChanged(bool focused) {
    if (Scene* scene = engine_ ? engine_->ActiveScene() : nullptr)
        for (FocusListener* listener : scene->Active<FocusListener>()) listener->OnFocus(focused);
}

void AppServices::Emit(const nlohmann::json& event) const {
    if (engine_) engine_->Context().trace.Emit(event);
}

void AppServices::RequestQuit() {
    // The atomic exchange lets only the first call that finds the flag clear emit the event, even
    // when several threads ask at once.
    if (!quitRequested_.exchange(true)) Emit({{"ev", "quit"}});
}

bool IsAllowedUrl(std::string_view url) {
    return UrlProblem(url).empty();
}

bool AppServices::OpenUrl(std::string_view url) {
    const std::string_view problem = UrlProblem(url);
    if (!problem.empty()) {
        Log::Warning("app: refused to open " + Quote(url) + ": " + std::string(problem));
        return false;
    }
    // Traced before the switch is looked at, so an allowed address leaves an event even when
    // opening is turned off or the backend fails.
    Emit({{"ev", "url"}, {"url", std::string(url)}});
    if (!urlOpeningEnabled_) return true;
    std::string error;
    if (AppBackend::OpenUrl(std::string(url), error)) return true;
    Log::Warning("app: could not open " + Quote(url) + ": " + error);
    return false;
}

std::string AppServices::SystemLanguage() const {
    if (!languageOverride_.empty()) return languageOverride_;
    for (const std::string& language : AppBackend::PreferredLanguages()) {
        // Entries that are not two letters are passed over: a list of "xyz" then "DE" gives "de".
        if (std::optional<std::string> code = LanguageCode(language)) return *code;
    }
    return "en";
}

bool AppServices::OverrideSystemLanguage(std::string code) {
    // An empty code yields an empty string, not a missing value, so it passes the check below and
    // clears the override. A malformed code returns false and keeps the earlier override.
    std::optional<std::string> normalised = code.empty() ? std::string() : LanguageCode(code);
    if (!normalised) return false;
    languageOverride_ = std::move(*normalised);
    return true;
}

}  // namespace nc
