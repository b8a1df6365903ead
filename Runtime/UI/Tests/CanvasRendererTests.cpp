// Canvas renderers: the dirty bits each setter sets, the vertex list that refuses a count larger
// than what it was given, what the sync copies into the elements (and when it waits for an
// inactive game object), the depths before gathering, and the stencil values of masks.
#include <cmath>
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/UI/StencilMaterials.h"
#include "Runtime/UI/Tests/UITestSupport.h"
#include "Tests/Support/LogCapture.h"

using namespace UITests;
using KavriTestSupport::LogCapture;

namespace
{
// Follows a change from a renderer's setter to the canvas's element: the setter raises dirty bits
// and registers the renderer with the canvas manager, and UpdateDirtyRenderers then copies the
// data across and clears the bits. The fixture provides one overlay canvas with one renderer,
// already gathered and synced, so each test starts with no bits set and with its element at index
// 0. The stencil tests stand apart: one checks plain arithmetic on mask values, the other the
// lifetime and properties of the two materials a mask creates.
class CanvasRendererTest : public UIFixture
{
protected:
    void SetUp() override
    {
        UIFixture::SetUp();
        m_Canvas = &MakeCanvas("canvas", Canvas::kScreenSpaceOverlay);
        m_Renderer = &Add<CanvasRenderer>(Make("image", &m_Canvas->GetGameObject()));
        // The element the canvas's gathering gives the renderer.
        m_Canvas->GetBatchData().Clear();
        // Must come before the update: adding the renderer gives it the element that the sync
        // writes to. The update then clears the bits left from creation, so the tests see only
        // their own changes.
        m_Renderer->AddToCanvas(*m_Canvas, 1);
        GetCanvasManager()->UpdateDirtyRenderers(m_Canvas);
        m_Canvas->GetBatchData().elementListDirty = false;
    }
    CanvasElement& Element() { return m_Canvas->GetBatchData().elements[0]; }

    // Both are set anew for each test in SetUp and are not owned here.
    Canvas* m_Canvas = nullptr;
    CanvasRenderer* m_Renderer = nullptr;
};
} // namespace

TEST_F(CanvasRendererTest, SettersSetTheirDirtyBitsAndRegisterTheRenderer)
{
    const std::vector<UIVertex> quad = Quad(0, 0, 10, 10);
    struct Case
    {
        const char* name;
        // A plain function pointer, so the lambdas cannot capture anything and the quad is passed
        // in.
        void (*change)(CanvasRenderer&, const std::vector<UIVertex>&);
        // The whole mask, compared exactly, so an extra bit fails as well as a missing one. The
        // vertices set 32 + 4 + 1 = 37. Clearing sets the bits of colour, vertices and material
        // together plus one of its own: 64 + 37 + 8 + 512 = 621. A move sets 256 + 128 + 16 + 2 +
        // 1 = 403. Setting an equal colour still sets 64, since that setter does not compare.
        int bits;
    };
    const Case cases[] = {
        {"colour", [](CanvasRenderer& r, const std::vector<UIVertex>&) { r.SetColor(ColorRGBAf(1, 0, 0, 1)); }, 64},
        {"same colour again", [](CanvasRenderer& r, const std::vector<UIVertex>&) { r.SetColor(r.GetColor()); }, 64},
        {"vertices", [](CanvasRenderer& r, const std::vector<UIVertex>& q) { r.SetVertices(q.data(), 4, 4); }, 37},
        {"material",
         [](CanvasRenderer& r, const std::vector<UIVertex>&) { r.SetMaterial(Kavri::Material::GetDefault(), nullptr); },
         8},
        {"clear", [](CanvasRenderer& r, const std::vector<UIVertex>&) { r.Clear(); }, 621},
        {"transform moved",
         [](CanvasRenderer& r, const std::vector<UIVertex>&) { r.OnTransformChanged(kChangePosition); }, 403},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Renderer->SyncDirtyData();
        // Guards the check after the change: a renderer still registered from the previous case
        // would make it pass for nothing.
        ASSERT_FALSE(GetCanvasManager()->HasDirtyRenderers(m_Canvas));
        c.change(*m_Renderer, quad);
        EXPECT_EQ(c.bits, m_Renderer->GetDirtyBits());
        EXPECT_TRUE(GetCanvasManager()->HasDirtyRenderers(m_Canvas));
        GetCanvasManager()->UpdateDirtyRenderers(m_Canvas);
        EXPECT_EQ(0, m_Renderer->GetDirtyBits());
    }
    // The material setter with nothing changed registers nothing.
    m_Renderer->SetMaterial(nullptr, nullptr);
    // The first call may still have changed the material, so its bits are flushed before the call
    // that counts.
    GetCanvasManager()->UpdateDirtyRenderers(m_Canvas);
    m_Renderer->SetMaterial(nullptr, nullptr);
    EXPECT_EQ(0, m_Renderer->GetDirtyBits());
}

TEST_F(CanvasRendererTest, AVertexCountLargerThanTheListIsRefused)
{
    const std::vector<UIVertex> quad = Quad(0, 0, 10, 10);
    // Gives the renderer a valid list first, so the loop can show that a refused call leaves the 4
    // old vertices in place and raises no bits.
    ASSERT_TRUE(m_Renderer->SetVertices(quad.data(), 4, 4));
    GetCanvasManager()->UpdateDirtyRenderers(m_Canvas);
    // Pairs of count and available: one more than there are, a negative count, and one vertex out
    // of an empty list.
    const std::pair<int, int> refused[] = {{5, 4}, {-1, 4}, {1, 0}};
    for (const auto& [count, available] : refused)
    {
        // A new capture for each case, so a message from an earlier refusal cannot satisfy this
        // one.
        LogCapture log;
        EXPECT_FALSE(m_Renderer->SetVertices(quad.data(), count, available)) << count;
        EXPECT_TRUE(log.Contains("vertices asked for")) << log.Text();
        EXPECT_EQ(4, m_Renderer->GetVertexCount());
        EXPECT_EQ(0, m_Renderer->GetDirtyBits());
    }
    // An empty list is valid even with a null pointer; it empties the renderer, whose vertex
    // pointer becomes null.
    EXPECT_TRUE(m_Renderer->SetVertices(nullptr, 0, 0));
    EXPECT_EQ(0, m_Renderer->GetVertexCount());
    EXPECT_EQ(nullptr, m_Renderer->GetVertices());
}

TEST_F(CanvasRendererTest, SyncCopiesTheRendererIntoItsElementInCanvasSpace)
{
    // The overlay canvas is centred on the 800 x 600 screen; the element sits 100 right of it.
    TransformOf(*m_Renderer).SetLocalPosition(Vector3f(100, 0, 0));
    // The quad runs from -5 to 5 across and from -10 to 10 up, around the element's own origin.
    // Moved by (100, 0) it starts at x = -5 + 100 = 95 and y = -10, with its size of 10 x 20
    // unchanged.
    const std::vector<UIVertex> quad = Quad(-5, -10, 10, 20);
    m_Renderer->SetVertices(quad.data(), 4, 4);
    m_Renderer->SetColor(ColorRGBAf(1, 0.5f, 0.25f, 1));
    m_Renderer->SetMaterial(Kavri::Material::GetDefault(), nullptr);
    GetCanvasManager()->UpdateDirtyRenderers(m_Canvas);

    const CanvasElement& element = Element();
    EXPECT_EQ(0, element.orderIndex);
    EXPECT_EQ(4, element.vertexCount);
    // The element borrows the renderer's vertex pointer instead of copying the vertices, so it is
    // only as current as the last sync.
    EXPECT_EQ(m_Renderer->GetVertices(), element.vertices);
    EXPECT_EQ(Kavri::Material::GetDefault()->GetInstanceID(), element.materialKey);
    EXPECT_EQ(CanvasElement::kNormal, element.maskMode);
    EXPECT_FLOAT_EQ(0.5f, element.color.g);
    EXPECT_FLOAT_EQ(95, element.rectX);
    EXPECT_FLOAT_EQ(-10, element.rectY);
    EXPECT_FLOAT_EQ(10, element.rectWidth);
    EXPECT_FLOAT_EQ(20, element.rectHeight);
}

// An update of an inactive renderer must not lose the change: the bits 37 stay set and the element
// keeps its old, empty contents. Clearing is the exception and goes through at once, so that an
// inactive renderer does not leave stale vertices in the canvas.
TEST_F(CanvasRendererTest, AnInactiveRendererKeepsItsBitsUnlessItWasCleared)
{
    const std::vector<UIVertex> quad = Quad(0, 0, 10, 10);
    m_Renderer->GetGameObject().SetSelfActive(false);
    m_Renderer->SetVertices(quad.data(), 4, 4);
    GetCanvasManager()->UpdateDirtyRenderers(m_Canvas);
    EXPECT_EQ(37, m_Renderer->GetDirtyBits());
    EXPECT_EQ(0, Element().vertexCount);

    m_Renderer->Clear();
    GetCanvasManager()->UpdateDirtyRenderers(m_Canvas);
    EXPECT_EQ(0, m_Renderer->GetDirtyBits());
    EXPECT_EQ(nullptr, Element().vertices);
    EXPECT_FLOAT_EQ(1, Element().color.a);
}

TEST_F(CanvasRendererTest, DepthsAreMinusOneWithoutBatchData)
{
    CanvasRenderer& loose = Add<CanvasRenderer>(Make("loose"));
    EXPECT_EQ(-1, loose.GetRelativeDepth());
    EXPECT_EQ(-1, loose.GetAbsoluteDepth());
    // The fixture's renderer has been gathered as the first element, so its depth is 0 and not -1.
    EXPECT_EQ(0, m_Renderer->GetRelativeDepth());
    // A renderer without canvas keeps its bits and registers nowhere.
    loose.SetColor(ColorRGBAf(0, 0, 0, 1));
    EXPECT_EQ(64, loose.GetDirtyBits());
}

TEST(StencilValues, OpeningAndClosingMaterialsTakeTheMaskBit)
{
    struct Case
    {
        float source;
        float stencil, readOpen, readClose, write;
    };
    // The mask bit is 1 shifted left by the whole part of the source. For 2 the bit is 4, so the
    // stencil value and the closing read mask are 2 + 4 = 6, while the opening read mask stays 2.
    // For 3.7 the shift uses 3, giving 8 and 3 + 8 = 11, but the opening read mask keeps 3.7. For
    // 33 the shift is 33 - 32 = 1, giving 2 and 35.
    const Case cases[] = {
        {0, 1, 0, 1, 1},         {1, 3, 1, 3, 2},     {2, 6, 2, 6, 4},
        {3.7f, 11, 3.7f, 11, 8}, {33, 35, 33, 35, 2}, // the shift uses the low five bits
    };
    for (const Case& c : cases)
    {
        const StencilValues values = ComputeStencilValues(c.source);
        EXPECT_FLOAT_EQ(c.stencil, values.stencil) << c.source;
        EXPECT_FLOAT_EQ(c.readOpen, values.readMaskOpen) << c.source;
        EXPECT_FLOAT_EQ(c.readClose, values.readMaskClose) << c.source;
        EXPECT_FLOAT_EQ(c.write, values.writeMask) << c.source;
    }
}

TEST_F(CanvasRendererTest, AMaskWithoutStencilPropertiesGetsCopiesThatOnlyCloseColourAndStencil)
{
    m_Renderer->SetMaterial(Kavri::Material::GetDefault(), nullptr);
    m_Renderer->SetIsMask(true);
    // The renderer hands out instance ids, and PPtr turns them back into objects; the null checks
    // below catch an id without a material.
    Kavri::Material* opening = PPtr<Kavri::Material>(m_Renderer->GetOpeningStencilMaterialID());
    Kavri::Material* closing = PPtr<Kavri::Material>(m_Renderer->GetClosingStencilMaterialID());
    ASSERT_NE(nullptr, opening);
    ASSERT_NE(nullptr, closing);
    EXPECT_EQ(61, opening->GetHideFlags());
    const Tintral::FastPropertyName stencilOp("_StencilOp"), colorMask("_ColorMask"), stencil("_Stencil");
    // The opening copy gets no stencil operation at all; only the closing copy is given one, along
    // with a colour mask of 0 so that it writes no colour. The stencil value itself is added to
    // neither.
    EXPECT_FALSE(opening->HasProperty(stencilOp));
    EXPECT_FALSE(opening->HasProperty(stencil));
    EXPECT_FLOAT_EQ(1, closing->GetFloat(stencilOp));
    EXPECT_FLOAT_EQ(0, closing->GetFloat(colorMask));
    EXPECT_FALSE(closing->HasProperty(stencil));

    // Clearing the flag destroys both; the ids go back to 0.
    const int openingID = opening->GetInstanceID();
    // The id was saved beforehand because the material pointers dangle after this call; looking
    // the id up is the way left to see that the object is gone.
    m_Renderer->SetIsMask(false);
    EXPECT_EQ(nullptr, Object::IDToPointer(openingID));
    EXPECT_EQ(0, m_Renderer->GetOpeningStencilMaterialID());
    EXPECT_EQ(0, m_Renderer->GetClosingStencilMaterialID());
}
