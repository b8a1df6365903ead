#pragma once
// The once-per-frame renderer update that the render manager runs before the cameras render:
// renderers waiting to enter the renderer scene enter it, those that should leave it leave. The
// renderer components live in a library above this one, which fills the entry when it registers
// its classes (RegisterRenderersCoreClasses).
struct RendererUpdateHooks
{
    void (*updateAllRenderers)() = nullptr;
};

RendererUpdateHooks& GetRendererUpdateHooks();

// Runs the renderer update when a renderer library filled it; nothing otherwise.
void RunRendererUpdateHook();
