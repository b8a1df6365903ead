#pragma once
// The frame's module hook table: the optional engine modules (navigation, animator, physics,
// 2D physics, legacy animation, UI canvas, text rendering, particles, wind, realtime GI, the
// remote screen) take part in PlayerLoop through these 30 slots, each filled by its module when
// it registers. The frame calls a slot only when it is filled, so a module that is not built
// costs one null test. The slot order is fixed: modules and tools address slots by position.
class TimeManager;

typedef void (*PlayerLoopCallback)();
typedef void (*PlayerLoopTimeCallback)(TimeManager& timeManager);

struct PlayerLoopCallbacks // 30 pointers
{
    PlayerLoopCallback navMeshUpdate;                // 0: after the mouse events, before "Update"
    PlayerLoopCallback navMeshLateUpdate;            // 1: after "Update" and its delayed calls
    PlayerLoopCallback animatorFixedUpdateLate;      // 2: each fixed step, after 2D physics
    PlayerLoopCallback animatorUpdateLate;           // 3: update phase, after legacy animation (playing)
    PlayerLoopCallback animatorUpdate;               // 4: update phase, first (playing)
    PlayerLoopCallback animatorFixedUpdate;          // 5: each fixed step, after "FixedUpdate"
    PlayerLoopCallback physicsFixedUpdate;           // 6: each fixed step, the simulation step
    PlayerLoopTimeCallback physicsInterpolate;       // 7: after the fixed-step loop (playing)
    PlayerLoopCallback physicsUpdateWhenTimeStopped; // 8: once per frame while the time scale is 0
    PlayerLoopCallback physicsPreRender;             // 9: device valid, after legacy particles
    PlayerLoopTimeCallback physicsFirstFixedStep;    // 10: first fixed step of a frame
    PlayerLoopCallback physics2DInterpolate;         // 11: after the fixed-step loop (playing)
    PlayerLoopCallback physics2DFixedUpdate;         // 12: each fixed step, after the physics step
    PlayerLoopCallback legacyAnimationSpare;         // 13: same function as 14; never called
    PlayerLoopCallback legacyAnimationUpdate;        // 14: each fixed step and in the update phase
    PlayerLoopCallback canvasUpdate;                 // 15: after the update manager
    PlayerLoopCallback canvasLateUpdate;             // 16: after 15
    PlayerLoopCallback canvasBeforeRender;           // 17: by the rendering, before the cameras
    PlayerLoopCallback canvasFrameStart;             // 18: preparation, after 23
    PlayerLoopCallback canvasPrepareRender;          // 19: after 16
    PlayerLoopCallback canvasSendWillRender;         // 20: after 19
    PlayerLoopCallback frameStartEarly;              // 21: before the re-entry test
    PlayerLoopCallback frameStartFirst;              // 22: first of all
    PlayerLoopCallback textRenderingFrameStart;      // 23: preparation
    PlayerLoopCallback particleSystemUpdate;         // 24: before "LateUpdate"
    PlayerLoopCallback particleSystemEndUpdate;      // 25: after 9
    PlayerLoopCallback legacyParticlesUpdate;        // 26: after the audio update
    PlayerLoopCallback windUpdate;                   // 27: before "Update"
    PlayerLoopCallback giUpdate;                     // 28: after the renderers' update
    PlayerLoopCallback nscreenUpdate;                // 29: preparation, after the device test
};
static_assert(sizeof(PlayerLoopCallbacks) == 30 * sizeof(void*), "the module hook table has 30 slots");

// All slots null until a module fills its own (constant-initialised, usable from static
// initialisers).
extern PlayerLoopCallbacks gPlayerLoopCallbacks;
