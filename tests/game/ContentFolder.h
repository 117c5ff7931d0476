// A content folder of a test's own: a catalogue of small scene files written from text, and the
// few files of the game's content the test needs, copied in.
#pragma once

#include <nlohmann/json.hpp>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace nc::test {

inline constexpr const char* kEmptyScene = R"({"name": "empty", "objects": []})";

class ContentFolder {
public:
    // NC_TEST_TMP/NAME-PID: CTest runs the cases side by side, each in a process of its own.
    explicit ContentFolder(const std::string& name)
        : root_(std::filesystem::path(NC_TEST_TMP) / (name + "-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(root_ / "scenes");
        WriteCatalogue();
    }

    // scenes/NAME.json holding `text`, in the catalogue at build index `index`.
    ContentFolder& Scene(int index, const std::string& name, const std::string& text = kEmptyScene) {
        const std::string file = "scenes/" + name + ".json";
        Write(file, text);
        catalogue_["scenes"].push_back({{"index", index}, {"name", name}, {"file", file}});
        WriteCatalogue();
        return *this;
    }
    // The game's own content file at the same place, or `from` when given.
    ContentFolder& Copy(const std::string& relative, std::filesystem::path from = {}) {
        if (from.empty()) from = std::filesystem::path(NC_SOURCE_DIR "/content") / relative;
        std::filesystem::create_directories((root_ / relative).parent_path());
        std::filesystem::copy_file(from, root_ / relative, std::filesystem::copy_options::overwrite_existing);
        return *this;
    }
    ContentFolder& Write(const std::string& relative, const std::string& text) {
        std::filesystem::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative) << text;
        return *this;
    }
    const std::filesystem::path& Root() const { return root_; }

private:
    void WriteCatalogue() { std::ofstream(root_ / "scenes" / "catalogue.json") << catalogue_.dump(); }

    std::filesystem::path root_;
    nlohmann::json catalogue_ = {{"scenes", nlohmann::json::array()}};
};

}  // namespace nc::test
