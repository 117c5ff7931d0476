// A menu's pages, of which one is shown at a time: a button names the page it opens.
#pragma once

#include "engine/core/Object.h"

#include <vector>

namespace nc {

class MenuPages : public Component {
    NC_COMPONENT_BODY(MenuPages)
public:
    NC_FIELD(std::vector<SceneObject*>, pages);

    // Shows `page` and hides every other page of the list.
    void ShowPage(SceneObject* page);
};

}  // namespace nc
