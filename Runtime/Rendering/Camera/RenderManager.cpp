/*
 * Keeps the cameras in two lists sorted by depth, on-screen and off-screen, and tracks which one
 * is current. While cameras render, additions and removals are only queued, so the lists stay
 * unchanged until EndRenderingCameras applies them. It also holds the window rectangle, the
 * displays and the render callbacks. The install functions at the end let other layers reach the
 * single manager through hooks.
 */
#include "Runtime/Rendering/Camera/RenderManager.h"

#include <algorithm>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/Camera/CameraUtil.h"
#include "Runtime/Textures/RenderTexture.h"

void RenderManager::AddCamera(Camera* camera)
{
    if (camera == nullptr)
        return;
    if (m_InsideRendering)
    {
        // Adding cancels a queued removal of the same camera, and a camera is queued only once.
        m_ToRemove.erase(std::remove(m_ToRemove.begin(), m_ToRemove.end(), camera), m_ToRemove.end());
        if (std::find(m_ToAdd.begin(), m_ToAdd.end(), camera) == m_ToAdd.end())
            m_ToAdd.push_back(camera);
        return;
    }
    if (IsAdded(camera))
        return;
    // The list and the position are chosen only here. A camera whose target kind or depth changes
    // must be removed and added again, or the lists lose their order, which the binary search
    // below depends on.
    CameraContainer& list = camera->HasOffscreenTarget() ? m_Offscreen : m_Onscreen;
    const float depth = camera->GetDepth();
    // After every camera of the same or a lower depth: equal depths keep the order of adding.
    auto position =
        std::upper_bound(list.begin(), list.end(), depth, [](float d, const Camera* c) { return d < c->GetDepth(); });
    // With depths 0, 1, 1 and 2 listed, a new camera of depth 1 goes in just before the 2.
    list.insert(position, camera);
}

void RenderManager::RemoveCamera(Camera* camera)
{
    // A queued addition is dropped in either state, so a removed camera cannot come back when the
    // queue is applied.
    m_ToAdd.erase(std::remove(m_ToAdd.begin(), m_ToAdd.end(), camera), m_ToAdd.end());
    if (m_InsideRendering)
    {
        if (std::find(m_ToRemove.begin(), m_ToRemove.end(), camera) == m_ToRemove.end())
            m_ToRemove.push_back(camera);
    }
    else
        for (CameraContainer* list : {&m_Onscreen, &m_Offscreen})
            list->erase(std::remove(list->begin(), list->end(), camera), list->end());
    // The first on-screen camera becomes current; during rendering the removed camera (still
    // listed until the end) and cameras removed before it are passed over, since they may be
    // destroyed before the next one is current.
    if (m_CurrentCamera == camera)
    {
        auto next = std::find_if(m_Onscreen.begin(), m_Onscreen.end(), [this, camera](const Camera* listed) {
            return listed != camera && !IsPendingRemoval(listed);
        });
        // Null when no other on-screen camera is left; off-screen cameras are not considered.
        m_CurrentCamera = next != m_Onscreen.end() ? *next : nullptr;
    }
}

bool RenderManager::IsPendingRemoval(const Camera* camera) const
{
    return std::find(m_ToRemove.begin(), m_ToRemove.end(), camera) != m_ToRemove.end();
}

void RenderManager::ApplyPendingCameraChanges()
{
    CameraContainer removals, adds;
    // The queues are moved into locals because RemoveCamera edits m_ToAdd, which would disturb a
    // loop over it. Removals are applied before additions.
    removals.swap(m_ToRemove);
    adds.swap(m_ToAdd);
    for (Camera* camera : removals)
        RemoveCamera(camera);
    for (Camera* camera : adds)
        AddCamera(camera);
}

void RenderManager::EndRenderingCameras()
{
    // Cleared first; otherwise the calls made while applying the queues would only queue the same
    // changes again.
    m_InsideRendering = false;
    ApplyPendingCameraChanges();
}

void RenderManager::AddCameraRenderable(void* object, void (*callback)(void*, const CullResults&), int queue)
{
    m_CameraRenderables.insert(std::make_pair(queue, CameraRenderable{object, callback}));
}

void RenderManager::RemoveCameraRenderable(void* object)
{
    // Drops every entry of the object, whatever its queue. erase returns the next entry, so the
    // iterator advances by itself only past entries that are kept.
    for (auto it = m_CameraRenderables.begin(); it != m_CameraRenderables.end();)
        it = it->second.object == object ? m_CameraRenderables.erase(it) : std::next(it);
}

void RenderManager::AddOnRenderObject(Object* behaviour, RenderObjectCallback* callback)
{
    // One entry per behaviour: adding it again keeps the first callback and ignores the new one.
    for (const auto& entry : m_OnRenderObject)
        if (entry.first == behaviour)
            return;
    m_OnRenderObject.emplace_back(behaviour, callback);
}

void RenderManager::RemoveOnRenderObject(Object* behaviour)
{
    for (auto it = m_OnRenderObject.begin(); it != m_OnRenderObject.end(); ++it)
        if (it->first == behaviour)
        {
            m_OnRenderObject.erase(it);
            // Erasing invalidates the iterator, so the loop must stop here; AddOnRenderObject
            // allows no second entry to look for.
            return;
        }
}

void RenderManager::InvokeOnRenderObject() const
{
    // A script may add or remove behaviours (its own among them) from its callback: the list is
    // walked as it was, and a behaviour removed meanwhile is skipped.
    const std::vector<std::pair<Object*, RenderObjectCallback*>> entries = m_OnRenderObject;
    for (const auto& entry : entries)
    {
        // Looked up in the live list before each call, and the behaviour's pointer is only
        // compared until it is found there. One added during the walk is first called on the next
        // invocation.
        bool present = false;
        for (const auto& current : m_OnRenderObject)
            present = present || current.first == entry.first;
        if (present)
            entry.second(entry.first);
    }
}

bool RenderManager::IsAdded(const Camera* camera) const
{
    return std::find(m_Onscreen.begin(), m_Onscreen.end(), camera) != m_Onscreen.end() ||
           std::find(m_Offscreen.begin(), m_Offscreen.end(), camera) != m_Offscreen.end();
}

void RenderManager::SetWindowRect(const Rectf& rect)
{
    // Stored before the cameras are told, so one that asks for the window rectangle gets the new
    // size.
    m_WindowRect = rect;
    // Only the cameras that draw into the window: an off-screen camera's aspect is its texture's
    // business, which a resized window does not change.
    for (Camera* camera : m_Onscreen)
        camera->WindowSizeHasChanged();
}

bool RenderManager::IsDisplayActive(uint32_t index) const
{
    // Display 0 counts as active without looking at the display list.
    if (index == 0)
        return true;
    const Display* display = GetOtherDisplay(index);
    return display != nullptr && display->active;
}

const RenderManager::Display* RenderManager::GetOtherDisplay(uint32_t index) const
{
    // Index 0 gives null as an unknown index does, and Camera::GetCameraTargetRect then uses the
    // window. The pointer leads into m_Displays and must not be kept across a change to it.
    return index > 0 && index < m_Displays.size() ? &m_Displays[index] : nullptr;
}

RenderManager& GetRenderManager()
{
    // Created on the first call and shared by all callers.
    static RenderManager manager;
    return manager;
}

namespace
{
// The back buffer's viewport for render-target activation: the current camera's while it
// renders, else the window rectangle, in the device's own origin.
bool GetBackBufferViewport(RectInt& outViewport)
{
    const RenderManager& manager = GetRenderManager();
    const Camera* camera = manager.GetCurrentCamera();
    const Rectf& window = manager.GetWindowRect();
    // A current camera that is not rendering is ignored here, and the window is used.
    outViewport = camera != nullptr && camera->IsCurrentlyRendering() ? camera->GetScreenViewportRectInt()
                                                                      : RoundRectToInt(window);
    // Without a device there is no origin to convert to, so the rectangle stays bottom-left.
    if (IsGfxDevice())
        FlipViewportRectIfNeeded(GetGfxDevice(), outViewport, int(window.height));
    return true;
}

bool GetWindowOrigin(int& outX, int& outY)
{
    const RectInt window = RoundRectToInt(GetRenderManager().GetWindowRect());
    outX = window.x;
    outY = window.y;
    return true;
}

bool GetCurrentCameraViewport(RectInt& outViewport)
{
    const Camera* camera = GetRenderManager().GetCurrentCamera();
    // Returns false and leaves the output untouched. Unlike GetBackBufferViewport, this one
    // accepts a camera that is not rendering and does not flip the result.
    if (camera == nullptr)
        return false;
    outViewport = camera->GetScreenViewportRectInt();
    return true;
}
} // namespace

void InstallRenderObjectHooks()
{
    RenderObjectHooks& hooks = GetRenderObjectHooks();
    // The manager is fetched when the hook is called, not when it is installed.
    hooks.addRenderObject = [](Object* behaviour, RenderObjectCallback* callback) {
        GetRenderManager().AddOnRenderObject(behaviour, callback);
    };
    hooks.removeRenderObject = [](Object* behaviour) { GetRenderManager().RemoveOnRenderObject(behaviour); };
}

void InstallRenderTextureHooks()
{
    RenderTextureHooks& hooks = GetRenderTextureHooks();
    hooks.getBackBufferViewport = &GetBackBufferViewport;
    hooks.getWindowOrigin = &GetWindowOrigin;
    hooks.getCurrentCameraViewport = &GetCurrentCameraViewport;
}

Rectf GetCameraOrWindowPixelRect(const Camera* camera)
{
    if (camera != nullptr)
        return camera->GetCameraRect(true);
    const Rectf& window = GetRenderManager().GetWindowRect();
    // The window's position is dropped, to match the zero origin asked of the camera above.
    return Rectf(0, 0, window.width, window.height);
}
