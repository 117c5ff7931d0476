// The door code in the real maze: walking into the four code areas writes the drawn code into the
// notebook, digit by digit, with the writing sound and the badge; the notebook key opens it.
#include "GameRun.h"

#include <gtest/gtest.h>

#include <map>

namespace nc::e2e {
namespace {

struct CodeRun {
    std::string code;                           // as the keypad drew it
    std::map<std::string, std::string> digits;  // notebook label -> text, last seen
    int writes = 0;
    bool badge = false;
    bool opened = false;  // the notebook key opened the panel
};

CodeRun WalkTheAreas(const TempDir& dir, const std::string& seed, const std::string& order) {
    std::string lines;
    int half = 1;  // half seconds from the maze's start
    auto at = [&half] { return R"({"t": )" + std::to_string(0.5 * half++); };
    for (char index : order)
        lines += at() + R"(, "teleport": "has:KeyCodeAreaManager", "index": )" + index + "}\n";
    // The notebook opens once the opening and the tutorial have given the player control.
    lines += R"({"t": 11.0, "key": "space"}
{"t": 11.2, "key": "space"}
{"t": 11.4, "key": "space"}
{"t": 12.0, "key": "tab"}
{"t": 12.5, "quit": true}
)";
    CodeRun result;
    for (const auto& e : PlayScript(dir,
                                    {"--scene", "3", "--seed", seed, "--seconds", "14", "--watch",
                                     "keypadManager.doorKeyCode", "--watch", "TextLabel.text"},
                                    lines)) {
        if (e["ev"] == "watch" && e["key"] == "keypadManager.doorKeyCode") result.code = e["value"];
        if (e["ev"] == "watch" && e["key"] == "TextLabel.text" &&
            e["obj"].get<std::string>().starts_with("Notebook/BookNote/Page/Digit"))
            result.digits[e["obj"]] = e["value"];
        if (e["ev"] == "sound" && e["clip"] == "notebook_write") ++result.writes;
        if (e["ev"] == "active" && e["obj"] == "Notebook/NotebookButton/Badge" && e["on"] == true)
            result.badge = true;
        if (e["ev"] == "active" && e["obj"] == "Notebook/BookNote" && e["on"] == true) result.opened = true;
    }
    return result;
}

TEST(DoorCodeRunTest, WalkingIntoTheFourAreasWritesTheDrawnCodeIntoTheNotebook) {
    TempDir dir("door-code");
    const CodeRun run = WalkTheAreas(dir, "7", "3102");
    ASSERT_EQ(run.code.size(), 4u);
    EXPECT_EQ(run.writes, 4);
    EXPECT_TRUE(run.badge);
    EXPECT_TRUE(run.opened) << "the notebook key";
    for (int i = 0; i < 4; ++i) {
        const std::string label = "Notebook/BookNote/Page/Digit" + std::to_string(i + 1) + "/Text";
        ASSERT_TRUE(run.digits.contains(label)) << label;
        EXPECT_EQ(run.digits.at(label), run.code.substr(static_cast<std::size_t>(i), 1)) << label;
    }

    // The same seed draws the same code; the code areas in another order write the same notebook.
    const CodeRun again = WalkTheAreas(dir, "7", "0123");
    EXPECT_EQ(again.code, run.code);
    EXPECT_EQ(again.digits, run.digits);
}

}  // namespace
}  // namespace nc::e2e
