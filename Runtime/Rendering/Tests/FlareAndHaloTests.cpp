// Lens flares (fade steps, the occlusion ray, image rectangles, the stored asset) and halos
// (entry handles, the strip a camera draws).
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <utility>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Foundation/Modules/IRaycast.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/Rendering/Flares/Flare.h"
#include "Runtime/Rendering/Flares/FlareManager.h"
#include "Runtime/Rendering/Flares/Halo.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/Rendering/Settings/RenderSettings.h"
#include "Runtime/Rendering/Culling/SceneCulling.h"
#include "Runtime/Rendering/Tests/GlowTestSupport.h"
#include "Runtime/Rendering/Tests/RenderingTestSupport.h"
#include "Runtime/Shaders/ShaderDeviceServices.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// The physics module's ray test, answering what the test says and recording the last ray.
class FakeFlareRaycast : public IRaycast
{
public:
    // The origin is not recorded, and each call overwrites the previous ray, so after several
    // casts the tests see the last one.
    bool Raycast(const Vector3f& origin, const Vector3f& direction, float maxDistance, uint32_t layerMask) override
    {
        ++calls;
        lastDirection = direction;
        lastDistance = maxDistance;
        lastMask = layerMask;
        return hit;
    }
    bool hit = false;
    int calls = 0;
    Vector3f lastDirection;
    float lastDistance = 0.0f;
    uint32_t lastMask = 0;
};

// Installs a raycast for the length of a scope. The destructor sets null instead of the previous
// interface, so scopes should not be nested, and the raycast object must be declared first so that
// it outlives the scope.
class ScopedRaycast
{
public:
    explicit ScopedRaycast(IRaycast* raycast) { SetRaycastInterface(raycast); }
    ~ScopedRaycast() { SetRaycastInterface(nullptr); }
};

using FlareManagerTest = RenderingTests::RenderingFixture;

// The position of the first call of the operation at or after `from`, or -1.
int FindGlowCall(const std::vector<std::string>& calls, const char* operation, int from = 0)
{
    // A search with rfind limited to position 0 matches at the start alone, so this compares the
    // operation name and ignores the recorded arguments after it.
    for (int i = from; i < int(calls.size()); ++i)
        if (calls[size_t(i)].rfind(operation, 0) == 0)
            return i;
    return -1;
}

using RenderingTests::EnsureGlowShaders;
using RenderingTests::GlowDrawTest;
} // namespace

TEST(FlareFade, FadesRiseBySpeedTimesDeltaAndFallByHalfThat)
{
    // Rising adds speed * dt and falling takes away half of it: 0 + 3 * 0.1 = 0.3, but 1 - 0.15 =
    // 0.85. A step that would pass the target stops there, as 0.9 + 0.3 gives 1 and 0.1 - 0.15
    // gives 0. A speed of 0 leaves the fade where it was.
    const struct
    {
        float fade, target, speed, dt, expected;
    } cases[] = {
        {0.0f, 1.0f, 3.0f, 0.1f, 0.3f}, {1.0f, 0.0f, 3.0f, 0.1f, 0.85f}, {0.9f, 1.0f, 3.0f, 0.1f, 1.0f},
        {0.1f, 0.0f, 3.0f, 0.1f, 0.0f}, {0.5f, 1.0f, 3.0f, 1.0f, 1.0f},  {0.4f, 0.0f, 0.0f, 1.0f, 0.4f},
        {0.7f, 0.7f, 3.0f, 0.1f, 0.7f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(StepFlareFade(c.fade, c.target, c.speed, c.dt), c.expected, 1e-6f)
            << c.fade << " towards " << c.target;
}

TEST(FlareImages, LayoutsCutTheTextureIntoInsetImages)
{
    // The two insets differ, so swapping the axes would show up in the expected corners.
    const Vector2f inset(0.01f, 0.02f);
    // Each cell is worked out first and then shrunk by the inset. Image 5 of layout 5 is column 5
    // % 4 = 1, row 5 / 4 = 1, so its cell runs from 0.25 to 0.5 on both axes and becomes 0.26 to
    // 0.49 by 0.27 to 0.48. In layout 1 the small images begin at image 3, which puts image 4 in
    // column 1.
    const struct
    {
        int image, layout;
        float x0, y0, x1, y1;
    } cases[] = {
        {0, 0, 0.01f, 0.02f, 0.99f, 0.48f},  // the large image of layout 0
        {3, 0, 0.01f, 0.77f, 0.49f, 0.98f},  // row 1, column 0
        {2, 0, 0.51f, 0.52f, 0.99f, 0.73f},  // row 0, column 1
        {0, 1, 0.0f, 0.0f, 0.99f, 0.48f},    // layout 1's first images keep their minimum corner
        {2, 1, 0.0f, 0.75f, 0.49f, 0.98f},   //
        {4, 1, 0.76f, 0.52f, 0.99f, 0.605f}, // row 0, column 1 of the small images
        {7, 2, 0.01f, 0.02f, 0.99f, 0.98f},  // layout 2: one image, the whole texture
        {5, 5, 0.26f, 0.27f, 0.49f, 0.48f},  // layout 5: second image of the second row of 4 x 4
    };
    for (const auto& c : cases)
    {
        const Rectf r = GetFlareImageRect(c.image, c.layout, inset);
        EXPECT_NEAR(r.x, c.x0, 1e-5f) << "image " << c.image << " layout " << c.layout;
        EXPECT_NEAR(r.y, c.y0, 1e-5f) << "image " << c.image << " layout " << c.layout;
        // The far corner is compared instead of the width, so an inset applied on one side alone
        // is caught.
        EXPECT_NEAR(r.x + r.width, c.x1, 1e-5f) << "image " << c.image << " layout " << c.layout;
        EXPECT_NEAR(r.y + r.height, c.y1, 1e-5f) << "image " << c.image << " layout " << c.layout;
    }
}

TEST_F(FlareManagerTest, RecordsAreReusedAndEachCameraFadesThemTowardsVisibility)
{
    FlareManager manager;
    Camera& camera = MakeCamera();
    const int first = manager.AddFlare();
    const int second = manager.AddFlare();
    manager.AddCamera(camera);
    manager.RemoveFlare(first);
    // Handles are record positions. Reusing a freed one keeps the record count at 2 and leaves the
    // handle of the second flare valid.
    EXPECT_EQ(manager.AddFlare(), first); // the lowest free record comes back
    EXPECT_EQ(manager.GetRecordCount(), 2);

    // The camera at the origin looks along +z; the source straight ahead, ignoring layer 1.
    manager.UpdateFlare(first, nullptr, Vector3f(0, 0, 10), false, 1.0f, ColorRGBAf(1, 1, 1, 1), 3.0f, 2u);
    // This source is twice as far to the side as it is ahead, which puts it outside the view.
    manager.UpdateFlare(second, nullptr, Vector3f(20, 0, 10), false, 1.0f, ColorRGBAf(1, 1, 1, 1), 3.0f, 2u);

    // Without physics nothing occludes.
    manager.Update(camera, 0.1f);
    // One visible step from 0: speed 3 * 0.1 s = 0.3.
    EXPECT_NEAR(manager.GetFade(camera, first), 0.3f, 1e-6f);
    EXPECT_EQ(manager.GetFade(camera, second), 0.0f); // outside the viewport

    FakeFlareRaycast raycast;
    // Declared after the raycast it installs, so it is destroyed first and the global interface
    // never points at a dead object.
    ScopedRaycast installed(&raycast);
    manager.Update(camera, 0.1f);
    EXPECT_NEAR(manager.GetFade(camera, first), 0.6f, 1e-6f);
    EXPECT_EQ(raycast.calls, 1); // only the source inside the viewport casts
    // For a source with a position the ray is as long as the distance to it, and its direction has
    // unit length.
    EXPECT_NEAR(raycast.lastDistance, 10.0f, 1e-5f);
    EXPECT_NEAR(raycast.lastDirection.z, 1.0f, 1e-6f);
    // The ray tests every layer except those set in the flare's ignored mask, hence the complement
    // of 2.
    EXPECT_EQ(raycast.lastMask, ~2u);

    raycast.hit = true;
    manager.Update(camera, 0.1f);
    // A hit makes the target 0, and the fade falls at half speed: 0.6 - 0.5 * 3 * 0.1 = 0.45.
    EXPECT_NEAR(manager.GetFade(camera, first), 0.45f, 1e-6f);

    // A directional source casts along the reversed direction, 10000 far.
    raycast.hit = false;
    // For a directional source the vector is the direction of the light. Light travelling along -z
    // comes from +z, which is straight ahead of this camera, so the flare becomes visible.
    manager.UpdateFlare(second, nullptr, Vector3f(0, 0, -1), true, 1.0f, ColorRGBAf(1, 1, 1, 1), 3.0f, 0u);
    manager.Update(camera, 0.1f);
    EXPECT_NEAR(manager.GetFade(camera, second), 0.3f, 1e-6f);
    // Both flares cast in this update. The distance recorded last is that of the second record.
    EXPECT_EQ(raycast.lastDistance, 10000.0f);

    Camera& other = MakeCamera();
    // This camera was never added to the manager, and -1 tells that apart from a fade of 0, which
    // means added but not visible.
    EXPECT_EQ(manager.GetFade(other, first), -1.0f); // no fades: the camera draws no flares
    manager.RemoveCamera(camera);
    EXPECT_EQ(manager.GetFade(camera, first), -1.0f);
}

TEST_F(FlareManagerTest, ASourceOnTheViewportBorderIsNotVisible)
{
    FlareManager manager;
    Camera& camera = MakeCamera();
    camera.SetOrthographic(true);
    // An orthographic size of 5 is half the view height, so with a square view the right border
    // lies at x = 5. The ASSERT below confirms that the point lands there before the fade is
    // judged.
    camera.SetOrthographicSize(5.0f);
    manager.AddCamera(camera);
    const int border = manager.AddFlare();
    manager.UpdateFlare(border, nullptr, Vector3f(5.0f, 0, 10), false, 1.0f, ColorRGBAf(1, 1, 1, 1), 3.0f, 0u);
    ASSERT_NEAR(camera.WorldToViewportPoint(Vector3f(5.0f, 0, 10)).x, 1.0f, 1e-6f);
    manager.Update(camera, 0.1f);
    // This test installs no raycast, so the fade can stay at 0 only because of the viewport test,
    // which excludes the border itself.
    EXPECT_EQ(manager.GetFade(camera, border), 0.0f);
}

TEST_F(FlareManagerTest, ALensFlareComponentRegistersItsSourceAndAFlareStartsWithOneElement)
{
    // The classes must be registered before Object::Produce can create them by class ID.
    RenderingTests::EnsureRenderingClassesRegistered();
    Flare* flare = static_cast<Flare*>(Object::Produce(ClassID(Flare)));
    flare->Reset();
    ASSERT_EQ(flare->GetElements().size(), 1u);
    const FlareElement& element = flare->GetElements()[0];
    EXPECT_EQ(element.m_Size, 0.5f);
    EXPECT_TRUE(element.m_UseLightColor && element.m_Zoom && element.m_Fade && !element.m_Rotate);
    // No texture has been set on this flare, and the texel size then reads -1.
    EXPECT_EQ(flare->GetHalfTexelSize().x, -1.0f);
    EXPECT_TRUE(flare->GetUseFog());

    Kavri::GameObject& source = MakeObject("source", Vector3f(1, 2, 3));
    LensFlare* lensFlare = static_cast<LensFlare*>(Object::Produce(ClassID(LensFlare)));
    lensFlare->Reset();
    Kavri::GameObject::AddComponentInternal(source, *lensFlare);
    // The component gets its record here. The flare and brightness set afterwards must still reach
    // that record, so the setters have to pass their values on.
    lensFlare->AddToManager();
    lensFlare->SetFlare(flare);
    lensFlare->SetBrightness(2.0f);
    const FlareRecord& record = GetFlareManager().GetRecord(lensFlare->GetHandle());
    EXPECT_EQ(record.flare, flare);
    EXPECT_EQ(record.brightness, 2.0f);
    EXPECT_EQ(record.fadeSpeed, 3.0f);
    // 6 is binary 110, so layers 1 and 2 do not block the flare.
    EXPECT_EQ(record.ignoredLayers, 6u);
    EXPECT_EQ(record.position, Vector3f(1, 2, 3));
    // The handle is copied before removal, so the record can still be looked up afterwards. The
    // record stays in place and is only marked unused.
    const int handle = lensFlare->GetHandle();
    lensFlare->RemoveFromManager();
    EXPECT_FALSE(GetFlareManager().GetRecord(handle).used);
    DestroySingleObject(flare);
}

TEST(HaloEntries, HandlesContinueFromTheLastEntry)
{
    RenderingTests::EnsureRenderingClassesRegistered();
    HaloManager* manager = static_cast<HaloManager*>(Object::Produce(ClassID(HaloManager)));
    // Halo handles start at 1 and each new one is the last entry's handle plus one.
    EXPECT_EQ(manager->AddHalo(), 1);
    EXPECT_EQ(manager->AddHalo(), 2);
    EXPECT_EQ(manager->AddHalo(), 3);
    manager->RemoveHalo(3);
    EXPECT_EQ(manager->AddHalo(), 3); // the highest handle comes back
    // Removing from the middle shifts the later entries, so a handle is not an index: handle 3 is
    // found at position 1 afterwards.
    manager->RemoveHalo(2);
    manager->UpdateHalo(3, Vector3f(1, 2, 3), ColorRGBA32(1, 2, 3, 4), 7.0f, 8u);
    // An update with an unknown handle is ignored and does not create an entry.
    manager->UpdateHalo(42, Vector3f(9, 9, 9), ColorRGBA32(), 1.0f, 1u); // no such entry: nothing
    ASSERT_EQ(manager->GetEntries().size(), 2u);
    EXPECT_EQ(manager->GetEntries()[0].handle, 1);
    EXPECT_EQ(manager->GetEntries()[1].handle, 3);
    EXPECT_EQ(manager->GetEntries()[1].size, 7.0f);
    DestroySingleObject(manager);

    Halo* halo = static_cast<Halo*>(Object::Produce(ClassID(Halo)));
    halo->Reset();
    EXPECT_EQ(halo->GetColor(), ColorRGBA32(128, 128, 128, 255));
    EXPECT_EQ(halo->GetSize(), 5.0f);
    DestroySingleObject(halo);
}

TEST(HaloEntries, ACameraDrawsTheHalosInFrontOfItFadingInTheLastSize)
{
    // The mask passed below is 3, so a halo on mask 1 is drawn and one on mask 4 is not. For the
    // faded case integer arithmetic gives 200 * 129 / 256 = 100, rounded down.
    const struct
    {
        const char* name;
        float depth;
        uint32_t layerMask;
        bool drawn;
        uint8_t red;
    } cases[] = {
        {"size 1 at depth -1.5: scaled by 129/256", -1.5f, 1u, true, uint8_t(200 * 129 / 256)},
        {"at depth -3: unscaled", -3.0f, 1u, true, 200},
        {"at depth -0.9: skipped", -0.9f, 1u, false, 0},
        {"on a layer the camera does not render", -3.0f, 4u, false, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        HaloEntry entry;
        entry.position = Vector3f(0.5f, -0.5f, c.depth);
        entry.color = ColorRGBA32(200, 100, 50, 255);
        entry.size = 1.0f;
        entry.layerMask = c.layerMask;
        HaloVertex vertices[kHaloVertexCount];
        const int written = WriteHaloVertices(&entry, 1, Matrix4x4f::identity, 3u, false, false, vertices);
        // The result counts halos, not vertices. The array is left uninitialised, so when nothing
        // is written its contents must not be read, and the loop moves on.
        ASSERT_EQ(written, c.drawn ? 1 : 0);
        if (!c.drawn)
            continue;
        EXPECT_EQ(vertices[0].color.r, c.red);
        // Centre raised towards the camera, then the rim: first and last rim point at (x - s, y).
        EXPECT_NEAR(vertices[0].position.z, c.depth + 0.333f, 1e-6f);
        // The rim points 2 and 18 coincide, which closes the circle. Point 10 is halfway round, at
        // x + s = 0.5 + 1 = 1.5.
        EXPECT_EQ(vertices[2].position, Vector3f(-0.5f, -0.5f, c.depth));
        EXPECT_EQ(vertices[18].position, Vector3f(-0.5f, -0.5f, c.depth));
        EXPECT_EQ(vertices[10].position, Vector3f(1.5f, -0.5f, c.depth));
        EXPECT_EQ(vertices[10].u, 1.0f);
        // The strip ends on the vertex it began with.
        EXPECT_EQ(vertices[20].position, vertices[0].position);
    }

    // Size and layer mask keep their default values. The check needs them to match mask 1 and to
    // leave a halo at depth -5 unfaded, since the colour is expected at full strength.
    HaloEntry swapped;
    swapped.position = Vector3f(0, 0, -5);
    swapped.color = ColorRGBA32(10, 20, 30, 255);
    HaloVertex vertices[kHaloVertexCount];
    ASSERT_EQ(WriteHaloVertices(&swapped, 1, Matrix4x4f::identity, 1u, false, true, vertices), 1);
    // The last flag swaps red and blue, while green and alpha stay in place.
    EXPECT_EQ(vertices[0].color, ColorRGBA32(30, 20, 10, 255));
}

TEST(HaloDrawing, TheVisibleHalosAreOneStripDrawnInCameraSpace)
{
    RenderingTests::EnsureRenderingClassesRegistered();
    InitializeShaderLayer();
    GetGraphicsCaps().ResetToDefaults();
    RecordingGfxDevice device;
    Matrix4x4f view;
    // This view moves the world by -10 along z, so an entry's depth in camera space is its z minus
    // 10.
    view.SetTranslate(Vector3f(0, 0, -10));
    device.SetViewMatrix(view);
    HaloEntry entries[3];
    entries[0].position = Vector3f(0, 0, 0);    // depth -10: drawn
    entries[1].position = Vector3f(0, 0, 9.5f); // depth -0.5: too near
    entries[2].position = Vector3f(1, 0, 0);
    entries[2].layerMask = 4;                                                                // another layer
    EXPECT_EQ(DrawHalos(device, nullptr, GetDefaultPassContext(), entries, 3, view, 1u), 0); // no material
    EXPECT_EQ(device.draws.size(), 0u);
    // The shaders have to exist before the material is asked for, because without them no material
    // is made.
    EnsureGlowShaders();
    Kavri::Material* material = GetHaloMaterial();
    ASSERT_NE(material, nullptr);
    // The global device may not be set yet, and asking for it then is avoided by testing first.
    // The old value, or null, is put back right after the draw, before any ASSERT can leave the
    // test while the global still points at this local device.
    GfxDevice* previous = IsGfxDevice() ? &GetGfxDevice() : nullptr;
    SetGfxDevice(&device);
    EXPECT_EQ(DrawHalos(device, material, GetDefaultPassContext(), entries, 3, view, 1u), 1);
    SetGfxDevice(previous);
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].range.topology, kPrimitiveTriangleStrip);
    EXPECT_EQ(device.draws[0].range.vertexCount, uint32_t(kHaloVertexCount));
    HaloVertex first;
    // The recorded vertex is raw bytes, so it is copied into a typed object instead of being read
    // through a cast pointer.
    std::memcpy(&first, device.draws[0].firstVertex.data(), sizeof(first));
    // The vertices are already in camera space: the centre lies at -10 and is raised 0.333 towards
    // the camera. The view matrix therefore has to be replaced for the draw and restored
    // afterwards.
    EXPECT_NEAR(first.position.z, -10.0f + 0.333f, 1e-5f);
    EXPECT_EQ(device.GetViewMatrix().GetPosition(), Vector3f(0, 0, -10)); // restored

    // Skipping the first entry leaves the one that is too near and the one on another layer. The
    // material is valid this time, so the zero comes from visibility alone.
    EXPECT_EQ(DrawHalos(device, material, GetDefaultPassContext(), entries + 1, 2, view, 1u), 0);
    EXPECT_EQ(device.draws.size(), 1u); // nothing visible: no draw
}

TEST(FlareDrawing, ElementsAreQuadsAlongTheLineThroughTheScreenCentre)
{
    RenderingTests::EnsureRenderingClassesRegistered();
    Flare* flare = static_cast<Flare*>(Object::Produce(ClassID(Flare)));
    flare->Reset();
    flare->SetUseFog(false);
    FlareElement second;
    // An element's position runs along the line from the source (0) to the screen centre (1), so
    // this one ends at x = 0 although the source is at x = 2.
    second.m_Position = 1.0f; // at the screen centre
    second.m_UseLightColor = false;
    second.m_Fade = false; // ignored without the light colour: still scaled by the brightness
    second.m_Zoom = false;
    second.m_Color = ColorRGBAf(1, 1, 1, 1);
    flare->GetElements().push_back(second);

    FlareVertex vertices[8];
    const Vector3f p(2, 0, 10);
    // Each element gives four vertices, so two give 8. The fog factor of 0.9 must have no effect,
    // because fog is switched off on this flare.
    ASSERT_EQ(WriteFlareVertices(*flare, p, 0.5f, ColorRGBAf(1, 0.5f, 0, 1), 0.9f, false, Vector2f(0, 0), vertices), 8);
    // First element: at the source, size 0.5 x 10 x 0.01 zoomed by the brightness.
    const float s = 0.5f * 10.0f * 0.01f * 0.5f;
    // s is 0.025, so the left edge lies at 1.975.
    EXPECT_NEAR(vertices[0].position.x, 2.0f - s, 1e-6f);
    EXPECT_NEAR(vertices[0].position.y, -s, 1e-6f);
    EXPECT_EQ(vertices[0].position.z, 10.0f);
    const float gamma = LinearToGammaSpace(0.5f);
    // The brightness is converted to gamma space first and then multiplies the light colour (1,
    // 0.5, 0).
    EXPECT_EQ(vertices[0].color, ColorRGBA32(ColorRGBAf(gamma, 0.5f * gamma, 0, 0)));
    EXPECT_EQ(vertices[0].u, 1.0f); // layout 0, image 0: u 0..1, v flipped from 0..0.5
    EXPECT_EQ(vertices[0].v, 1.0f);
    EXPECT_EQ(vertices[2].v, 0.5f);
    // Second element: at the centre, unzoomed, brightness-scaled white.
    EXPECT_NEAR(vertices[4].position.x, -0.05f, 1e-6f);
    // The light's colour is not used, so all four channels carry the brightness alone.
    EXPECT_EQ(vertices[4].color, ColorRGBA32(ColorRGBAf(gamma, gamma, gamma, gamma)));

    // With fog the brightness drops by the fog factor.
    flare->SetUseFog(true);
    WriteFlareVertices(*flare, p, 0.5f, ColorRGBAf(1, 1, 1, 1), 0.5f, false, Vector2f(0, 0), vertices);
    // The fog factor multiplies the brightness before the gamma conversion: 0.5 * 0.5 = 0.25.
    EXPECT_EQ(vertices[4].color.r, ColorRGBA32(ColorRGBAf(LinearToGammaSpace(0.25f), 0, 0, 0)).r);
    DestroySingleObject(flare);
}

TEST_F(GlowDrawTest, HalosAndFlaresDrawNothingWithoutTheirShadersThenWithTheirHiddenMaterialsPassSetBeforeTheDraw)
{
    // The scene's halo manager is the camera renderable of queue 3000 once it has woken.
    HaloManager* halos = static_cast<HaloManager*>(Object::Produce(ClassID(HaloManager)));
    halos->Reset();
    halos->AwakeFromLoad(kDefaultAwakeFromLoad);
    halos->AwakeFromLoad(kDefaultAwakeFromLoad); // registered once however often it wakes
    // This is a reference to the live map, so the loop after the cleanup sees the current entries
    // and not a copy taken here.
    const RenderManager::CameraRenderableMap& renderables = GetRenderManager().GetCameraRenderables();
    int registered = 0;
    for (const auto& entry : renderables)
        if (entry.second.object == halos)
        {
            ++registered;
            EXPECT_EQ(entry.first, 3000);
        }
    EXPECT_EQ(registered, 1);
    const int handle = halos->AddHalo();
    halos->UpdateHalo(handle, Vector3f(0, 0, 10), ColorRGBA32(255, 128, 0, 255), 1.0f, 1u);

    // A flare source straight ahead, with a texture, faded in for the camera.
    auto [texture, flare] = MakeTexturedFlare();
    FlareManager& flares = GetFlareManager();
    const int source = flares.AddFlare();
    flares.UpdateFlare(source, flare, Vector3f(0, 0, 10), false, 1.0f, ColorRGBAf(1, 1, 1, 1), 3.0f, 6u);
    flares.AddCamera(*camera);

    CullResults cull;
    // Without the hidden shaders there are no materials and nothing is drawn. They are kept for
    // the process once made, so this holds only while no earlier test of the program made them
    // (always so when CTest runs this suite in a process of its own).
    if (!RenderingTests::GlowShadersMade())
    {
        EXPECT_EQ(GetHaloMaterial(), nullptr);
        EXPECT_EQ(GetFlareMaterial(), nullptr);
        halos->RenderHalos(cull);
        flares.RenderFlares();
        // Both render calls ran without a material, and neither may reach the device.
        EXPECT_TRUE(device.draws.empty());
    }

    // This must follow the block above, since the shaders remain for the rest of the process once
    // they are made.
    EnsureGlowShaders();
    Kavri::Material* haloMaterial = GetHaloMaterial();
    Kavri::Material* flareMaterial = GetFlareMaterial();
    ASSERT_NE(haloMaterial, nullptr);
    ASSERT_NE(flareMaterial, nullptr);
    const struct
    {
        Kavri::Material* material;
        const char* shader;
    } materials[] = {{haloMaterial, "Hidden/Internal-Halo"}, {flareMaterial, "Hidden/Internal-Flare"}};
    for (const auto& made : materials)
    {
        EXPECT_EQ(made.material->GetHideFlags(), 61) << made.shader;
        ASSERT_NE(made.material->GetShader(), nullptr);
        EXPECT_EQ(made.material->GetShader()->GetShaderName(), made.shader);
    }

    // Each draw comes after its pass (the additive blend) and the identity view matrix.
    const struct
    {
        const char* what;
        void (*render)(HaloManager&, const CullResults&);
        GfxPrimitiveType topology;
        uint32_t vertices;
    } draws[] = {
        {"halos", [](HaloManager& manager, const CullResults& results) { manager.RenderHalos(results); },
         kPrimitiveTriangleStrip, uint32_t(kHaloVertexCount)},
        // The dynamic buffer draws quads as pairs of triangles.
        {"flares", [](HaloManager&, const CullResults&) { GetFlareManager().RenderFlares(); }, kPrimitiveTriangles, 4u},
    };
    for (const auto& draw : draws)
    {
        device.draws.clear();
        // Taking the calls also empties the log, so the indices found below belong to this draw
        // alone.
        device.TakeCalls();
        draw.render(*halos, cull);
        const std::vector<std::string> calls = device.TakeCalls();
        ASSERT_EQ(device.draws.size(), 1u) << draw.what;
        EXPECT_EQ(device.draws[0].range.topology, draw.topology) << draw.what;
        EXPECT_EQ(device.draws[0].range.vertexCount, draw.vertices) << draw.what;
        const int view = FindGlowCall(calls, "SetViewMatrix");
        // The search for the blend state starts at the view matrix, so a blend state set earlier
        // does not count.
        const int blend = FindGlowCall(calls, "SetBlendState", view);
        const int drawn = FindGlowCall(calls, "DrawBuffers", view);
        EXPECT_NE(view, -1) << draw.what;
        EXPECT_NE(blend, -1) << draw.what;
        // A missing draw is reported as -1, which fails this comparison as well.
        EXPECT_LT(blend, drawn) << draw.what;
    }
    // The flare's texture is the global "_FlareTexture" the pass sampled.
    Tintral::ShaderPassContext& context = GetDefaultPassContext();
    ASSERT_NE(context.properties, nullptr);
    const Tintral::TexEnv* bound = context.properties->GetTexEnv(Tintral::FastPropertyName("_FlareTexture"));
    ASSERT_NE(bound, nullptr);
    // The pointers are compared, so it has to be the very texture of this flare.
    EXPECT_EQ(bound->GetTexture(), texture);

    // Made once.
    halos->RenderHalos(cull);
    EXPECT_EQ(GetHaloMaterial(), haloMaterial);
    EXPECT_EQ(GetFlareMaterial(), flareMaterial);

    // The flare manager is shared with other tests. The camera and the record are taken out before
    // the flare is destroyed, so no record is left pointing at it.
    flares.RemoveCamera(*camera);
    flares.RemoveFlare(source);
    DestroySingleObject(halos);
    // Only the address is compared here; the destroyed manager itself is not read.
    for (const auto& entry : renderables)
        EXPECT_NE(entry.second.object, static_cast<void*>(halos)); // the cleanup took it out
    DestroySingleObject(flare);
    DestroySingleObject(texture);
}

TEST_F(GlowDrawTest, AFlareThatUsesFogDimsByTheSceneFogAtItsDepth)
{
    EnsureGlowShaders();
    auto [texture, flare] = MakeTexturedFlare();
    flare->GetElements()[0].m_Color = ColorRGBAf(1, 1, 1, 1);
    FlareManager& flares = GetFlareManager();
    const int source = flares.AddFlare();
    // Ten units ahead: with density 0.05 the fog there is 1 - exp(-0.25).
    flares.UpdateFlare(source, flare, Vector3f(0, 0, 10), false, 1.0f, ColorRGBAf(1, 1, 1, 1), 3.0f, 6u);
    // No Update call follows in this test, yet the cases without fog expect a brightness of 1, so
    // the source has to be fully faded in by the time it is drawn.
    flares.AddCamera(*camera);
    // The current settings are kept so that the shared context can be given them back at the end.
    Object* savedSettings = GetManagerPtrFromContext(ManagerContext::kRenderSettings);
    RenderSettings* settings = static_cast<RenderSettings*>(Object::Produce(ClassID(RenderSettings)));
    settings->Reset();
    settings->SetFogDensity(0.05f);
    SetManagerPtrInContext(ManagerContext::kRenderSettings, settings);

    // Density times distance is 0.05 * 10 = 0.5, and its square is the 0.25 in the exponent. What
    // remains is about 0.78 of the light, which is then converted to gamma space.
    const float fogged = LinearToGammaSpace(std::exp(-0.25f));
    const struct
    {
        bool sceneFog, flareUsesFog;
        // Fog dims the flare only if the scene and the flare both use it; with either one off the
        // brightness stays 1.
        float brightness;
    } cases[] = {{false, true, 1.0f}, {true, false, 1.0f}, {true, true, fogged}};
    for (const auto& c : cases)
    {
        settings->SetUseFog(c.sceneFog);
        flare->SetUseFog(c.flareUsesFog);
        // Cleared for every case, so that draw 0 is the one just made.
        device.draws.clear();
        flares.RenderFlares();
        ASSERT_EQ(device.draws.size(), 1u);
        FlareVertex first;
        std::memcpy(&first, device.draws[0].firstVertex.data(), sizeof(first));
        EXPECT_EQ(first.color.r, ColorRGBA32(ColorRGBAf(c.brightness, 0, 0, 0)).r)
            << "scene fog " << c.sceneFog << ", flare uses fog " << c.flareUsesFog;
    }
    // The old settings go back before the temporary ones are destroyed, so the context never holds
    // a dead object.
    SetManagerPtrInContext(ManagerContext::kRenderSettings, savedSettings);
    DestroySingleObject(settings);
    flares.RemoveCamera(*camera);
    flares.RemoveFlare(source);
    DestroySingleObject(flare);
    DestroySingleObject(texture);
}
