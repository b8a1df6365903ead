#pragma once
// The physics library's classes and the frame's physics hooks.
class TimeManager;

// Fills the class-table rows of the physics manager, rigid bodies, the collider family and
// physic materials, and the module manager's physics hooks (the module's IPhysics object). Call
// before the classes are registered.
void RegisterPhysicsClasses();

// What the frame calls: the simulation step in each fixed step, the interpolation after the
// fixed-step loop, the pre-step before the first fixed step of a frame.
struct PhysicsFrameHooks
{
    void (*simulate)();
    void (*interpolate)(TimeManager& time);
    void (*firstFixedStep)(TimeManager& time);
    // Once a frame before rendering: the cloth step (ClothScene.h).
    void (*cloth)();
};
PhysicsFrameHooks GetPhysicsFrameHooks();
