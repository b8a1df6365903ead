// The GUI text element: its screen rectangle by anchor, pixel offset, scale and pixel correctness
// (on the grid fixture font, so the expected rectangles are plain numbers), an empty text, the
// default font, one draw of the layout's quads per material pass, and its stored order.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/GUIText.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Text/Tests/TextObjectTestSupport.h"
#include "Runtime/Text/Tests/TextTestFonts.h"

namespace
{
// Owns the grid font and the list of game objects. The elements refer to the font without owning
// it, so the fixture decides when each goes.
class GUITextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TextTestObjects::EnsureTextClassesRegistered();
        GetRenderManager().SetWindowRect(Rectf(0, 0, 800, 600));
        // Glyphs 10 wide, lines 12 apart, pixel scale 1.
        m_Font = TextTestFonts::MakeGridFont();
        // The elements hold the font through a PPtr, which refers to an object by instance ID, so
        // the font needs one before MakeText runs.
        Object::AllocateAndAssignInstanceID(m_Font.get());
        m_Font->m_PixelScale = 1.0f;
    }
    void TearDown() override
    {
        // Users go before what they use: first the game objects with their text elements, then the
        // cached generators laid out with the font, and the font last.
        RenderingTests::DestroyTestGameObjects(m_Objects);
        TextMeshGenerator::DestroyAll();
        // The font was given an instance ID in SetUp, so it is detached from the object system
        // before the unique_ptr deletes it; otherwise the ID would still lead to freed memory.
        DetachObjectBeforeDelete(m_Font.get());
        m_Font.reset();
    }

    // Returns an element attached to a new game object, which is noted in m_Objects. The reference
    // is good until TearDown destroys that object, so tests must not delete it.
    GUIText& MakeText(const char* text, const Vector3f& position, const Vector3f& scale = Vector3f(1, 1, 1))
    {
        Kavri::GameObject& gameObject = RenderingTests::ProduceTestGameObject("text", m_Objects);
        Transform& transform = *static_cast<Transform*>(gameObject.QueryComponentTransform());
        transform.SetPosition(position);
        transform.SetLocalScale(scale);
        GUIText* element = static_cast<GUIText*>(Object::Produce(ClassID(GUIText)));
        element->Reset();
        element->SetText(text);
        element->SetFont(PPtr<Font>(m_Font.get()));
        Kavri::GameObject::AddComponentInternal(gameObject, *element);
        return *element;
    }

    std::unique_ptr<Font> m_Font;
    std::vector<int> m_Objects;
};

// Rectangles have their origin at the bottom left with y upwards. The position is a fraction of
// the window, so 0.5, 0.5 is the point 400, 300. Middle centre takes off half the block, giving
// 390, 294; upper left takes off the full height, 300 - 12 = 288. The offset 0.4, 0.6 rounds to 0,
// 1, hence 289. For viewport text, 20 x 0.05 x 800 = 800 wide and 12 x 0.05 x 600 = 360 high, so y
// is 300 - 360 = -60.
TEST_F(GUITextTest, TheScreenRectangleFollowsAnchorOffsetScaleAndPixelCorrectness)
{
    // "ab" on the grid font is a 20 x 12 block; the window is 800 x 600.
    const struct
    {
        const char* what;
        int anchor;
        Vector3f position, scale;
        Vector2f pixelOffset;
        bool pixelCorrect;
        Rectf expected;
    } cases[] = {
        {"middle centre, centred on the window", 4, {0.5f, 0.5f, 0}, {1, 1, 1}, {0, 0}, true, {390, 294, 20, 12}},
        {"upper left hangs below its point", 0, {0.5f, 0.5f, 0}, {1, 1, 1}, {0, 0}, true, {400, 288, 20, 12}},
        {"lower right sits left of and above it", 8, {0.5f, 0.5f, 0}, {1, 1, 1}, {0, 0}, true, {380, 300, 20, 12}},
        {"the pixel offset moves it right and down", 0, {0.5f, 0.5f, 0}, {1, 1, 1}, {10, -5}, true, {410, 283, 20, 12}},
        {"a pixel offset is rounded", 0, {0.5f, 0.5f, 0}, {1, 1, 1}, {0.4f, 0.6f}, true, {400, 289, 20, 12}},
        {"scale does not enlarge pixel-correct text", 0, {0.5f, 0.5f, 0}, {3, 3, 1}, {0, 0}, true, {400, 288, 20, 12}},
        // Viewport text: 0.05 viewport units per layout pixel times the scale.
        {"viewport text from its upper left", 0, {0.5f, 0.5f, 0}, {1, 1, 1}, {0, 0}, false, {400, -60, 800, 360}},
        {"scale enlarges viewport text", 0, {0.5f, 0.5f, 0}, {0.5f, 0.5f, 1}, {0, 0}, false, {400, 120, 400, 180}},
        {"the pixel offset plays no part in viewport text",
         0,
         {0.5f, 0.5f, 0},
         {0.5f, 0.5f, 1},
         {10, -5},
         false,
         {400, 120, 400, 180}},
    };
    for (const auto& c : cases)
    {
        // Each case gets its own element, so no anchor, offset or scale carries over from the case
        // before.
        GUIText& text = MakeText("ab", c.position, c.scale);
        text.SetAnchor(c.anchor);
        text.SetPixelOffset(c.pixelOffset);
        text.SetPixelCorrect(c.pixelCorrect);
        // The camera rectangle plays no part: the window's size does.
        const Rectf rect = text.GetScreenRect(Rectf(0, 0, 1, 1));
        EXPECT_FLOAT_EQ(c.expected.x, rect.x) << c.what;
        EXPECT_FLOAT_EQ(c.expected.y, rect.y) << c.what;
        EXPECT_FLOAT_EQ(c.expected.width, rect.width) << c.what;
        EXPECT_FLOAT_EQ(c.expected.height, rect.height) << c.what;
    }
}

TEST_F(GUITextTest, AnEmptyTextHasAnEmptyRectangleAndNoFontMeansTheDefaultFont)
{
    GUIText& text = MakeText("", Vector3f(0.5f, 0.5f, 0));
    EXPECT_TRUE(text.GetScreenRect(Rectf()) == Rectf(0, 0, 0, 0));
    // A null font reference is not an error: GetFont falls back to the default font, and
    // GetFontAndMaterial then supplies a material as well, although none was set.
    text.SetFont(PPtr<Font>());
    EXPECT_EQ(GetDefaultFont(), text.GetFont());
    Font* font = nullptr;
    Kavri::Material* material = nullptr;
    ASSERT_TRUE(text.GetFontAndMaterial(font, material));
    EXPECT_EQ(GetDefaultFont(), font);
    EXPECT_NE(nullptr, material);
}

// Adds a recording device, so that a test can count draws and look at their vertices without a
// real renderer.
class GUITextDrawing : public GUITextTest
{
protected:
    void SetUp() override
    {
        GUITextTest::SetUp();
        InitializeShaderLayer();
        // Null when no device was set, and TearDown then puts null back.
        m_Previous = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        // The base clean-up runs while the recording device is still current. The previous device
        // must be back before the fixture dies, since m_Device is a member and the global device
        // would otherwise point into a destroyed object.
        GUITextTest::TearDown();
        SetGfxDevice(m_Previous);
    }
    RecordingGfxDevice m_Device;
    GfxDevice* m_Previous = nullptr;
};

TEST_F(GUITextDrawing, EveryPassDrawsOneQuadPerCharacterAndTheEndAndAnEmptyTextNothing)
{
    RenderingTests::TestMaterials materials;
    Kavri::Material* material =
        materials.Make("two passes", "Shader \"Tests/TwoPassText\" { SubShader { Pass { } Pass { } } }");
    GUIText& text = MakeText("abc", Vector3f(0.5f, 0.5f, 0));
    text.SetMaterial(material->GetInstanceID());
    EXPECT_EQ(material, text.GetMaterial());
    // Drops whatever was recorded earlier, so the count covers the next render alone.
    m_Device.draws.clear();
    text.RenderGUIElement(Rectf(0, 0, 800, 600));
    ASSERT_EQ(2u, m_Device.draws.size());
    for (const RecordingGfxDevice::Draw& draw : m_Device.draws)
    {
        EXPECT_EQ(24u, draw.stride);
        // The recorded vertices are counted in bytes. "abc" gives three quads and one more for the
        // end of the text: 4 x 4 = 16 vertices, or 384 bytes at a stride of 24.
        EXPECT_EQ(16u, draw.vertices.size() / draw.stride);
    }

    text.SetText("");
    m_Device.draws.clear();
    text.RenderGUIElement(Rectf(0, 0, 800, 600));
    EXPECT_TRUE(m_Device.draws.empty());
}

// Stored data depends on this order. Only the relative order of the named fields is checked, so
// nodes between them, such as the parts of a compound field, do not matter.
TEST_F(GUITextTest, TheStoredFormKeepsTheFieldOrder)
{
    GUIText& text = MakeText("x", Vector3f(0, 0, 0));
    TypeTree tree;
    BuildTypeTree(text, tree);
    const char* const order[] = {"m_Enabled",     "m_Text",    "m_Anchor",       "m_Alignment", "m_PixelOffset",
                                 "m_LineSpacing", "m_TabSize", "m_Font",         "m_Material",  "m_FontSize",
                                 "m_FontStyle",   "m_Color",   "m_PixelCorrect", "m_RichText"};
    int last = 0;
    for (const char* name : order)
    {
        const TypeTreeIterator node = FindTypeTreeNodeByPath(tree.Root(), name);
        // Has to stop the test, because the next line reads through the node.
        ASSERT_FALSE(node.IsNull()) << name;
        EXPECT_GT(node->m_Index, last) << name;
        last = node->m_Index;
    }
    EXPECT_EQ(3, tree.Root()->m_Version);
}
} // namespace
