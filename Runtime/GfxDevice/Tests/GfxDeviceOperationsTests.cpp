// The device operations whose base behaviour matters to callers: batching meshes and geometry
// jobs, releasing shared data from several threads, plug-in render events around state
// invalidation, the refusal of main-thread shader binding, immediate shapes, and the answers
// that tell callers a feature is missing.
#include <gtest/gtest.h>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>
#include "Runtime/Foundation/Jobs/JobScheduling.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/GfxDevice/DynamicBatchSources.h"
#include "Runtime/GfxDevice/GfxDeviceHooks.h"
#include "Runtime/GfxDevice/GfxSharedData.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VertexChannelLayout.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Tests/Support/ConsoleCapture.h"

namespace
{
// One bit per shader channel, so a vertex format is written as an OR of these masks. The strides
// in the tests follow from them: a position takes 12 bytes and a texture coordinate 8, so position
// and uv together give 20.
const uint32_t kPosition = 1u << kShaderChannelVertex;
const uint32_t kNormal = 1u << kShaderChannelNormal;
const uint32_t kColor = 1u << kShaderChannelColor;
const uint32_t kUV = 1u << kShaderChannelTexCoord0;

// Copies the four bytes out because a byte offset into the vector need not be aligned for a float.
// There is no bounds check: offset + 4 must not exceed the size of the vector.
float FloatAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    float value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// A mesh vertex with more channels than the batch asks for.
struct MeshVertex
{
    float position[3];
    float normal[3];
    uint8_t color[4];
    float uv[2];
};
// 12 + 12 + 4 + 8 = 36. Source() passes this size as the stride, and the bad-source cases spell it
// as the number 36, so padding or a new field would make them disagree with the channel mask.
static_assert(sizeof(MeshVertex) == 36, "packed position, normal, colour, uv");

class MeshBatching : public testing::Test
{
protected:
    // Capabilities are global to the process, so they go back to defaults before each test and a
    // change left by another test can't alter the results.
    void SetUp() override { GetGraphicsCaps().ResetToDefaults(); }

    // Four vertices at x = 0..3 with uv (x, 10 + x), preceded by two vertices not drawn.
    std::vector<MeshVertex> MakeMesh()
    {
        std::vector<MeshVertex> mesh(6);
        for (size_t i = 0; i < mesh.size(); ++i)
        {
            // Vertices 0 and 1 get x = -2 and -1, values that no check expects. Copying from the
            // start of the mesh instead of from vertex 2 would therefore show up as wrong
            // positions and uvs.
            const float x = float(int(i) - 2);
            mesh[i] = MeshVertex{{x, 0, 0}, {0, 1, 0}, {1, 2, 3, 4}, {x, 10 + x}};
        }
        return mesh;
    }
    // Passes the address of the vector's storage, so the mesh must stay alive and must not be
    // resized until the batch call that uses the result has returned. The mask has to name the
    // channels in the struct, whose size is the stride.
    VertexBufferData Source(const std::vector<MeshVertex>& mesh)
    {
        return VertexBufferData{reinterpret_cast<const uint8_t*>(mesh.data()), kPosition | kNormal | kColor | kUV,
                                uint32_t(sizeof(MeshVertex)), uint32_t(mesh.size())};
    }
};

TEST_F(MeshBatching, CopiesOnlyTheBatchChannelsAndMovesPositions)
{
    RecordingGfxDevice device;
    const std::vector<MeshVertex> mesh = MakeMesh();
    const uint32_t mask = kPosition | kUV; // 20-byte batch vertices
    // Both limits of 16 leave room for the two quads, which need 8 vertices and, once split into
    // triangles, 12 indices.
    device.BeginDynamicBatching(ChannelAssigns(), mask, GetVertexStride(mask), nullptr, 16, 16, kPrimitiveQuads);
    // The mesh's quad uses its vertices 2..5, numbered as the mesh numbers them.
    const uint16_t quad[4] = {2, 3, 4, 5};
    device.DynamicBatchMesh(Matrix4x4f().SetTranslate(Vector3f(100, 0, 0)), Source(mesh), 2, 4, quad, 4, 0);
    device.DynamicBatchMesh(Matrix4x4f(), Source(mesh), 2, 4, quad, 4, 0);
    device.EndDynamicBatching(0);

    ASSERT_EQ(device.draws.size(), 1u);
    const RecordingGfxDevice::Draw& draw = device.draws[0];
    EXPECT_EQ(draw.stride, 20u);
    // The indices are rebased twice. Subtracting the first vertex turns 2, 3, 4, 5 into 0, 1, 2,
    // 3, and the second mesh then adds the 4 vertices already in the batch. Each quad a, b, c, d
    // becomes triangles a, b, c and a, c, d, so the second one gives 4, 5, 6 and 4, 6, 7.
    EXPECT_EQ(draw.indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    ASSERT_EQ(draw.vertices.size(), 8u * 20u);
    // With 20-byte vertices the second mesh starts at vertex 4, byte 80. Byte 16 of a vertex is
    // the second uv component, after 12 bytes of position and 4 of the first component. In the
    // mesh the uv starts at byte 28, so copying the leading 20 bytes unchanged would fail here.
    for (size_t v = 0; v < 4; ++v)
    {
        EXPECT_EQ(FloatAt(draw.vertices, v * 20), 100.0f + float(v)) << "moved by the first matrix";
        EXPECT_EQ(FloatAt(draw.vertices, (v + 4) * 20), float(v)) << "the second mesh stays put";
        EXPECT_EQ(FloatAt(draw.vertices, v * 20 + 16), 10.0f + float(v)) << "uv taken from its own offset";
    }
}

TEST_F(MeshBatching, ChannelsTheMeshLacksAreZero)
{
    RecordingGfxDevice device;
    const float positions[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    // A tightly packed source holding positions alone: 12 bytes per vertex, 3 vertices. The batch
    // also asks for normals, which this mask does not offer.
    const VertexBufferData source{reinterpret_cast<const uint8_t*>(positions), kPosition, 12, 3};
    const uint32_t mask = kPosition | kNormal;
    device.BeginDynamicBatching(ChannelAssigns(), mask, GetVertexStride(mask), nullptr, 8, 8, kPrimitiveTriangles);
    const uint16_t triangle[3] = {0, 1, 2};
    device.DynamicBatchMesh(Matrix4x4f(), source, 0, 3, triangle, 3, 0);
    device.EndDynamicBatching(0);
    ASSERT_EQ(device.draws.size(), 1u);
    const std::vector<uint8_t>& bytes = device.draws[0].vertices;
    // Batch vertices are 24 bytes here, so 24 + 8 is the z of vertex 1, which is 6. This shows
    // that positions are still spread to the wider stride; the loop below then checks bytes 12 to
    // 23 of each vertex, where the normal lies.
    EXPECT_EQ(FloatAt(bytes, 24 + 8), 6.0f);
    for (size_t v = 0; v < 3; ++v)
        for (size_t c = 0; c < 3; ++c)
            EXPECT_EQ(FloatAt(bytes, v * 24 + 12 + c * 4), 0.0f);
}

// Meshes that would make the batcher read outside their data are left out.
struct BadMeshCase
{
    const char* what;
    int firstVertex;
    int vertexCount;
    uint32_t stride;
};

class MeshBatchingBadSources : public MeshBatching, public testing::WithParamInterface<BadMeshCase>
{
};

TEST_P(MeshBatchingBadSources, AreLeftOut)
{
    RecordingGfxDevice device;
    const std::vector<MeshVertex> mesh = MakeMesh();
    VertexBufferData source = Source(mesh);
    // Only the stride is replaced. The mask still names all four channels and the vertex count
    // stays 6, so a stride of 20 contradicts the 36 bytes that the channels need.
    source.stride = GetParam().stride;
    // The test reads its result from the frame statistics, so they are started before the batch
    // begins.
    device.BeginFrameStats();
    device.BeginDynamicBatching(ChannelAssigns(), kPosition, 12, nullptr, 16, 16, kPrimitiveTriangles);
    const uint16_t triangle[3] = {0, 1, 2};
    device.DynamicBatchMesh(Matrix4x4f(), source, GetParam().firstVertex, GetParam().vertexCount, triangle, 3, 0);
    device.EndDynamicBatching(0);
    EXPECT_EQ(device.GetFrameStats().dynamicBatching.batchedObjects, 0) << GetParam().what;
}

// The mesh has 6 vertices of 36 bytes. In the first case, vertices 4 to 6 are asked for, and 4 + 3
// = 7 goes one past the end.
INSTANTIATE_TEST_SUITE_P(Cases, MeshBatchingBadSources,
                         testing::Values(BadMeshCase{"range past the end", 4, 3, 36},
                                         BadMeshCase{"negative first", -1, 3, 36},
                                         BadMeshCase{"stride below the channels", 0, 3, 20},
                                         BadMeshCase{"more vertices than the batch", 0, 17, 36}));

// Filled by a job and read by the batcher through a pointer to its positions, so it must outlive
// both. The flag starts false to tell a job that ran from one that did not.
struct JobOutput
{
    float positions[3][3];
    bool written = false;
};

// Vertex v gets (3v, 3v + 1, 3v + 2), so the first is (0, 1, 2) and the last (6, 7, 8). Distinct
// values let a check tell which component it has read.
void WriteJobOutput(void* data)
{
    JobOutput& output = *static_cast<JobOutput*>(data);
    for (int v = 0; v < 3; ++v)
        for (int c = 0; c < 3; ++c)
            output.positions[v][c] = float(v * 3 + c);
    output.written = true;
}

TEST(GeometryJobBatching, WaitsForEachJobAndAppendsItsOutputMoved)
{
    GetGraphicsCaps().ResetToDefaults();
    RecordingGfxDevice device;
    JobOutput first, second;
    GeometryJobInstruction jobs[2];
    const uint16_t triangle[3] = {0, 1, 2};
    for (int i = 0; i < 2; ++i)
    {
        JobOutput& output = i == 0 ? first : second;
        // The job may still be running, or not yet have started, when the batch call is made. Its
        // handle is stored in the instruction so that the batcher can wait before it reads the
        // positions.
        ScheduleJob(jobs[i].job, &WriteJobOutput, &output);
        jobs[i].vertices = output.positions;
        jobs[i].vertexCount = 3;
        jobs[i].indices = triangle;
        jobs[i].indexCount = 3;
    }
    Matrix4x4f move;
    move.SetTranslate(Vector3f(0, 0, 50));
    // The limits of 6 and 6 are exactly what two triangles need, so both jobs must fit into a full
    // batch.
    device.BeginDynamicBatching(ChannelAssigns(), kPosition, 12, nullptr, 6, 6, kPrimitiveTriangles);
    device.DynamicBatchGeometryJobs(jobs, 2, move.GetPtr(), 16);
    device.EndDynamicBatching(0);
    // The flags are plain bools written by jobs. Reading them here relies on the batch call having
    // waited for both jobs.
    EXPECT_TRUE(first.written && second.written);
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].indices, (std::vector<uint16_t>{0, 1, 2, 3, 4, 5}));
    // The second job's data follows three 12-byte vertices, and z is 8 bytes further on. The job
    // wrote 2 there and the matrix adds 50, which gives 52.
    EXPECT_EQ(FloatAt(device.draws[0].vertices, 3 * 12 + 8), 52.0f) << "z of the second job's first vertex, moved";
}

// Counts in its destructor, so the counter shows real deletions and not releases. It keeps a
// reference to the counter, which must outlive the object.
class CountedMeshData : public SharedMeshData
{
public:
    explicit CountedMeshData(std::atomic<int>& deletions) : m_Deletions(deletions) {}
    ~CountedMeshData() override { m_Deletions++; }

private:
    std::atomic<int>& m_Deletions;
};

TEST(SharedDataRelease, TheLastOfManyThreadsDeletesOnce)
{
    NullGfxDevice device;
    std::atomic<int> deletions{0};
    // One initial reference plus 63 added makes 64. The first release leaves 63, which the three
    // threads share as 21 each. Keep this number one more than a multiple of 3, or the division
    // leaves references over and the data is not deleted.
    const int kHolders = 64;
    SharedMeshData* data = KAVRI_NEW(CountedMeshData, kMemVertexData)(deletions);
    for (int i = 1; i < kHolders; ++i)
        data->AddReference();
    device.ReleaseSharedMeshData(data);
    EXPECT_EQ(deletions.load(), 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < (kHolders - 1) / 3; ++i)
                device.ReleaseSharedMeshData(data);
        });
    // The threads use the device, the pointer and the holder count of this scope by reference, so
    // they are joined before the result is read and before those locals go away.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(deletions.load(), 1);
    device.ReleaseSharedMeshData(nullptr); // no data, nothing to do
}

// Counts state invalidations and records the order of plug-in events around them.
class MarkerDevice : public NullGfxDevice
{
public:
    void InvalidateState() override
    {
        NullGfxDevice::InvalidateState();
        s_Trace.push_back(-1);
    }
    // Static because the plug-in events are plain functions that receive an id and no device. It
    // outlives each device, so a test must clear it first.
    static std::vector<int> s_Trace;
};
std::vector<int> MarkerDevice::s_Trace;

// The offsets 100 and 200 tell the two plug-ins apart in the trace: marker 7 is recorded as 107 by
// the first and 207 by the second.
void FirstPluginEvent(int id) { MarkerDevice::s_Trace.push_back(100 + id); }
void SecondPluginEvent(int id) { MarkerDevice::s_Trace.push_back(200 + id); }
const PluginRenderEventFunc* TwoPlugins(int& outCount)
{
    // The array is static because the caller reads it through the returned pointer after this
    // function has ended.
    static const PluginRenderEventFunc s_Events[2] = {&FirstPluginEvent, &SecondPluginEvent};
    outCount = 2;
    return s_Events;
}

TEST(CustomMarker, EachPluginEventRunsBetweenStateInvalidations)
{
    MarkerDevice device;
    MarkerDevice::s_Trace.clear();
    device.InsertCustomMarker(7);
    EXPECT_TRUE(MarkerDevice::s_Trace.empty()) << "no plug-ins without the hook";
    GetGfxDeviceHooks().getPluginRenderEvents = &TwoPlugins;
    device.InsertCustomMarker(7);
    // The hook is global, so it is taken out again before the result is checked.
    GetGfxDeviceHooks().getPluginRenderEvents = nullptr;
    // Each event has its own pair of invalidations. The two -1 entries in the middle are the one
    // after the first plug-in and the one before the second; they are not merged into one.
    EXPECT_EQ(MarkerDevice::s_Trace, (std::vector<int>{-1, 107, -1, -1, 207, -1}));
}

// Stands for a back-end that asks the base class for permission before it binds. The count goes up
// only if the base does not refuse, so 0 after a call means that nothing was bound.
class ThreadableDevice : public NullGfxDevice
{
public:
    ThreadableDevice() { m_IsThreadable = true; }
    void SetShadersMainThread(GpuProgram* const*, const Tintral::PropertySheet*) override
    {
        if (!RefuseMainThreadShaders())
            bound++;
    }
    int bound = 0;
};

TEST(MainThreadShaders, ThreadableDevicesRefuseThem)
{
    ConsoleCapture console;
    NullGfxDevice direct;
    EXPECT_FALSE(direct.IsThreadable());
    ThreadableDevice threadable;
    GpuProgram* programs[kShaderStageCount] = {};
    threadable.SetShadersMainThread(programs, nullptr);
    EXPECT_EQ(threadable.bound, 0);
    EXPECT_TRUE(console.Contains("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead"));
}

// Collects the immediate-mode calls of a shape.
class ShapeDevice : public NullGfxDevice
{
public:
    void ImmediateBegin(GfxPrimitiveType type, const ChannelAssigns*) override { types.push_back(type); }
    void ImmediateNormal(float x, float y, float z) override { normal = Vector3f(x, y, z); }
    void ImmediateVertex(float x, float y, float z) override { vertices.emplace_back(x, y, z); }
    std::vector<GfxPrimitiveType> types;
    std::vector<Vector3f> vertices;
    // Starts at a value that no test expects, so a zero normal can only come from a call to
    // ImmediateNormal.
    Vector3f normal{9, 9, 9};
};

// Every polygon of `corners` vertices faces away from the centre (counter-clockwise seen
// from outside).
void ExpectOutwardWinding(const std::vector<Vector3f>& vertices, size_t corners, const Vector3f& center)
{
    for (size_t i = 0; i + corners <= vertices.size(); i += corners)
    {
        // The cross product of the edges leaving the first corner points to the side from which
        // the corners run counter-clockwise. On a cube's +x face the centroid lies at (0.5, 0, 0)
        // from the centre, so the product needs a positive x; reversed corners would make the dot
        // product negative.
        const Vector3f normal = Cross(vertices[i + 1] - vertices[i], vertices[i + 2] - vertices[i]);
        Vector3f centroid = Vector3f::zero;
        for (size_t k = 0; k < corners; ++k)
            centroid = centroid + vertices[i + k];
        centroid = centroid / float(corners);
        EXPECT_GT(Dot(normal, centroid - center), 0.0f) << "polygon " << i / corners;
    }
}

TEST(ImmediateShape, CubeIsSixOutwardQuadsAtTheScale)
{
    ShapeDevice device;
    const Vector3f center(1, 2, 3);
    device.ImmediateShape(center.x, center.y, center.z, 0.5f, 0);
    ASSERT_EQ(device.types, (std::vector<GfxPrimitiveType>{kPrimitiveQuads}));
    EXPECT_EQ(device.normal, Vector3f::zero);
    ASSERT_EQ(device.vertices.size(), 24u);
    // Every coordinate lies exactly 0.5 from the centre, so the scale is half the edge length and
    // this cube is 1 wide. The uneven centre (1, 2, 3) would expose swapped axes.
    for (const Vector3f& v : device.vertices)
        for (float d : {v.x - center.x, v.y - center.y, v.z - center.z})
            EXPECT_FLOAT_EQ(std::fabs(d), 0.5f);
    ExpectOutwardWinding(device.vertices, 4, center);
}

TEST(ImmediateShape, SphereIsAnOutwardDodecahedronOfTheGivenRadius)
{
    ShapeDevice device;
    const Vector3f center(-1, 0, 4);
    device.ImmediateShape(center.x, center.y, center.z, 2.0f, 1);
    ASSERT_EQ(device.types, (std::vector<GfxPrimitiveType>{kPrimitiveTriangles}));
    // 12 pentagons, each cut into 3 triangles of 3 vertices, make 108 vertices.
    ASSERT_EQ(device.vertices.size(), 12u * 3u * 3u);
    std::vector<Vector3f> distinct;
    for (const Vector3f& v : device.vertices)
    {
        // The corners lie further out than the size passed in: 1.2584 times 2.0 is about 2.517.
        EXPECT_NEAR(Magnitude(v - center), 1.2584079504013062 * 2.0, 1e-4);
        bool seen = false;
        // Faces that meet at a corner each send their own copy of it, so positions are compared
        // with a tolerance. The 108 vertices must reduce to the 20 corners of a dodecahedron.
        for (const Vector3f& d : distinct)
            seen = seen || Magnitude(d - v) < 1e-4f;
        if (!seen)
            distinct.push_back(v);
    }
    EXPECT_EQ(distinct.size(), 20u);
    ExpectOutwardWinding(device.vertices, 3, center);
}

TEST(ImmediateShape, AnUnknownShapeIsLoggedAndNotDrawn)
{
    ConsoleCapture console;
    ShapeDevice device;
    // Shapes 0 and 1 are the cube and the sphere tested above; 2 is the first number after them.
    // The empty type list shows that not even ImmediateBegin was called.
    device.ImmediateShape(0, 0, 0, 1, 2);
    EXPECT_TRUE(device.types.empty());
    EXPECT_TRUE(console.Contains("Unknown ImmediateShape"));
}

TEST(MissingFeatures, AreReportedInTheWayCallersTest)
{
    NullGfxDevice device;
    const SparseTextureTileSize tile = device.CreateSparseTexture(device.CreateTextureID(), 256, 256, 4, 1, 0);
    EXPECT_EQ(tile.width, 1);
    EXPECT_EQ(tile.height, 1);
    EXPECT_FALSE(device.BeginRecording());
    EXPECT_EQ(device.CreateGpuSkinningBuffer(), nullptr);
    EXPECT_EQ(device.CreateComputeProgram(nullptr, 0), nullptr);
    EXPECT_FALSE(device.ActivateDisplay(1));
    uint8_t untouched = 0x5A;
    EXPECT_FALSE(device.ReadbackImage(*reinterpret_cast<ImageReference*>(&untouched), 0, 0, 1, 1, 0, 0))
        << "nothing was read back";
    EXPECT_EQ(untouched, 0x5A) << "the destination is not touched";
}
}
