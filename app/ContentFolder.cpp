// Finds the content folder from the program's own location.
#include "app/ContentFolder.h"

namespace nc {

namespace {

// Both paths are resolved first, so symbolic links don't hide the relation. A relative path
// starting with ".." leaves the tree; the tree itself gives "." and counts as inside.
bool IsInside(const std::filesystem::path& folder, const std::filesystem::path& tree) {
    const std::filesystem::path rest =
        std::filesystem::weakly_canonical(folder).lexically_relative(std::filesystem::weakly_canonical(tree));
    return !rest.empty() && *rest.begin() != "..";
}

}  // namespace

std::filesystem::path FindContentFolder(const ContentSearch& search) {
    if (!search.named.empty()) return search.named;
    if (search.programFolder.empty()) return search.sourceContent;
    // Folded as text: /usr/games/../share/nightcall becomes /usr/share/nightcall, which reads
    // better in an error.
    const std::filesystem::path installed =
        (search.programFolder / ".." / "share" / "nightcall").lexically_normal();
    if (std::filesystem::is_directory(installed) || !IsInside(search.programFolder, search.buildTree))
        return installed;
    return search.sourceContent;
}

}  // namespace nc
