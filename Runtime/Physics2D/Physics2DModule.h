#pragma once
// The 2D physics module's world and frame hooks: the one process-wide world (made when the
// settings class initialises, before any settings load, and destroyed at its clean-up) and the
// frame's two hooks, which reach the module's manager through IPhysics2D (Physics2DManager.h).
// The hooks do nothing while the manager or the world is absent, so a frame run before start-up
// or after shut-down is harmless. Main thread only.
namespace Physics2D
{
class Physics2DWorld;
}

// Makes the world (gravity (0, -9.81) until the settings load) with the module's contact listener
// and filter, unless it exists; destroys it.
void CreatePhysics2DWorld();
void DestroyPhysics2DWorld();

// Null while absent.
Physics2D::Physics2DWorld* GetPhysics2DWorld();

// What the frame calls: the 2D step in each fixed step (after the 3D step), the rendered poses
// after the fixed-step loop.
void Physics2DFixedUpdateHook();
void Physics2DInterpolateHook();
