// Canvases: settings kept in range and read from the root of a nested chain, the rect transform
// an overlay canvas drives from the screen, nesting and the places canvases take (the manager's
// list or a parent's nested list), and the manager's drawing order.
#include <algorithm>
#include <cmath>
#include <string>
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/UI/Tests/UITestSupport.h"

using namespace UITests;

namespace
{
class CanvasTest : public UIFixture
{
protected:
    static std::vector<std::string> ListNames()
    {
        std::vector<std::string> names;
        for (const Canvas* canvas : GetCanvasManager()->GetCanvases())
            names.push_back(canvas->GetGameObject().GetName());
        return names;
    }
};
} // namespace

TEST_F(CanvasTest, ScaleFactorAndReferencePixelsStayAboveTheMinimum)
{
    Canvas& canvas = MakeCanvas("canvas", Canvas::kScreenSpaceOverlay);
    struct Case
    {
        float given, stored;
    };
    const Case cases[] = {{2, 2}, {0, 0.0001f}, {-3, 0.0001f}, {NAN, 0.0001f}, {0.5f, 0.5f}, {NAN, 0.5f}};
    for (const Case& c : cases)
    {
        canvas.SetScaleFactor(c.given);
        EXPECT_FLOAT_EQ(c.stored, canvas.GetScaleFactor()) << c.given;
        canvas.SetReferencePixelsPerUnit(c.given);
        if (!std::isnan(c.given))
            EXPECT_FLOAT_EQ(c.stored, canvas.GetReferencePixelsPerUnit()) << c.given;
    }
    // A loaded scale factor below 0.001 is raised to 0.001.
    canvas.SetScaleFactor(0);
    canvas.CheckConsistency();
    EXPECT_FLOAT_EQ(0.001f, canvas.GetScaleFactor());
}

TEST_F(CanvasTest, AnOverlayCanvasFillsTheScreenDividedByItsScaleFactor)
{
    Canvas& canvas = MakeCanvas("canvas", Canvas::kScreenSpaceOverlay);
    for (float scale : {1.0f, 2.0f, 0.0f})
    {
        SCOPED_TRACE(scale);
        canvas.SetScaleFactor(scale);
        const float stored = canvas.GetScaleFactor();
        RectTransform& rect = RectOf(canvas);
        EXPECT_FLOAT_EQ(kScreenWidth / stored, rect.GetSizeDelta().x);
        EXPECT_FLOAT_EQ(kScreenHeight / stored, rect.GetSizeDelta().y);
        EXPECT_FLOAT_EQ(stored, rect.GetLocalScale().x);
        // The rectangle's corners land on the screen's corners in world space (pixels).
        const Rectf r = rect.GetRect();
        const Matrix4x4f world = rect.GetLocalToWorldMatrix();
        const Vector3f low = world.MultiplyPoint3(Vector3f(r.x, r.y, 0));
        const Vector3f high = world.MultiplyPoint3(Vector3f(r.x + r.width, r.y + r.height, 0));
        EXPECT_NEAR(0, low.x, 0.01f);
        EXPECT_NEAR(0, low.y, 0.01f);
        EXPECT_NEAR(kScreenWidth, high.x, 0.05f);
        EXPECT_NEAR(kScreenHeight, high.y, 0.05f);
    }
}

TEST_F(CanvasTest, ANestedCanvasReadsAndWritesTheRootsSettings)
{
    Canvas& root = MakeCanvas("root", Canvas::kWorldSpace);
    Canvas& nested = MakeCanvas("nested", Canvas::kScreenSpaceOverlay, &root.GetGameObject());
    EXPECT_EQ(&root, nested.GetParentCanvas());
    EXPECT_FALSE(nested.IsRootCanvas());
    // The nested canvas's render-mode setter wrote the root.
    EXPECT_EQ(Canvas::kScreenSpaceOverlay, root.GetStoredRenderMode());
    nested.SetRenderMode(Canvas::kWorldSpace);
    EXPECT_EQ(Canvas::kWorldSpace, root.GetRenderMode());
    nested.SetScaleFactor(3);
    EXPECT_FLOAT_EQ(3, root.GetScaleFactor());
    nested.SetReferencePixelsPerUnit(50);
    EXPECT_FLOAT_EQ(50, root.GetReferencePixelsPerUnit());

    // Pixel perfect: the own flag unless the override flag defers to the parent.
    root.SetPixelPerfect(true);
    EXPECT_FALSE(nested.GetPixelPerfect());
    nested.SetOverridePixelPerfect(true);
    EXPECT_TRUE(nested.GetPixelPerfect());

    // Not in the manager's list: its render order is the list's length.
    EXPECT_EQ(std::vector<std::string>({"root"}), ListNames());
    EXPECT_EQ(1, GetCanvasManager()->GetCanvasIndex(nested));
    EXPECT_EQ(std::vector<Canvas*>({&nested}), root.GetNestedCanvases());
}

TEST_F(CanvasTest, OverridingSortingMovesANestedCanvasToTheManagersList)
{
    Canvas& root = MakeCanvas("root", Canvas::kScreenSpaceOverlay);
    Canvas& nested = MakeCanvas("nested", Canvas::kScreenSpaceOverlay, &root.GetGameObject());
    nested.SetOverrideSorting(true);
    EXPECT_EQ(std::vector<std::string>({"root", "nested"}), ListNames());
    EXPECT_TRUE(root.GetNestedCanvases().empty());
    EXPECT_EQ(&nested, &nested.GetSortingCanvas());
    nested.SetOverrideSorting(false);
    EXPECT_EQ(std::vector<std::string>({"root"}), ListNames());
    EXPECT_EQ(std::vector<Canvas*>({&nested}), root.GetNestedCanvases());
    EXPECT_EQ(&root, &nested.GetSortingCanvas());
    // A root canvas ignores the setter.
    root.SetOverrideSorting(true);
    EXPECT_FALSE(root.GetOverrideSorting());
}

TEST_F(CanvasTest, DisablingAParentReparentsTheCanvasesBelowIt)
{
    Canvas& outer = MakeCanvas("outer", Canvas::kScreenSpaceOverlay);
    Canvas& middle = MakeCanvas("middle", Canvas::kScreenSpaceOverlay, &outer.GetGameObject());
    Canvas& inner = MakeCanvas("inner", Canvas::kScreenSpaceOverlay, &middle.GetGameObject());
    EXPECT_EQ(&middle, inner.GetParentCanvas());
    middle.SetEnabled(false);
    EXPECT_EQ(&outer, inner.GetParentCanvas());
    EXPECT_EQ(std::vector<Canvas*>({&inner}), outer.GetNestedCanvases());
    middle.SetEnabled(true);
    EXPECT_EQ(&middle, inner.GetParentCanvas());
    EXPECT_EQ(std::vector<Canvas*>({&middle}), outer.GetNestedCanvases());
    // Moving a nested canvas out of the hierarchy makes it a root.
    TransformOf(inner).SetParent(nullptr);
    m_Objects.push_back(&inner.GetGameObject());
    EXPECT_TRUE(inner.IsRootCanvas());
    EXPECT_EQ(std::vector<std::string>({"outer", "inner"}), ListNames());
}

TEST_F(CanvasTest, OverlayCanvasesAreOrderedBySortingOrderAndCameraCanvasesByDistance)
{
    Canvas& late = MakeCanvas("late", Canvas::kScreenSpaceOverlay);
    late.SetSortingOrder(5);
    Canvas& early = MakeCanvas("early", Canvas::kScreenSpaceOverlay);
    early.SetSortingOrder(-3);
    EXPECT_EQ(std::vector<std::string>({"early", "late"}), ListNames());

    // Camera canvases keep the order they were enabled in until the list is sorted again.
    Kavri::GameObject& cameraObject = Make("camera", nullptr, "Transform");
    Camera& camera = Add<Camera>(cameraObject);
    Canvas& near = MakeCanvas("near", Canvas::kWorldSpace);
    Canvas& far = MakeCanvas("far", Canvas::kWorldSpace);
    for (Canvas* canvas : {&near, &far})
    {
        canvas->SetWorldCamera(&camera);
        canvas->SetRenderMode(Canvas::kScreenSpaceCamera);
    }
    near.SetPlaneDistance(10);
    far.SetPlaneDistance(100);
    const std::vector<std::string> sorted = ListNames();
    const auto position = [&sorted](const char* name) {
        return std::find(sorted.begin(), sorted.end(), name) - sorted.begin();
    };
    EXPECT_LT(position("far"), position("near"));
    EXPECT_LT(position("early"), position("late"));

    // A camera canvas whose camera is gone counts as overlay.
    EXPECT_EQ(Canvas::kScreenSpaceCamera, near.GetRenderMode());
    DestroyObjectHighLevel(&cameraObject);
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), &cameraObject));
    EXPECT_EQ(Canvas::kScreenSpaceOverlay, near.GetRenderMode());
    EXPECT_EQ(Canvas::kScreenSpaceCamera, near.GetStoredRenderMode());
    const Rectf pixels = near.GetPixelRect();
    EXPECT_FLOAT_EQ(kScreenWidth, pixels.width);
}

TEST_F(CanvasTest, ACameraCanvasStandsAtThePlaneDistanceInFrontOfItsCamera)
{
    Kavri::GameObject& cameraObject = Make("camera", nullptr, "Transform");
    Camera& camera = Add<Camera>(cameraObject);
    TransformOf(camera).SetPosition(Vector3f(1, 2, 3));
    Canvas& canvas = MakeCanvas("canvas", Canvas::kWorldSpace);
    canvas.SetWorldCamera(&camera);
    canvas.SetPlaneDistance(10);
    canvas.SetRenderMode(Canvas::kScreenSpaceCamera);
    const Vector3f position = TransformOf(canvas).GetPosition();
    EXPECT_FLOAT_EQ(1, position.x);
    EXPECT_FLOAT_EQ(2, position.y);
    EXPECT_FLOAT_EQ(13, position.z);

    // A canvas above its camera stays where it is.
    TransformOf(camera).SetParent(&TransformOf(canvas));
    TransformOf(canvas).SetPosition(Vector3f(0, 0, 0));
    canvas.PlaceInFrontOfCamera();
    EXPECT_FLOAT_EQ(0, TransformOf(canvas).GetPosition().z);
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), &cameraObject));
}

TEST_F(CanvasTest, TheSortingLayerOfAnOverlayCanvasCannotBeSet)
{
    Canvas& canvas = MakeCanvas("canvas", Canvas::kScreenSpaceOverlay);
    canvas.SetSortingLayerID(1234);
    EXPECT_EQ(0, canvas.GetSortingLayerID());
    // An unknown layer on a world canvas is stored as 0.
    canvas.SetRenderMode(Canvas::kWorldSpace);
    canvas.SetSortingLayerID(1234);
    EXPECT_EQ(0, canvas.GetSortingLayerID());
}
