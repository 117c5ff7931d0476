// Scene lighting settings and the per-camera sky.
#include "engine/render/RenderSettings.h"

namespace nc {

NC_COMPONENT(RenderSettings, NC_FIELD(ambientLight), NC_FIELD(fog), NC_FIELD(fogColor), NC_FIELD(fogDensity),
             NC_FIELD(skybox))
NC_COMPONENT(Skybox, NC_FIELD(material))

void RenderSettings::OnEnable() {
    Roster<RenderSettings>::Join(this);
}
void RenderSettings::OnDisable() {
    Roster<RenderSettings>::Leave(this);
}
RenderSettings::~RenderSettings() {
    Roster<RenderSettings>::Leave(this);
}

}  // namespace nc
