// The renderer's hook: a component implementing this hears, before each camera draws, that the
// camera is about to draw its object (a mirror renders its reflection then).
#pragma once

namespace nc {

class Camera;

class BeforeRenderListener {
public:
    virtual ~BeforeRenderListener() = default;
    virtual void OnBeforeRender(Camera& camera) = 0;
};

}  // namespace nc
