// Reading fields that take one of a few names.
#include "engine/render/Roster.h"

namespace nc {

bool ReadNamedValue(const Json& j, const char* const* names, int count, int& index, std::string& error) {
    std::string list;
    for (int i = 0; i < count; ++i) {
        if (j.is_string() && j.get<std::string>() == names[i]) {
            index = i;
            return true;
        }
        list += (i ? ", " : "") + std::string(names[i]);
    }
    error = "expected one of " + list;
    return false;
}

}  // namespace nc
