// Switching between a menu's pages.
#include "game/flow/MenuPages.h"

#include "engine/core/Log.h"
#include "engine/core/Register.h"

#include <algorithm>

namespace nc {

// Shows one page of the list and hides the others in a single pass.
NC_COMPONENT(MenuPages, NC_OP(ShowPage))

void MenuPages::ShowPage(SceneObject* page) {
    // Looked up first, because a page outside the list would match nothing in the loop below and
    // leave every page hidden.
    if (std::ranges::find(pages, page) == pages.end()) {
        Log::Error("MenuPages on " + Owner().Path() + ": " + (page ? page->Path() : "null") +
                   " is not one of its pages; the pages stay as they are");
        return;
    }
    for (SceneObject* each : pages)
        if (each) each->SetActive(each == page);
}

}  // namespace nc
