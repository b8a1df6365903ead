// Hit tests and pixel snapping: the even-odd test with edges inside and a pixel outside refused,
// rotated rectangles, the camera's ray through both triangles, and the snapped points and
// rectangles of an overlay canvas (unchanged on a world canvas).
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/UI/RectTransformUtility.h"
#include "Runtime/UI/Tests/UITestSupport.h"

using namespace UITests;

namespace
{
class RectTransformUtilityTest : public UIFixture
{
};
} // namespace

TEST_F(RectTransformUtilityTest, OverlayRectanglesContainTheirEdgesButNotAPixelBeyond)
{
    // A 100 x 50 panel centred on the 800 x 600 overlay canvas: pixels 350..450 by 275..325.
    Canvas& canvas = MakeCanvas("canvas", Canvas::kScreenSpaceOverlay);
    Kavri::GameObject& panel = Make("panel", &canvas.GetGameObject());
    RectTransform& rect = *panel.QueryComponentExactType<RectTransform>();
    rect.SetSizeDelta(Vector2f(100, 50));
    struct Case
    {
        Vector2f point;
        bool inside;
    };
    const Case cases[] = {
        {{400, 300}, true},  {{350, 300}, true},  {{450, 325}, true},  {{350, 275}, true},
        {{349, 300}, false}, {{451, 300}, false}, {{400, 326}, false}, {{400, 274}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.inside, RectangleContainsScreenPoint(&rect, c.point, nullptr)) << c.point.x << "," << c.point.y;
    EXPECT_TRUE(RectangleContainsScreenPoint(nullptr, Vector2f(-5, -5), nullptr));

    // Turned 45 degrees: a point towards a corner is inside, one straight beside the centre that
    // was inside before is not.
    rect.SetLocalRotation(Quaternionf(0, 0, std::sin(0.3926991f), std::cos(0.3926991f)));
    EXPECT_TRUE(RectangleContainsScreenPoint(&rect, Vector2f(410, 345), nullptr));
    EXPECT_FALSE(RectangleContainsScreenPoint(&rect, Vector2f(449, 300), nullptr));
}

TEST_F(RectTransformUtilityTest, ACamerasRayHitsEitherTriangleAndTheirSharedDiagonal)
{
    Kavri::GameObject& cameraObject = Make("camera", nullptr, "Transform");
    Camera& camera = Add<Camera>(cameraObject);
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(300);
    cameraObject.QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, -10));
    // A world canvas at the origin: its 200 x 200 panel spans -100..100, seen 1:1 from the
    // orthographic camera whose view is 600 high on the 800 x 600 screen.
    Canvas& canvas = MakeCanvas("canvas", Canvas::kWorldSpace);
    RectTransform& rect = RectOf(canvas);
    rect.SetSizeDelta(Vector2f(200, 200));
    rect.SetPosition(Vector3f(0, 0, 0));
    const struct
    {
        Vector2f point;
        bool inside;
    } cases[] = {{{400, 300}, true}, {{350, 350}, true},  {{450, 250}, true}, {{495, 395}, true},
                 {{305, 205}, true}, {{510, 300}, false}, {{400, 190}, false}};
    for (const auto& c : cases)
        EXPECT_EQ(c.inside, RectangleContainsScreenPoint(&rect, c.point, &camera)) << c.point.x << "," << c.point.y;
}

TEST_F(RectTransformUtilityTest, PointsAndRectanglesSnapToWholePixels)
{
    Canvas& canvas = MakeCanvas("canvas", Canvas::kScreenSpaceOverlay);
    Kavri::GameObject& element = Make("element", &canvas.GetGameObject());
    Transform* transform = element.QueryComponent<Transform>();
    struct Case
    {
        float scale;
        Vector2f point, expected;
    };
    const Case cases[] = {
        {1, {10.3f, 20.6f}, {10, 21}},
        {1, {-0.5f, 0.49f}, {0, 0}},
        {2, {10.3f, 20.6f}, {10.5f, 20.5f}},
    };
    for (const Case& c : cases)
    {
        canvas.SetScaleFactor(c.scale);
        const Vector2f snapped = PixelAdjustPoint(c.point, transform, &canvas);
        EXPECT_FLOAT_EQ(c.expected.x, snapped.x) << c.scale << " " << c.point.x;
        EXPECT_FLOAT_EQ(c.expected.y, snapped.y) << c.scale << " " << c.point.y;
    }
    canvas.SetScaleFactor(1);
    RectTransform& rect = *element.QueryComponentExactType<RectTransform>();
    rect.SetSizeDelta(Vector2f(10.4f, 7.2f));
    const Rectf snapped = PixelAdjustRect(&rect, &canvas);
    EXPECT_FLOAT_EQ(-5, snapped.x);
    EXPECT_FLOAT_EQ(-4, snapped.y);
    EXPECT_FLOAT_EQ(10, snapped.width);
    EXPECT_FLOAT_EQ(8, snapped.height);

    // World canvases, missing arguments: unchanged.
    canvas.SetRenderMode(Canvas::kWorldSpace);
    EXPECT_FLOAT_EQ(10.3f, PixelAdjustPoint(Vector2f(10.3f, 0), transform, &canvas).x);
    EXPECT_FLOAT_EQ(10.4f, PixelAdjustRect(&rect, &canvas).width);
    EXPECT_FLOAT_EQ(10.3f, PixelAdjustPoint(Vector2f(10.3f, 0), nullptr, &canvas).x);
    EXPECT_FLOAT_EQ(0, PixelAdjustRect(nullptr, &canvas).width);
}
