// The legacy GUI layer: the element registry's queued changes, a GUI texture's screen rectangle
// from its transform and pixel inset, the hit test's edges, the layer's choice among overlapping
// elements (greater z, the ignored layer, the camera's viewport), its drawing order, and a GUI
// texture's own property sheet (its texture and padded-image scale, rebuilt when the mip limit
// changes) with which it draws its nine-slice grid.
#include <cstring>
#include <vector>
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Rendering/Drawing/GUITextureQuad.h"
#include "Runtime/Rendering/GUILayer/GUIElementRegistry.h"
#include "Runtime/Rendering/GUILayer/GUILayer.h"
#include "Runtime/Rendering/GUILayer/GUITexture.h"
#include "Runtime/Rendering/Tests/RenderingTestSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using RenderingTests::RecordingDeviceFixture;
using RenderingTests::RenderingFixture;

TEST(GUIElementRegistry, QueuedChangesApplyInOrderBeforeUse)
{
    const struct
    {
        std::vector<std::pair<bool, int>> changes;
        std::vector<int> expected;
    } cases[] = {
        {{{true, 7}, {true, 3}}, {3, 7}},         // ascending ID order
        {{{true, 7}, {false, 7}}, {}},            // added and removed in one frame
        {{{false, 7}, {true, 7}}, {7}},           // order matters
        {{{true, 5}, {true, 5}, {false, 5}}, {}}, // a set: one removal suffices
        {{{false, 9}}, {}},                       // removing an unknown ID is harmless
    };
    for (const auto& c : cases)
    {
        GUIElementRegistry registry;
        for (const auto& change : c.changes)
            registry.QueueChange(change.first, change.second);
        const std::set<int>& elements = registry.GetElements();
        EXPECT_EQ(c.expected, std::vector<int>(elements.begin(), elements.end()));
    }
}

class GUILayerFixture : public RenderingFixture
{
protected:
    void TearDown() override
    {
        RenderingFixture::TearDown();
        GetGUIElementRegistry().Clear();
    }

    // A GUI texture on its own game object at the viewport position (z the depth order), with the
    // scale and pixel inset, awoken (so registered while enabled).
    GUITexture& MakeTexture(const Vector3f& position, const Vector3f& scale, const Rectf& inset, int layer = 0)
    {
        Kavri::GameObject& gameObject = MakeObject("gui texture", position);
        gameObject.SetLayer(layer);
        static_cast<Transform*>(gameObject.QueryComponentTransform())->SetLocalScale(scale);
        GUITexture* element = static_cast<GUITexture*>(Object::Produce(ClassID(GUITexture)));
        element->Reset();
        element->SetPixelInset(inset);
        Kavri::GameObject::AddComponentInternal(gameObject, *element);
        element->AwakeFromLoad(kDefaultAwakeFromLoad);
        return *element;
    }

    GUILayer& AddLayer(Camera& camera)
    {
        GUILayer* layer = static_cast<GUILayer*>(Object::Produce(ClassID(GUILayer)));
        layer->Reset();
        Kavri::GameObject::AddComponentInternal(camera.GetGameObject(), *layer);
        layer->AwakeFromLoad(kDefaultAwakeFromLoad);
        return *layer;
    }
};

TEST_F(GUILayerFixture, ATexturesRectangleComesFromItsPositionScaleAndInset)
{
    const struct
    {
        Vector3f position, scale;
        Rectf inset, expected;
    } cases[] = {
        // A zero scale and a centred 64-pixel inset: a 64 x 64 image centred on an 800 x 600 camera.
        {{0.5f, 0.5f, 0}, {0, 0, 1}, {-32, -32, 64, 64}, {368, 268, 64, 64}},
        // The scale spans viewport units; y grows upwards.
        {{0.25f, 0.75f, 0}, {0.5f, 0.5f, 1}, {0, 0, 0, 0}, {0, 300, 400, 300}},
        // The inset's width and height stretch the right and top edges only.
        {{0, 0, 0}, {0, 0, 1}, {10, 20, 30, 40}, {10, 20, 30, 40}},
    };
    for (const auto& c : cases)
    {
        GUITexture& element = MakeTexture(c.position, c.scale, c.inset);
        // The camera rectangle's own position is not added.
        const Rectf rect = element.GetScreenRect(Rectf(50, 60, 800, 600));
        EXPECT_FLOAT_EQ(c.expected.x, rect.x);
        EXPECT_FLOAT_EQ(c.expected.y, rect.y);
        EXPECT_FLOAT_EQ(c.expected.width, rect.width);
        EXPECT_FLOAT_EQ(c.expected.height, rect.height);
    }
}

TEST_F(GUILayerFixture, AnElementsHitTestTakesItsLeftAndBottomEdgesButNotItsRightAndTop)
{
    GUITexture& element = MakeTexture({0, 0, 0}, {0, 0, 1}, {10, 20, 30, 40}); // x 10..40, y 20..60
    const Rectf camera(0, 0, 100, 100);
    const struct
    {
        Vector2f point;
        bool hit;
    } cases[] = {{{10, 30}, true}, {{40, 30}, false}, {{39.9f, 59.9f}, true},
                 {{20, 20}, true}, {{20, 60}, false}, {{9.9f, 30}, false}};
    for (const auto& c : cases)
        EXPECT_EQ(c.hit, element.HitTest(c.point, camera)) << c.point.x << ", " << c.point.y;
}

TEST_F(GUILayerFixture, TheLayerHitsTheFrontmostVisibleElementInsideTheViewport)
{
    Camera& camera = MakeCamera();
    GUILayer& layer = AddLayer(camera);
    // Window 100 x 100: all three cover pixels 0..50.
    GUITexture& back = MakeTexture({0, 0, 1}, {0, 0, 1}, {0, 0, 50, 50});
    GUITexture& front = MakeTexture({0, 0, 2}, {0, 0, 1}, {0, 0, 50, 50});
    GUITexture& ignored = MakeTexture({0, 0, 3}, {0, 0, 1}, {0, 0, 50, 50}, 2);
    EXPECT_EQ(&front, layer.HitTest(Vector2f(10, 10)));
    // The ignore-raycast layer is drawn but never hit, so disabling the front one reveals the back.
    front.SetEnabled(false);
    EXPECT_EQ(&back, layer.HitTest(Vector2f(10, 10)));
    (void)ignored;
    EXPECT_EQ(nullptr, layer.HitTest(Vector2f(70, 70)));
    // A viewport on the right half: a position left of it hits nothing though the element is there.
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0, 0.5f, 1));
    EXPECT_EQ(nullptr, layer.HitTest(Vector2f(10, 10)));
}

class GUILayerDrawing : public RecordingDeviceFixture
{
protected:
    void TearDown() override
    {
        RecordingDeviceFixture::TearDown();
        GetGUIElementRegistry().Clear();
    }
};

TEST_F(GUILayerDrawing, ElementsDrawLowestZFirstOnlyOnTheCamerasLayersAndDisabledOnesNotAtAll)
{
    RenderingTests::TestMaterials materials;
    materials.Make("gui", "Shader \"Hidden/Internal-GUITexture\" { Properties { _MainTex (\"Texture\", 2D) = "
                          "\"white\" {} } SubShader { Pass { SetTexture [_MainTex] { combine texture } } } }");
    ASSERT_NE(nullptr, GetGUITextureMaterial());
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
    texture->Reset();
    texture->InitTexture(8, 8, kTexFormatARGB32, 0, 1);

    Camera& camera = MakeCamera();
    camera.SetCullingMask(~(1u << 5));
    Kavri::GameObject& cameraObject = camera.GetGameObject();
    GUILayer* layer = static_cast<GUILayer*>(Object::Produce(ClassID(GUILayer)));
    layer->Reset();
    Kavri::GameObject::AddComponentInternal(cameraObject, *layer);
    layer->AwakeFromLoad(kDefaultAwakeFromLoad);

    // Told apart by their left edges (pixels): z 3 at x 30, z 1 at x 10, z 2 at x 20, a culled
    // one at x 40 and a disabled one at x 50.
    auto make = [&](float x, float z, int objectLayer) -> GUITexture& {
        Kavri::GameObject& gameObject = MakeObject("element", Vector3f(0, 0, z));
        gameObject.SetLayer(objectLayer);
        static_cast<Transform*>(gameObject.QueryComponentTransform())->SetLocalScale(Vector3f(0, 0, 1));
        GUITexture* element = static_cast<GUITexture*>(Object::Produce(ClassID(GUITexture)));
        element->Reset();
        element->SetPixelInset(Rectf(x, 0, 5, 5));
        element->SetTexture(texture);
        Kavri::GameObject::AddComponentInternal(gameObject, *element);
        element->AwakeFromLoad(kDefaultAwakeFromLoad);
        return *element;
    };
    make(30, 3, 0);
    make(10, 1, 0);
    make(20, 2, 0);
    make(40, 0, 5);
    GUITexture& disabled = make(50, 0, 0);
    disabled.SetEnabled(false);

    device.draws.clear();
    RenderCameraGUILayer(camera);
    std::vector<float> lefts;
    for (const RecordingGfxDevice::Draw& draw : device.draws)
    {
        GUITextureVertex first;
        std::memcpy(&first, draw.firstVertex.data(), sizeof(first));
        lefts.push_back(first.x);
    }
    EXPECT_EQ((std::vector<float>{10, 20, 30}), lefts);

    // A disabled layer draws nothing.
    layer->SetEnabled(false);
    device.draws.clear();
    RenderCameraGUILayer(camera);
    EXPECT_TRUE(device.draws.empty());
    DestroySingleObject(texture);
}

class GUITextureSheet : public GUILayerDrawing
{
protected:
    static void MakeGUIShader(RenderingTests::TestMaterials& materials)
    {
        materials.Make("gui", "Shader \"Hidden/Internal-GUITexture\" { Properties { _MainTex (\"Texture\", 2D) = "
                              "\"white\" {} } SubShader { Pass { SetTexture [_MainTex] { combine texture } } } }");
    }
    void TearDown() override
    {
        GetGraphicsCaps().npot = savedNPOT;
        GetGraphicsCaps().needsToSwizzleVertexColors = savedSwizzle;
        Texture::SetMasterTextureLimit(savedLimit, false);
        GUILayerDrawing::TearDown();
    }
    // A 5 x 4 texture with mipmaps on a device that pads it to 8 x 4.
    Texture2D& MakePaddedTexture()
    {
        GetGraphicsCaps().npot = 0;
        Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
        texture->Reset();
        texture->InitTexture(5, 4, kTexFormatARGB32, kTextureInitMipMap, 1);
        return *texture;
    }
    // A full-viewport element (position 0.5, 0.5, scale 1).
    GUITexture& MakeElement()
    {
        Kavri::GameObject& gameObject = MakeObject("element", Vector3f(0.5f, 0.5f, 0));
        GUITexture* element = static_cast<GUITexture*>(Object::Produce(ClassID(GUITexture)));
        element->Reset();
        Kavri::GameObject::AddComponentInternal(gameObject, *element);
        element->AwakeFromLoad(kDefaultAwakeFromLoad);
        return *element;
    }
    static const Tintral::TexEnv* MainTex(const Tintral::PropertySheet* sheet)
    {
        return sheet != nullptr ? sheet->GetTexEnv(Tintral::FastPropertyName("_MainTex")) : nullptr;
    }

    const int savedNPOT = GetGraphicsCaps().npot;
    const bool savedSwizzle = GetGraphicsCaps().needsToSwizzleVertexColors;
    const int savedLimit = Texture::GetMasterTextureLimit();
};

TEST_F(GUITextureSheet, TheElementsOwnSheetHoldsItsTextureAndFollowsTheMipLimitAtTheNextRender)
{
    RenderingTests::TestMaterials materials;
    MakeGUIShader(materials);
    Texture2D& texture = MakePaddedTexture();
    GUITexture& element = MakeElement();
    element.SetTexture(&texture);
    const Tintral::TexEnv* mainTex = MainTex(element.GetPropertySheet());
    ASSERT_NE(nullptr, mainTex);
    EXPECT_EQ(&texture, mainTex->GetTexture());
    EXPECT_FLOAT_EQ(5.0f / 8.0f, mainTex->GetScaleX()); // the image's 5 of 8 stored columns
    EXPECT_FLOAT_EQ(1.0f, mainTex->GetScaleY());

    // The limit halves the stored sides (2 of 4 columns) from the next render on, not before.
    Texture::SetMasterTextureLimit(1, false);
    EXPECT_FLOAT_EQ(5.0f / 8.0f, MainTex(element.GetPropertySheet())->GetScaleX());
    device.draws.clear();
    element.RenderGUIElement(Rectf(0, 0, 80, 40));
    EXPECT_FLOAT_EQ(0.5f, MainTex(element.GetPropertySheet())->GetScaleX());

    // The grid of nine slices even without borders, drawn without binding the shared material.
    ASSERT_EQ(1u, device.draws.size());
    EXPECT_EQ(54u, device.draws[0].indices.size());
    EXPECT_NE(&texture, GetGUITextureMaterial()->GetTexture(Tintral::FastPropertyName("_MainTex")));
    DestroySingleObject(&texture);
}

TEST_F(GUITextureSheet, ColoursFollowTheDevicesByteOrderAndNoTextureDrawsNothingQuietly)
{
    RenderingTests::TestMaterials materials;
    MakeGUIShader(materials);
    Texture2D& texture = MakePaddedTexture();
    GUITexture& element = MakeElement();
    element.SetTexture(&texture);
    element.SetColor(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    const struct
    {
        bool swizzle;
        ColorRGBA32 expected;
    } cases[] = {{false, ColorRGBA32(255, 0, 0, 255)}, {true, ColorRGBA32(0, 0, 255, 255)}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.swizzle);
        GetGraphicsCaps().needsToSwizzleVertexColors = c.swizzle;
        device.draws.clear();
        element.RenderGUIElement(Rectf(0, 0, 80, 40));
        ASSERT_EQ(1u, device.draws.size());
        GUITextureVertex first;
        std::memcpy(&first, device.draws[0].firstVertex.data(), sizeof(first));
        EXPECT_EQ(c.expected.GetUInt32(), first.color.GetUInt32());
    }

    element.SetTexture(nullptr);
    KavriTestSupport::LogCapture log;
    device.draws.clear();
    element.RenderGUIElement(Rectf(0, 0, 80, 40));
    EXPECT_TRUE(device.draws.empty());
    EXPECT_EQ("", log.GetText());
    DestroySingleObject(&texture);
}
} // namespace
