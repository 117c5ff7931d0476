// What the QA harness reads and sets by name: "Type.field" on every instance, or a static.
#pragma once

#include "engine/core/Json.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nc {
class Scene;
namespace Harness {

// The value of a static, or of the field on each instance in the scene (by object path, scene order).
// False with a message when the key names no static and no registered field.
bool Read(const Scene* scene, std::string_view key, std::vector<std::pair<std::string, Json>>& out,
          std::string& error);
// Sets a static, or the field on every instance. Links in the value resolve in the scene.
bool Set(Scene* scene, std::string_view key, const Json& value, std::string& error);

}  // namespace Harness
}  // namespace nc
