// A camera as the modules that do not draw see it (the audio listener follows one): where it looks
// from and whether it draws to the screen. The renderer's Camera is one.
#pragma once

namespace nc {

class Transform;

class CameraView {
public:
    virtual ~CameraView() = default;
    virtual const Transform& ViewTransform() const = 0;
    // Cameras draw in increasing depth, so of those that draw to the screen the deepest is seen.
    virtual float ViewDepth() const = 0;
    virtual bool DrawsToScreen() const = 0;  // false: into a texture (a mirror's hidden camera)
};

}  // namespace nc
