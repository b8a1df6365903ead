#pragma once
// One step of a kit scene run to its end on the main thread: the step starts with a completion
// task, and the main thread runs jobs of the engine's job queue (or yields) until that task has
// run, so the step ends with or without worker threads. The rigid-body scene and the cloth scene
// each have one completion task for the whole process; the kit never releases it.
namespace PhysicsKit
{
class ClothScene;
class Scene;
} // namespace PhysicsKit

// Starts the scene's step of dt seconds and waits for its last task. False when the scene did not
// start the step (there is nothing to wait for); the caller fetches the results either way it
// needs them.
bool RunKitStep(PhysicsKit::Scene& scene, float dt);
bool RunKitStep(PhysicsKit::ClothScene& scene, float dt);
