// Registration of the post-processing component.
#include "engine/render/PostProcessing.h"

namespace nc {

NC_COMPONENT(PostProcessing, NC_FIELD(toneMapping), NC_FIELD(exposure), NC_FIELD(bloomIntensity),
             NC_FIELD(bloomThreshold), NC_FIELD(vignette), NC_FIELD(vignetteSmoothness), NC_FIELD(grain),
             NC_FIELD(grainTexture))

void PostProcessing::OnEnable() {
    Roster<PostProcessing>::Join(this);
}
void PostProcessing::OnDisable() {
    Roster<PostProcessing>::Leave(this);
}
PostProcessing::~PostProcessing() {
    Roster<PostProcessing>::Leave(this);
}

}  // namespace nc
