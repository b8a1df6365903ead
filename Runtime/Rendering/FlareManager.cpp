/*
 * Keeps a table of flare sources and, for each registered camera, how visible each source
 * currently is. A handle is an index into the record table, and the same index is used in the fade
 * array of each camera, so adding a flare has to extend all of them together. RenderFlares takes
 * the current camera and the time step to Update, which decides whether each source can be seen
 * and moves its fade towards 1 or 0 through StepFlareFade. GetFade reads the result back.
 * GetFlareImageRect stands apart and finds the part of a flare texture that holds one image.
 */
#include "Runtime/Rendering/FlareManager.h"

#include <algorithm>
#include "Runtime/Foundation/Modules/IRaycast.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Player/Managers/TimeManager.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/RenderManager.h"

FlareManager& GetFlareManager()
{
    static FlareManager* manager = new FlareManager(); // lives until the process ends
    return *manager;
}

// Takes the first free slot before growing the table: with slot 1 of three free it returns 1, with
// none free it returns 3. A reused slot keeps its old values until UpdateFlare, so the caller
// should fill it straight away.
int FlareManager::AddFlare()
{
    for (size_t i = 0; i < m_Records.size(); ++i)
    {
        if (m_Records[i].used)
            continue;
        m_Records[i].used = true;
        // Clears the fades left by the slot's previous owner, so the new flare starts dark for
        // each camera.
        for (auto& fades : m_Fades)
            fades.second[i] = 0.0f;
        return int(i);
    }
    m_Records.push_back(FlareRecord());
    for (auto& fades : m_Fades)
        fades.second.push_back(0.0f);
    return int(m_Records.size()) - 1;
}

// Only marks the slot free. The table never shrinks, so the other handles stay valid, but this one
// may soon belong to another flare and must not be used again.
void FlareManager::RemoveFlare(int handle)
{
    if (handle >= 0 && size_t(handle) < m_Records.size())
        m_Records[size_t(handle)].used = false;
}

void FlareManager::UpdateFlare(int handle, Flare* flare, const Vector3f& position, bool directional, float brightness,
                               const ColorRGBAf& color, float fadeSpeed, uint32_t ignoredLayers)
{
    // Covers the -1 of an unregistered flare as well as handles past the end.
    if (handle < 0 || size_t(handle) >= m_Records.size())
        return;
    FlareRecord& record = m_Records[size_t(handle)];
    record.flare = flare;
    record.position = position;
    record.directional = directional;
    record.brightness = brightness;
    record.color = color;
    record.fadeSpeed = fadeSpeed;
    record.ignoredLayers = ignoredLayers;
}

// Adding a camera again starts its fades over at 0. The key is the camera's address, so
// RemoveCamera must run before the camera is destroyed.
void FlareManager::AddCamera(const Camera& camera)
{
    dynamic_array<float>& fades = m_Fades[&camera];
    fades.clear();
    fades.resize(m_Records.size(), 0.0f);
}

void FlareManager::RemoveCamera(const Camera& camera) { m_Fades.erase(&camera); }

// Returns -1 for an unregistered camera or a handle out of range, which differs from 0, a known
// flare that is fully dark.
float FlareManager::GetFade(const Camera& camera, int handle) const
{
    auto found = m_Fades.find(&camera);
    if (found == m_Fades.end() || handle < 0 || size_t(handle) >= found->second.size())
        return -1.0f;
    return found->second[size_t(handle)];
}

// Fades in at full speed and out at half. With speed 3 and 0.1 seconds the step is 0.3: a fade of
// 0 rises to 0.3, a fade of 1 falls to 0.85. The clamps are 1 and 0, which are also the only
// targets Update passes.
float StepFlareFade(float fade, float target, float fadeSpeed, float deltaTime)
{
    const float step = fadeSpeed * deltaTime;
    if (target > fade)
        return std::min(1.0f, fade + step);
    if (target < fade)
        return std::max(0.0f, fade - step * 0.5f);
    return fade;
}

void FlareManager::Update(const Camera& camera, float deltaTime)
{
    auto found = m_Fades.find(&camera);
    if (found == m_Fades.end())
        return;
    dynamic_array<float>& fades = found->second;
    const Vector3f eye = camera.GetPosition();
    IRaycast* raycast = GetRaycastInterface();
    for (size_t i = 0; i < m_Records.size() && i < fades.size(); ++i)
    {
        const FlareRecord& record = m_Records[i];
        if (!record.used)
            continue;
        // For a directional flare the position is the direction the light travels, so the source
        // lies the opposite way from the eye. Light going (0, -1, 0) puts the point one unit above
        // the camera.
        const Vector3f point = record.directional ? eye - record.position : record.position;
        const Vector3f viewport = camera.WorldToViewportPoint(point);
        float target = 0.0f;
        // A directional source has no real distance, so the far plane hides only positioned
        // flares.
        const bool beyondFar = !record.directional && viewport.z >= camera.GetFar();
        if (!beyondFar && viewport.x > 0.0f && viewport.x < 1.0f && viewport.y > 0.0f && viewport.y < 1.0f)
        {
            // In view counts as visible unless a ray proves otherwise; without a raycast module
            // nothing can hide the source.
            target = 1.0f;
            if (raycast != nullptr)
            {
                Vector3f direction;
                float distance;
                if (record.directional)
                {
                    direction = -record.position;
                    distance = 10000.0f;
                }
                else
                {
                    direction = record.position - eye;
                    distance = Magnitude(direction);
                }
                // A source exactly at the eye has length 0 and is left as it is, which avoids a
                // division by zero.
                const float length = Magnitude(direction);
                if (length > 0.0f)
                    direction = direction / length;
                // The mask is inverted because the record lists layers to skip: 6 skips layers 1
                // and 2 and tests the others.
                if (raycast->Raycast(eye, direction, distance, ~record.ignoredLayers))
                    target = 0.0f;
            }
        }
        fades[i] = StepFlareFade(fades[i], target, record.fadeSpeed, deltaTime);
    }
}

void FlareManager::RenderFlares()
{
    Camera* camera = GetRenderManager().GetCurrentCamera();
    if (camera == nullptr)
        return;
    const TimeManager* time = GetTimeManagerPtr();
    // Outside play a whole second passes per call, so at the default speed of 3 a flare appears or
    // vanishes in one step.
    Update(*camera, Kavri::IsWorldPlaying && time != nullptr ? time->GetDeltaTime() : 1.0f);
}

Rectf GetFlareImageRect(int imageIndex, int layout, const Vector2f& inset)
{
    const float ix = inset.x, iy = inset.y;
    const int i = imageIndex;
    float x0, y0, x1, y1;
    if (layout == 0)
    {
        // Image 0 fills the half from y 0 to 0.5. The rest go in pairs into cells 0.5 wide and
        // 0.25 high: image 4 has r = 1 and c = 1, so x 0.5 to 1 and y 0.75 to 1 before the inset.
        if (i == 0)
        {
            x0 = ix, y0 = iy, x1 = 1.0f - ix, y1 = 0.5f - iy;
        }
        else
        {
            const int r = (i - 1) >> 1;
            const int c = (i & 1) ? 0 : 1;
            x0 = 0.5f * float(c) + ix, y0 = 0.5f + 0.25f * float(r) + iy;
            x1 = 0.5f * float(c + 1) - ix, y1 = 0.5f + 0.25f * float(r + 1) - iy;
        }
    }
    else if (layout == 1)
    {
        if (i == 0)
        {
            x0 = 0, y0 = 0, x1 = 1.0f - ix, y1 = 0.5f - iy;
        }
        else if (i == 1)
        {
            x0 = 0, y0 = 0.5f, x1 = 0.5f - ix, y1 = 0.75f - iy;
        }
        else if (i == 2)
        {
            x0 = 0, y0 = 0.75f, x1 = 0.5f - ix, y1 = 1.0f - iy;
        }
        else
        {
            // Images 3 to 10 fill the remaining quarter in pairs, each 0.25 by 0.125. Image 6
            // gives r = 1 and c = 1, so x 0.75 to 1 and y 0.625 to 0.75 before the inset.
            const int r = (i - 3) >> 1;
            const int c = (i & 1) ? 0 : 1;
            x0 = 0.5f + 0.25f * float(c) + ix, y0 = 0.5f + 0.125f * float(r) + iy;
            x1 = 0.5f + 0.25f * float(c + 1) - ix, y1 = 0.5f + 0.125f * float(r + 1) - iy;
        }
    }
    else
    {
        // Indices beyond the grid wrap around it (a one-image layout always shows its image).
        const int k = std::max(layout - 1, 1);
        // Layout 3 is a grid of k = 2: image 7 wraps to 3, which is column 1, row 1.
        const int wrapped = i % (k * k);
        const int c = wrapped % k, r = wrapped / k;
        x0 = float(c) / float(k) + ix, y0 = float(r) / float(k) + iy;
        x1 = float(c + 1) / float(k) - ix, y1 = float(r + 1) / float(k) - iy;
    }
    return Rectf(x0, y0, x1 - x0, y1 - y0);
}
