/*
 * Keeps the lens flare sources and draws them for the current camera. A handle from AddFlare
 * indexes both the record array and each camera's fade array, so the two must stay equally long.
 * RenderFlares first runs Update, which tests each used source for visibility and steps its fade.
 * DrawFlares then multiplies the fade into the brightness and has WriteFlareVertices build
 * camera-space quads, with texture areas from GetFlareImageRect. A camera has to be added with
 * AddCamera before it can show flares, and a new record needs UpdateFlare before it describes its
 * source.
 */
#include "Runtime/Rendering/Flares/FlareManager.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Modules/IRaycast.h"
#include "Runtime/GfxDevice/ActiveColorSpace.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/PlayerManagers/TimeManager.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/Flares/Flare.h"
#include "Runtime/Rendering/Drawing/HiddenMaterial.h"
#include "Runtime/Rendering/Drawing/MaterialPass.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Runtime/Rendering/Settings/RenderSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
// Hidden, never saved and never unloaded as unused.

PPtr<Kavri::Material> s_FlareMaterial;

FlareManager* MakeFlareManager()
{
    FlareManager* manager = new FlareManager(); // lives until the process ends
    GetFlareMaterial();
    return manager;
}
} // namespace

// The local static is initialised once, even if several threads arrive together, and later calls
// return the same manager.
FlareManager& GetFlareManager()
{
    static FlareManager* manager = MakeFlareManager();
    return *manager;
}

Kavri::Material* GetFlareMaterial() { return GetHiddenMaterial("Hidden/Internal-Flare", s_FlareMaterial); }

int FlareManager::AddFlare()
{
    for (size_t i = 0; i < m_Records.size(); ++i)
    {
        if (m_Records[i].used)
            continue;
        // Apart from this flag the record keeps its earlier values until UpdateFlare replaces
        // them.
        m_Records[i].used = true;
        // Without this reset the new source would start with the visibility the slot's previous
        // source had reached.
        for (auto& fades : m_Fades)
            fades.second[i] = 0.0f;
        return int(i);
    }
    m_Records.push_back(FlareRecord());
    // Growing the fade arrays together with the records keeps the handle valid as an index into
    // both.
    for (auto& fades : m_Fades)
        fades.second.push_back(0.0f);
    return int(m_Records.size()) - 1;
}

// The slot stays in place, since erasing it would shift later records and change the meaning of
// handles already given out. AddFlare reuses it; a handle out of range is ignored.
void FlareManager::RemoveFlare(int handle)
{
    if (handle >= 0 && size_t(handle) < m_Records.size())
        m_Records[size_t(handle)].used = false;
}

// Overwrites the whole description of the source but leaves its fades alone, so a moving source
// does not flicker. The flare is held as a plain pointer that the record does not own.
void FlareManager::UpdateFlare(int handle, Flare* flare, const Vector3f& position, bool directional, float brightness,
                               const ColorRGBAf& color, float fadeSpeed, uint32_t ignoredLayers)
{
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

// Adding a camera again restarts its fades from 0. The array takes the current record count, and
// AddFlare extends it from then on.
void FlareManager::AddCamera(const Camera& camera)
{
    dynamic_array<float>& fades = m_Fades[&camera];
    fades.clear();
    fades.resize(m_Records.size(), 0.0f);
}

void FlareManager::RemoveCamera(const Camera& camera) { m_Fades.erase(&camera); }

// A handle out of range also gives -1. DrawFlares skips every fade of 0 or less, so an unknown
// camera simply draws nothing.
float FlareManager::GetFade(const Camera& camera, int handle) const
{
    auto found = m_Fades.find(&camera);
    if (found == m_Fades.end() || handle < 0 || size_t(handle) >= found->second.size())
        return -1.0f;
    return found->second[size_t(handle)];
}

// With speed 3 and a delta time of 0.1 the step is 0.3: a fade of 0.5 rises to 0.8 or falls to
// 0.35. The limits are 0 and 1 rather than the target, which suits Update because it passes just
// those two values.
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
        // A directional record's vector points away from its source, so the source is looked for
        // on the opposite side of the eye. That point stands for a direction and not a real
        // distance, which is why the far plane test below leaves it out.
        const Vector3f point = record.directional ? eye - record.position : record.position;
        const Vector3f viewport = camera.WorldToViewportPoint(point);
        float target = 0.0f;
        const bool beyondFar = !record.directional && viewport.z >= camera.GetFar();
        if (!beyondFar && viewport.x > 0.0f && viewport.x < 1.0f && viewport.y > 0.0f && viewport.y < 1.0f)
        {
            target = 1.0f;
            if (raycast != nullptr)
            {
                Vector3f direction;
                float distance;
                // A positional source is checked up to its own distance, so colliders behind it do
                // not hide it. A directional one has no distance and uses a fixed ray length.
                if (record.directional)
                {
                    direction = -record.position;
                    distance = 10000.0f;
                }
                else
                {
                    direction = record.position - eye;
                    // The distance has to be taken before the direction is normalised below.
                    distance = Magnitude(direction);
                }
                const float length = Magnitude(direction);
                // A source exactly at the eye has a zero direction, and dividing by its length
                // would give NaN.
                if (length > 0.0f)
                    direction = direction / length;
                // The inverted mask selects the layers that may hide the flare. The record's
                // default of all bits set turns into 0, which selects no layer.
                if (raycast->Raycast(eye, direction, distance, ~record.ignoredLayers))
                    target = 0.0f;
            }
        }
        fades[i] = StepFlareFade(fades[i], target, record.fadeSpeed, deltaTime);
    }
}

void FlareManager::RenderFlares()
{
    Kavri::Material* material = GetFlareMaterial();
    Camera* camera = GetRenderManager().GetCurrentCamera();
    if (material == nullptr || camera == nullptr)
        return;
    const TimeManager* time = GetTimeManagerPtr();
    // Outside play a delta time of 1 makes fades settle almost at once: at the default speed of 3
    // the step is 3 up or 1.5 down, enough to cross the whole range in one call.
    Update(*camera, Kavri::IsWorldPlaying && time != nullptr ? time->GetDeltaTime() : 1.0f);
    DrawFlares(GetGfxDevice(), *this, *camera, material, GetDefaultPassContext());
}

// Places the elements along the line from the source through the middle of the view. The caller
// provides room for four vertices per element, and p.z is negative in front of the camera.
int WriteFlareVertices(const Flare& flare, const Vector3f& p, float brightness, const ColorRGBAf& sourceColor,
                       float fogFactor, bool linear, const Vector2f& inset, FlareVertex* out)
{
    Vector2f direction(p.x, p.y);
    const float length2 = direction.x * direction.x + direction.y * direction.y;
    // A source at the centre of the view has no usable direction, so a fixed one replaces a
    // division by nearly zero.
    direction = length2 > 1e-5f ? direction / std::sqrt(length2) : Vector2f(1.0f, 0.0f);
    float b = brightness;
    if (flare.GetUseFog())
        b *= 1.0f - fogFactor;
    const float gammaBrightness = LinearToGammaSpace(b);
    int written = 0;
    for (const FlareElement& element : flare.GetElements())
    {
        const Rectf rect = GetFlareImageRect(int(element.m_ImageIndex), flare.GetTextureLayout(), inset);
        const float x0 = rect.x, x1 = rect.x + rect.width;
        // Image rectangles count y downwards while v counts upwards, so v is flipped here and vLow
        // is the larger of the two.
        const float vLow = 1.0f - rect.y, vHigh = 1.0f - (rect.y + rect.height);
        // Scaling by depth keeps the size on screen independent of distance: size 10 at z = -20
        // gives s = -2, a tenth of the depth. The negative sign swaps opposite corners, which the
        // texture coordinates below take into account.
        float s = element.m_Size * p.z * 0.01f;
        if (element.m_Zoom)
            s *= b;
        // A rotated quad has a diagonal along the direction to the source. The factor 1.4 is close
        // to the square root of 2, so its half diagonal matches that of the unrotated square with
        // half side s.
        const float hx = element.m_Rotate ? 1.4f * s * direction.x : s;
        const float hy = element.m_Rotate ? 1.4f * s * direction.y : s;
        // Position 0 lies on the source, 1 at the centre of the view and 2 mirrored on the far
        // side. For p.x = 4 that gives 4, 0 and -4.
        const float cx = p.x * (1.0f - element.m_Position), cy = p.y * (1.0f - element.m_Position);
        ColorRGBAf c = element.m_Color;
        if (element.m_UseLightColor)
        {
            // An element that takes the light's colour without fading ignores the brightness here,
            // so fade and fog do not dim it.
            c = ColorRGBAf(c.r * sourceColor.r, c.g * sourceColor.g, c.b * sourceColor.b, c.a * sourceColor.a);
            if (element.m_Fade)
                c = c * gammaBrightness;
        }
        else
            c = c * gammaBrightness;
        // Brightness can push a channel above 1, so the channels are limited before they are
        // packed into bytes.
        ColorRGBA32 color(ColorRGBAf(std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f),
                                     std::clamp(c.b, 0.0f, 1.0f), std::clamp(c.a, 0.0f, 1.0f)));
        if (linear)
            color = ColorRGBA32(GammaToLinearSpaceColor(
                ColorRGBAf(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f)));
        out[written++] = FlareVertex{Vector3f(cx - hx, cy - hy, p.z), color, x1, vLow};
        out[written++] = FlareVertex{Vector3f(cx + hy, cy - hx, p.z), color, x0, vLow};
        out[written++] = FlareVertex{Vector3f(cx + hx, cy + hy, p.z), color, x0, vHigh};
        out[written++] = FlareVertex{Vector3f(cx - hy, cy + hx, p.z), color, x1, vHigh};
    }
    return written;
}

int DrawFlares(GfxDevice& device, const FlareManager& manager, const Camera& camera, Kavri::Material* material,
               Tintral::ShaderPassContext& context)
{
    if (material == nullptr)
        return 0;
    static const Tintral::FastPropertyName kFlareTexture("_FlareTexture");
    const RenderSettings* settings = GetRenderSettingsPtr();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    // The vertices are already in camera space, so the view transform must not be applied a second
    // time.
    device.SetViewMatrix(Matrix4x4f::identity);
    const Matrix4x4f& worldToCamera = camera.GetWorldToCameraMatrix();
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    const ChannelAssigns* channels = nullptr;
    const Texture* boundTexture = nullptr;
    int drawn = 0;
    for (int handle = 0; handle < manager.GetRecordCount(); ++handle)
    {
        const FlareRecord& record = manager.GetRecord(handle);
        const float fade = manager.GetFade(camera, handle);
        if (!record.used || fade <= 0.0f || record.flare == nullptr || record.flare->GetElements().empty())
            continue;
        Vector3f p;
        // MultiplyVector3 leaves out the camera's translation, as only the direction counts. Twice
        // the near distance keeps a source ahead beyond the near plane: with near at 0.3, a unit
        // vector straight ahead ends up 0.6 deep.
        if (record.directional)
            p = worldToCamera.MultiplyVector3(-record.position * (2.0f * camera.GetNear()));
        else
            p = worldToCamera.MultiplyPoint3(record.position);
        // A flare without a texture is not drawn; the pass is set up again only when the
        // texture changes between consecutive flares.
        Texture* texture = record.flare->GetTexture();
        if (texture == nullptr)
            continue;
        // While the pass has failed, channels stays null and the setup is tried again for the next
        // flare, even with the same texture.
        if (texture != boundTexture || channels == nullptr)
        {
            if (context.properties != nullptr)
                context.properties->SetTexture(kFlareTexture, texture);
            const RuntimeShader* shader = GetMaterialRuntimeShader(*material);
            channels = shader != nullptr ? SetPassWithShader(*material, 0, *shader, context, 0) : nullptr;
            boundTexture = texture;
        }
        if (channels == nullptr)
            continue;
        const uint32_t vertexCount = uint32_t(record.flare->GetElements().size()) * 4;
        DynamicVBO& vbo = device.GetDynamicVBO();
        void* vertices = nullptr;
        uint16_t* indices = nullptr;
        if (!vbo.GetChunk(sizeof(FlareVertex), vertexCount, 0, kPrimitiveQuads, &vertices, &indices))
            continue;
        // Half a texel for a width of 256 is about 0.002. Staying that far inside an image keeps
        // bilinear filtering from mixing in its neighbour; the minimum of 1 prevents a division by
        // zero.
        const Vector2f inset(0.5f / float(std::max(texture->GetDataWidth(), 1)),
                             0.5f / float(std::max(texture->GetDataHeight(), 1)));
        const float fog = settings != nullptr ? settings->CalcFogFactor(p.z) : 0.0f;
        const int written = WriteFlareVertices(*record.flare, p, record.brightness * fade, record.color, fog, linear,
                                               inset, static_cast<FlareVertex*>(vertices));
        // The chunk is released with the number of vertices really written before it is drawn.
        vbo.ReleaseChunk(uint32_t(written), 0);
        vbo.DrawChunk(*channels, device.GetVertexDeclaration(VertexChannelsLayout::FromChannelMask(mask)));
        ++drawn;
    }
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
    return drawn;
}

Rectf GetFlareImageRect(int imageIndex, int layout, const Vector2f& inset)
{
    const float ix = inset.x, iy = inset.y;
    const int i = imageIndex;
    float x0, y0, x1, y1;
    if (layout == 0)
    {
        if (i == 0)
        {
            x0 = ix, y0 = iy, x1 = 1.0f - ix, y1 = 0.5f - iy;
        }
        else
        {
            // Odd indices go left and even ones right, two per row below the large image. Index 4
            // gives row 1, column 1, so x runs from 0.5 to 1 and y from 0.75 to 1 before the
            // inset.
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
            // The small images start at index 3 and fill the lower right quarter in two columns.
            // Index 10 gives row 3, column 1: x from 0.75 to 1 and y from 0.875 to 1 before the
            // inset.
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
        // Layout 3 has a 2 x 2 grid, so index 5 wraps to 1, the right image of the first row.
        const int wrapped = i % (k * k);
        const int c = wrapped % k, r = wrapped / k;
        x0 = float(c) / float(k) + ix, y0 = float(r) / float(k) + iy;
        x1 = float(c + 1) / float(k) - ix, y1 = float(r + 1) / float(k) - iy;
    }
    return Rectf(x0, y0, x1 - x0, y1 - y0);
}
