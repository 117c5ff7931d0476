// Navigation agents join the module's crowd while they are active.
#include "engine/nav/NavAgent.h"

#include "engine/core/Context.h"
#include "engine/core/Register.h"
#include "engine/nav/NavModule.h"

namespace nc {

// Forwards an agent's requests to the crowd of the module it has joined, and remembers the
// destination. A negative handle means it is not in a crowd: queries then give zero or empty
// results and a destination is refused.
NC_COMPONENT(NavAgent, NC_OP(ResetPath))

NavAgent::~NavAgent() {
    if (module_) module_->Leave(*this);
}

void NavAgent::OnEnable() {
    if (NavModule* nav = Context().Find<NavModule>()) nav->Join(*this);
}

void NavAgent::OnDisable() {
    if (module_) module_->Leave(*this);
}

bool NavAgent::SetDestination(Vec3 target) {
    // A handle of 0 or more must imply that module_ is set, because only the handle is tested.
    if (handle_ < 0) return false;
    Vec3 placed{};
    if (!module_->Crowd()->SetDestination(handle_, target, placed)) return false;
    // Keeps the point on the mesh, since path and distance end there.
    destination_ = placed;
    hasPath_ = true;
    return true;
}

void NavAgent::ResetPath() {
    if (handle_ >= 0) module_->Crowd()->Stop(handle_);
    hasPath_ = false;
}

float NavAgent::RemainingDistance() const {
    return handle_ >= 0 && hasPath_ ? module_->Crowd()->RemainingDistance(handle_, destination_) : 0.0f;
}

std::vector<Vec3> NavAgent::Path() const {
    return handle_ >= 0 && hasPath_ ? module_->Crowd()->Path(handle_, destination_) : std::vector<Vec3>{};
}

Vec3 NavAgent::Velocity() const {
    return handle_ >= 0 ? module_->Crowd()->Velocity(handle_) : Vec3{};
}

}  // namespace nc
