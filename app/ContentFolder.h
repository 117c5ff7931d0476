// Where the game reads its content from: named, installed beside the program, or the source tree's.
#pragma once

#include <filesystem>

namespace nc {

struct ContentSearch {
    std::filesystem::path named;          // --content, else $NIGHTCALL_CONTENT; empty for neither
    std::filesystem::path programFolder;  // the running program's folder; empty when unknown
    std::filesystem::path buildTree;      // the build tree the program was built in
    std::filesystem::path sourceContent;  // the source tree's content folder
};

// The named folder; else share/nightcall under the prefix the program is installed in (from bin/
// or games/); else, for a program still in its build tree, the source tree's content; else the
// installed folder all the same, so that the error names where the content should be. Never the
// working folder, so the game starts from anywhere.
std::filesystem::path FindContentFolder(const ContentSearch& search);

}  // namespace nc
