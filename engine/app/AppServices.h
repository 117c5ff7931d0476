// Application services the game asks the platform for: quit, open an address, system language.
#pragma once

#include "engine/core/Engine.h"
#include "engine/platform/AppBackend.h"

#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>

namespace nc {

// The app module's hook: a component implementing this hears when the game window gains or loses
// the player's focus.
class FocusListener {
public:
    virtual ~FocusListener() = default;
    virtual void OnFocus(bool focused) = 0;
};

// Addresses of this scheme open the platform's app store; OpenUrl accepts them besides https.
inline constexpr std::string_view kStoreScheme = "market://";

// True for https:// addresses with a host, and addresses of the store scheme.
// Refused: any other scheme, no host, user info before the host ("@"), whitespace, control
// characters and anything outside printable ASCII (which is how look-alike addresses are made).
bool IsAllowedUrl(std::string_view url);

// What the game asks of the application; components reach it as Context().Get<AppServices>().
class AppServices final : public EngineModule {
public:
    // Provides itself to the engine's context; traces go to the engine's trace.
    void Attach(Engine& engine) override;
    // Tells the active scene's focus listeners.
    void FocusChanged(bool focused) override;

    // The frame loop ends once a quit is requested; the first request is traced.
    void RequestQuit();
    bool QuitRequested() const { return quitRequested_; }

    // Opens an allowed address in the platform's browser or store, never through a shell. A refused
    // one is logged and false. Headless and test runs turn opening off: the address is still checked
    // and traced, and counts as opened.
    bool OpenUrl(std::string_view url);
    void SetUrlOpeningEnabled(bool enabled) { urlOpeningEnabled_ = enabled; }

    // The player's language as a two-letter lowercase code: the override if one is set, else the
    // platform's first preferred language, else "en".
    std::string SystemLanguage() const;
    // Sets the override (from --lang). Returns false, changing nothing, unless CODE is two ASCII
    // letters (either case); an empty CODE clears the override.
    bool OverrideSystemLanguage(std::string code);

private:
    void Emit(const nlohmann::json& event) const;  // into the engine's trace

    Engine* engine_ = nullptr;
    std::atomic<bool> quitRequested_{false};  // set from the window's close button and signals too
    bool urlOpeningEnabled_ = true;
    std::string languageOverride_;  // empty: none
};

}  // namespace nc
