#pragma once
// Realtime GI's interface, published with SetIEnlighten (ModuleInterface.h) by the GI module's
// start-up and withdrawn (null) at its clean-up; null in a player without the module. Other
// subsystems (scripts, renderer animation) change a renderer's realtime GI inputs through it
// without knowing the GI runtime. Main thread only.
#include "Runtime/Foundation/Math/Color.h"

class Renderer;

class IEnlighten
{
public:
    virtual ~IEnlighten() = default;

    // The renderer's patches in its realtime GI system emit the colour (gamma space, as
    // materials hold it) from the next GI update on; false for a renderer of no system the GI
    // runtime holds.
    virtual bool SetEmissive(const Renderer& renderer, const ColorRGBAf& color) = 0;
    // Asks for the materials of the renderer's system again in the next GI update; false when
    // the renderer (by instance ID) has no realtime GI system.
    virtual bool UpdateMaterialsForRenderer(int rendererInstanceID) = 0;
};
