// The exit door's keypad: draws the level's four-digit door code, shows it on the maze's walls,
// takes the digits the player types and judges them.
#pragma once

#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Object.h"
#include "engine/ui/WorldTextLabel.h"

#include <memory>
#include <string>

namespace nc {

class keypadManager : public Component {
    NC_COMPONENT_BODY(keypadManager)
public:
    NC_FIELD(ui::WorldTextLabel*, numPad) = nullptr;  // the display; "____" while empty
    NC_FIELD(ui::WorldTextLabel*, numOne) = nullptr;
    NC_FIELD(ui::WorldTextLabel*, numTwo) = nullptr;
    NC_FIELD(ui::WorldTextLabel*, numThree) = nullptr;
    NC_FIELD(ui::WorldTextLabel*, numFour) = nullptr;
    NC_FIELD(SceneObject*, numPadObj) = nullptr;
    NC_FIELD(SceneObject*, openText) = nullptr;
    NC_FIELD(std::string, firstNum);
    NC_FIELD(std::string, secondNum);
    NC_FIELD(std::string, thirdNum);
    NC_FIELD(std::string, fourthNum);
    NC_FIELD(SoundSource*, keyPadSrc) = nullptr;
    NC_FIELD(std::shared_ptr<SoundClip>, clickButtonClip);
    NC_FIELD(std::shared_ptr<SoundClip>, WrongClip);
    NC_FIELD(std::shared_ptr<SoundClip>, openClip);
    NC_FIELD(bool, isOpen) = false;
    NC_FIELD(std::string, doorKeyCode);

    static constexpr const char* kEmptyDisplay = "____";
    static constexpr std::size_t kCodeLength = 4;

    void OnStart() override;
    void AddNumber(std::string number);
    void Clear();
    void Valide();
    const std::string& GetNum(int index) const;
    void PlayKeypadSound(std::shared_ptr<SoundClip> clip) { keyPadSrc->PlayOneShot(clip); }

private:
    void DrawDoorCode();
};

}  // namespace nc
