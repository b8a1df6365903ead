// The line renderer: its points and visibility, bounds that ignore the width, the strip builder
// (sides, texture coordinates, colours and the gradient), the draw into the dynamic buffer in
// the current camera's view space, and the stored layout.
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Runtime/Renderers/LineRenderer.h"
#include "Runtime/Renderers/Tests/RenderersTestSupport.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"
#include "Tests/Support/LogCapture.h"

using namespace RenderersTests;

namespace
{
class LineRendering : public RenderersFixture
{
protected:
    LineRenderer& MakeLine()
    {
        LineRenderer& line = *MakeObject("line", {ClassID(LineRenderer)}).QueryComponent<LineRenderer>();
        line.AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
        return line;
    }
};

TEST_F(LineRendering, TheVertexCountDecidesVisibilityAndBadIndicesAreRefused)
{
    struct Case
    {
        int count;
        size_t stored;
        bool visible;
        bool logged;
    };
    // The rows run in order on the same line object. One point is stored but not visible, since a
    // strip needs at least two; the last row shows that going back to 0 hides a line that was
    // visible.
    const Case cases[] = {{-3, 0, false, true}, {1, 1, false, false}, {2, 2, true, false}, {0, 0, false, false}};
    LineRenderer& line = MakeLine();
    for (const Case& c : cases)
    {
        // A fresh capture for each row keeps the message of the negative count from counting for
        // the rows after it.
        KavriTestSupport::LogCapture log;
        line.SetVertexCount(c.count);
        EXPECT_EQ(c.stored, line.GetPositions().size()) << c.count;
        EXPECT_EQ(c.visible, line.GetVisible()) << c.count;
        EXPECT_EQ(c.logged, log.Contains("LineRenderer.SetVertexCount: Vertex count can't be set to negative value!"))
            << c.count;
    }
    line.SetVertexCount(2);
    line.GetTransformInfo();
    KavriTestSupport::LogCapture log;
    // With two points the valid indices are 0 and 1, so 2 is the first one past the end.
    line.SetPosition(2, Vector3f(1, 1, 1));
    EXPECT_TRUE(log.Contains("LineRenderer.SetPosition index out of bounds!"));
    // The refused call still leaves the bounds marked dirty, while the points keep their values:
    // point 1 is still at zero.
    EXPECT_TRUE(line.IsBoundsDirty());
    EXPECT_EQ(Vector3f(0, 0, 0), line.GetPositions()[1]);
}

TEST_F(LineRendering, CountsBeyondWhatALineCanDrawAreRefused)
{
    LineRenderer& line = MakeLine();
    line.SetVertexCount(kMaxLineRendererVertexCount);
    EXPECT_EQ(size_t(kMaxLineRendererVertexCount), line.GetPositions().size());
    // A small known count makes a refusal visible: the line must keep these 3 points and not be
    // cut down to the maximum.
    line.SetVertexCount(3);
    // The first count above the limit, a huge one, and the largest 32-bit int, for which the two
    // strip vertices per point could not even be counted in an int.
    for (int count : {kMaxLineRendererVertexCount + 1, 100000000, 2147483647})
    {
        KavriTestSupport::LogCapture log;
        line.SetVertexCount(count);
        EXPECT_TRUE(log.Contains("LineRenderer.SetVertexCount: Vertex count can't be set above 32767")) << log.Text();
        EXPECT_EQ(3u, line.GetPositions().size()) << count;
    }
}

TEST_F(LineRendering, TheBoundsAreThoseOfThePointsInTheirSpace)
{
    LineRenderer& line = MakeLine();
    TransformOf(line.GetGameObject()).SetLocalPosition(Vector3f(0, 5, 0));
    line.SetVertexCount(2);
    line.SetPosition(1, Vector3f(10, 0, 0));
    line.SetWidth(4, 4);
    AABB world;
    line.GetWorldAABB(world);
    // The points are (0, 0, 0), never set, and (10, 0, 0), which gives centre 5 and extent 5 along
    // x. In world space the transform's y of 5 is not added, and a width of 4 would otherwise have
    // given a y extent of 2.
    EXPECT_EQ(Vector3f(5, 0, 0), world.GetCenter());
    EXPECT_EQ(Vector3f(5, 0, 0), world.GetExtent()) << "the width does not count";
    // Now the same points are local to the transform, so its offset moves the centre to y = 5.
    line.SetUseWorldSpace(false);
    line.GetWorldAABB(world);
    EXPECT_EQ(Vector3f(5, 5, 0), world.GetCenter());
}

TEST(LineStrip, SidesCoordinatesAndColoursFollowTheStrip)
{
    LineStripVertex vertices[6];
    MinMaxAABB bounds;
    LineParameters parameters;
    parameters.outVertices = vertices;
    parameters.outBounds = &bounds;
    parameters.startWidth = 2.0f;
    parameters.endWidth = 4.0f;
    parameters.startColor = ColorRGBA32(0, 0, 0, 255);
    parameters.endColor = ColorRGBA32(255, 255, 255, 255);
    // Along x in front of the viewer: the sides point along y.
    const Vector3f points[] = {Vector3f(0, 0, 5), Vector3f(1, 0, 5), Vector3f(2, 0, 5)};
    BuildLineStrip(parameters, points, 3);
    struct Expected
    {
        float y;
        float u, v;
        uint8_t grey;
    };
    // Two rows per point, one for each side. The width runs from 2 to 4, so it is 3 at the middle
    // point, and y is half of it: 1, 1.5 and 2. The grey halfway between 0 and 255 is 127.5,
    // rounded up to 128.
    const Expected expected[] = {{1.0f, 0.0f, 1.0f, 0},    {-1.0f, 0.0f, 0.0f, 0},  {1.5f, 0.5f, 1.0f, 128},
                                 {-1.5f, 0.5f, 0.0f, 128}, {2.0f, 1.0f, 1.0f, 255}, {-2.0f, 1.0f, 0.0f, 255}};
    for (int i = 0; i < 6; ++i)
    {
        // Only the size of y is compared: its sign is dropped and replaced by one taken from the
        // row's parity, so either side may come first. The check after the loop holds the first
        // pair to opposite sides.
        EXPECT_FLOAT_EQ(expected[i].y, std::fabs(vertices[i].position.y) * (i % 2 == 0 ? 1.0f : -1.0f)) << i;
        EXPECT_FLOAT_EQ(expected[i].u, vertices[i].u) << i;
        EXPECT_FLOAT_EQ(expected[i].v, vertices[i].v) << i;
        EXPECT_EQ(expected[i].grey, vertices[i].color.r) << i;
        EXPECT_FLOAT_EQ(5.0f, vertices[i].position.z) << i;
    }
    EXPECT_FLOAT_EQ(-(vertices[0].position.y), vertices[1].position.y);
    // The bounds hold the points and not the widened corners, which reach y = 2 at the far end.
    EXPECT_EQ(Vector3f(2, 0, 5), bounds.GetMax());

    // A gradient at the far end: entry 3 blended towards entry 4 with weight 255/256.
    const ColorRGBA32 gradient[5] = {ColorRGBA32(0, 0, 0, 0), ColorRGBA32(0, 0, 0, 0), ColorRGBA32(0, 0, 0, 0),
                                     ColorRGBA32(0, 0, 0, 0), ColorRGBA32(255, 128, 0, 255)};
    // Once set, the gradient replaces the start and end colours, which are still black and white
    // here. At the last point 255 x 255/256 is just above 254, and 128 x 255/256 = 127.5 is cut to
    // 127, not rounded as in the plain blend above.
    parameters.gradient = gradient;
    BuildLineStrip(parameters, points, 3);
    EXPECT_EQ(254, vertices[4].color.r);
    EXPECT_EQ(127, vertices[4].color.g);
    EXPECT_EQ(254, vertices[4].color.a);
}

TEST_F(LineRendering, ALineDrawsOneStripInTheCamerasViewSpace)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    Camera& camera = MakeCurrentCamera();

    LineRenderer& line = MakeLine();
    line.SetVertexCount(3);
    line.SetPosition(1, Vector3f(1, 0, 0));
    line.SetPosition(2, Vector3f(2, 0, 0));
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, 0);
    channels.Bind(kShaderChannelColor, 1);
    line.Render(0, channels);
    ASSERT_EQ(1u, device.draws.size());
    EXPECT_EQ(kPrimitiveTriangleStrip, device.draws[0].range.topology);
    // Two vertices for each of the 3 points. The stride below is 12 bytes of position, 4 of colour
    // and 8 of texture coordinates.
    EXPECT_EQ(6u, device.draws[0].range.vertexCount);
    EXPECT_EQ(24u, device.draws[0].stride);
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    // The vertices are in view space, so the world matrix left on the device is the camera's own,
    // which cancels the view matrix.
    EXPECT_EQ(cameraToWorld.GetPosition(), device.GetWorldMatrix().GetPosition());

    GetRenderManager().SetCurrentCamera(nullptr);
    line.Render(0, channels);
    // The device keeps adding to its list, so a count still at 1 means the second call drew
    // nothing.
    EXPECT_EQ(1u, device.draws.size()) << "no camera, no draw";
    // The device is a local of this test and must be taken out before it goes out of scope.
    SetGfxDevice(nullptr);
}

TEST_F(LineRendering, TheStoredLayoutEndsWithPointsParametersAndSpace)
{
    LineRenderer& line = MakeLine();
    TypeTree tree;
    BuildTypeTree(line, tree);
    std::vector<std::string> tail;
    for (TypeTreeIterator field = tree.Root().Children(); field; field = field.Next())
        tail.push_back(field.Name());
    // Stops the test here when there are fewer fields, because end() - 3 below would point before
    // the start. Only the last three are compared, so fields stored ahead of them do not matter.
    ASSERT_GE(tail.size(), 3u);
    EXPECT_EQ((std::vector<std::string>{"m_Positions", "m_Parameters", "m_UseWorldSpace"}),
              std::vector<std::string>(tail.end() - 3, tail.end()));
    TypeTreeIterator parameters = tree.Root().Children();
    while (std::string(parameters.Name()) != "m_Parameters")
        parameters = parameters.Next();
    EXPECT_STREQ("LineParameters", parameters.Type());
    std::vector<std::string> inner;
    for (TypeTreeIterator field = parameters.Children(); field; field = field.Next())
        inner.push_back(field.Name());
    // This list is complete and in stored order: the gradient, the output vertices and the output
    // bounds are also members of the parameters but are not stored.
    EXPECT_EQ((std::vector<std::string>{"startWidth", "endWidth", "m_StartColor", "m_EndColor"}), inner);
}
} // namespace
