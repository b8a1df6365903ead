#pragma once
// How a script behaviour with an "OnRenderObject" method is called after each camera has rendered:
// the scripting layer, below the rendering layer, calls these; the rendering layer fills them when
// it registers its classes. Unfilled, behaviours register nothing.
class Object;

// Runs the behaviour's "OnRenderObject".
typedef void RenderObjectCallback(Object* behaviour);

struct RenderObjectHooks
{
    // Adds the behaviour once (a second add keeps its place).
    void (*addRenderObject)(Object* behaviour, RenderObjectCallback* callback) = nullptr;
    void (*removeRenderObject)(Object* behaviour) = nullptr;
};

RenderObjectHooks& GetRenderObjectHooks();
