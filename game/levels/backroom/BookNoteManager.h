// The player's notebook in the maze: its panel fading in and out, the writing animation when
// something is written in it, the digits copied from the keypad, and items unlocked after a
// rewarded ad.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Object.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiGroup.h"

#include <memory>

namespace nc {

class keypadManager;

class BookNoteManager : public Component {
    NC_COMPONENT_BODY(BookNoteManager)
public:
    NC_FIELD(SceneObject*, bookNoteUI) = nullptr;
    NC_FIELD(ui::UiGroup*, bookNoteCanvasGrp) = nullptr;
    NC_FIELD(SoundSource*, hintSrc) = nullptr;
    NC_FIELD(std::shared_ptr<SoundClip>, unlockSound);
    NC_FIELD(Animator*, bookNoteAnimator) = nullptr;
    NC_FIELD(keypadManager*, keypad) = nullptr;
    NC_FIELD(int, keycodeIndex) = 0;  // 0 first digit, 1 second, 2 third, anything else the fourth
    NC_FIELD(SceneObject*, locker) = nullptr;
    NC_FIELD(SceneObject*, notebookButton) = nullptr;  // shown with the player's interface

    static constexpr float kFadeSeconds = 0.7f;
    static constexpr float kHideSeconds = 0.8f;
    static constexpr float kWritingSeconds = 2.1f;

    void Tick() override;

    // The panel frees the cursor for its buttons while it is shown.
    void ShowBookNote();
    void HideBookNote();
    // The notebook key and button: open the panel (clearing the badge), or close it, only while
    // the player has control.
    void ToggleBookNote(SceneObject* notification);
    void SetLocker(SceneObject* cover) { locker = cover; }
    void UnlockItem(SceneObject* item) { StartSequence(Show(item)); }
    void ShowNotificationBook();
    void HideNotification(SceneObject* notification);
    void SetCodeIndex(int index) { keycodeIndex = index; }
    void SetKeyCode(ui::TextLabel* codeText);

private:
    void FreeCursor(bool free);
    Sequence HideBookNoteUI();
    Sequence RestAnimation();
    Sequence Show(SceneObject* item);

    bool open_ = false;  // shown and not yet asked to hide
};

}  // namespace nc
