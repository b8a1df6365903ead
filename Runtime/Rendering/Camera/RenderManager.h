#pragma once
// The camera list: every enabled, active camera, in two lists ordered by depth (lower first,
// cameras of equal depth in the order they were added): the cameras that render into a
// texture (off-screen, rendered first) and the ones that render to the screen. It also keeps
// the window rectangle cameras without a texture target fill, the number of displays, and the
// camera currently rendering.
//
// Changing a camera's depth or target re-sorts it by removing and adding it again (the camera
// does this itself). Adds and removals made while the cameras render (by scripts of a camera's
// messages) take effect when the render operation ends.
//
// Each frame the render loops (RenderOffscreenCameras, RenderOnscreenCameras in
// Runtime/RenderLoops) render the off-screen cameras, then the on-screen ones, between
// BeginRenderingCameras and EndRenderingCameras: each camera is culled into a CullResults of its
// own and rendered from it. The camera renderables (projectors, halos) are called by the render
// loops at their render queue.
#include <cstdint>
#include <map>
#include <utility>
#include <vector>
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/ObjectModel/Behaviour/RenderObjectHooks.h"

class Camera;
class CullResults;

class RenderManager
{
public:
    typedef std::vector<Camera*> CameraContainer;

    void AddCamera(Camera* camera);
    void RemoveCamera(Camera* camera);
    bool IsAdded(const Camera* camera) const;

    const CameraContainer& GetOnscreenCameras() const { return m_Onscreen; }
    const CameraContainer& GetOffscreenCameras() const { return m_Offscreen; }

    const Rectf& GetWindowRect() const { return m_WindowRect; }
    // Stores the rectangle and lets every on-screen camera with an implicit aspect recompute it
    // (an off-screen camera keeps the aspect its texture gave it).
    void SetWindowRect(const Rectf& rect);

    // Whether the screen shows stereo images (the screen manager says so when it opens a screen):
    // its cameras then render both eyes.
    bool GetStereoscopic() const { return m_Stereoscopic; }
    void SetStereoscopic(bool stereoscopic) { m_Stereoscopic = stereoscopic; }
    // The player's displays as cameras see them: display 0 is the window, others have their own
    // size and are rendered only once activated. The platform's display table sets them; without
    // it there is one display, the window.
    struct Display
    {
        int width = 0, height = 0;
        bool active = false;
    };
    void SetDisplays(const std::vector<Display>& displays) { m_Displays = displays; }
    int GetDisplayCount() const { return m_Displays.empty() ? 1 : int(m_Displays.size()); }
    // Display 0 is always active (it is the window); an index outside the table is not.
    bool IsDisplayActive(uint32_t index) const;
    // Null for display 0 (its size is the window rectangle's) and outside the table.
    const Display* GetOtherDisplay(uint32_t index) const;

    Camera* GetCurrentCamera() const { return m_CurrentCamera; }
    void SetCurrentCamera(Camera* camera) { m_CurrentCamera = camera; }
    bool IsInsideRendering() const { return m_InsideRendering; }
    // The pixel viewport of the camera being rendered.
    const RectInt& GetCurrentViewport() const { return m_CurrentViewport; }
    void SetCurrentViewport(const RectInt& viewport) { m_CurrentViewport = viewport; }

    // Around the frame's rendering of one camera list: adds and removals made meanwhile wait, and
    // apply at the end.
    void BeginRenderingCameras() { m_InsideRendering = true; }
    void EndRenderingCameras();
    // A camera removed during the rendering of the lists (it renders no more).
    bool IsPendingRemoval(const Camera* camera) const;

    // Objects the render loops call at a render queue with the camera's cull.
    struct CameraRenderable
    {
        void* object;
        void (*callback)(void* object, const CullResults& results);
    };
    typedef std::multimap<int, CameraRenderable> CameraRenderableMap;
    void AddCameraRenderable(void* object, void (*callback)(void*, const CullResults&), int queue);
    // Removes every entry of the object.
    void RemoveCameraRenderable(void* object);
    const CameraRenderableMap& GetCameraRenderables() const { return m_CameraRenderables; }

    // Script behaviours with "OnRenderObject", in the order added (once each); every camera calls
    // them after it has rendered (InvokeOnRenderObject), and a callback may add or remove some.
    void AddOnRenderObject(Object* behaviour, RenderObjectCallback* callback);
    void RemoveOnRenderObject(Object* behaviour);
    void InvokeOnRenderObject() const;
    size_t GetOnRenderObjectCount() const { return m_OnRenderObject.size(); }

private:
    void ApplyPendingCameraChanges();

    CameraContainer m_Onscreen;
    CameraContainer m_Offscreen;
    CameraContainer m_ToAdd;
    CameraContainer m_ToRemove;
    CameraRenderableMap m_CameraRenderables;
    std::vector<std::pair<Object*, RenderObjectCallback*>> m_OnRenderObject;
    bool m_InsideRendering = false;
    RectInt m_CurrentViewport = RectInt(0, 0, 128, 128);
    Rectf m_WindowRect = Rectf(0, 0, 640, 480);
    std::vector<Display> m_Displays;
    bool m_Stereoscopic = false;
    Camera* m_CurrentCamera = nullptr;
};

// The process-wide camera list.
RenderManager& GetRenderManager();

// Lets script behaviours with "OnRenderObject" join the render manager's list (filled when the
// rendering layer registers its classes).
void InstallRenderObjectHooks();

// Gives render-target activation and the temporary pool the window and camera rectangles
// (filled when the rendering layer registers its classes).
void InstallRenderTextureHooks();

// The camera's pixel rectangle from the origin of its target, or the whole window's for no camera
// (what scripts' screen rectangles and hit tests are measured in).
Rectf GetCameraOrWindowPixelRect(const Camera* camera);
