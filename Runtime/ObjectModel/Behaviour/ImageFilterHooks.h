#pragma once
// How a script behaviour with an "OnRenderImage" method becomes an image filter of the camera on
// its game object: the scripting layer, below the rendering layer, calls these; the rendering
// layer fills them when it registers its classes. Unfilled, behaviours register nothing.
class Object;

namespace Kavri
{
class Component;
}

// Runs the behaviour's "OnRenderImage" with the source and destination render textures (a null
// destination is the back buffer).
typedef void ImageFilterCallback(Object* component, Object* source, Object* destination);

struct ImageFilterHooks
{
    void (*addImageFilter)(Kavri::Component& camera, Object* component, ImageFilterCallback* callback,
                           bool transformsToLDR, bool afterOpaque) = nullptr;
    // Removes every registration of the component with the callback.
    void (*removeImageFilter)(Kavri::Component& camera, Object* component, ImageFilterCallback* callback) = nullptr;
};

ImageFilterHooks& GetImageFilterHooks();
