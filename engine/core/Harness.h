// What the QA harness reads and sets by name: "Type.field" on every instance, a static, or (to read) an
// object's place.
#pragma once

#include "engine/core/Json.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nc {
class Scene;
namespace Harness {

// The value of a static, of the field on each instance in the scene (by object path, scene order),
// or of an object's world place ("@PATH.position", "@PATH.rotation"). False with a message when the
// key names no static, no registered field and no place.
bool Read(const Scene* scene, std::string_view key, std::vector<std::pair<std::string, Json>>& out,
          std::string& error);
// Sets a static, or the field on every instance. Links in the value resolve in the scene.
bool Set(Scene* scene, std::string_view key, const Json& value, std::string& error);

}  // namespace Harness
}  // namespace nc
