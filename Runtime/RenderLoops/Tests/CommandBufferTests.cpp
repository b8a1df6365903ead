// Command buffers: the stream's bytes per command, replay at camera events in the order attached,
// references held by the events, temporary textures, target resolution and its warnings, the
// target restored after a replay, unknown commands and pass selection.
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/RenderLoops/CameraCommandBuffers.h"
#include "Runtime/RenderLoops/CommandBuffer.h"
#include "Runtime/RenderLoops/RenderLoop.h"
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Runtime/RenderLoops/Tests/ImageFilterTestSupport.h"
#include "Runtime/Shaders/Language/PassApplication.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using RenderingTests::TargetRenderingFixture;

// One reference to a new buffer, dropped with the holder.
class BufferHandle
{
public:
    // A new buffer is born with one reference, which this handle owns; the reference counts in the
    // tests below therefore start at 1.
    BufferHandle() : m_Buffer(new RenderingCommandBuffer) {}
    // Gives up the handle's reference instead of deleting, so a buffer that is still attached to a
    // camera event outlives the handle.
    ~BufferHandle() { m_Buffer->Release(); }
    // A copy would release the same single reference a second time.
    BufferHandle(const BufferHandle&) = delete;
    BufferHandle& operator=(const BufferHandle&) = delete;
    RenderingCommandBuffer* operator->() const { return m_Buffer; }
    RenderingCommandBuffer* get() const { return m_Buffer; }

private:
    RenderingCommandBuffer* m_Buffer;
};

// Commands store names as this integer index, not as text, so tests compare stream bytes and
// targets by it.
int NameID(const char* name) { return Tintral::FastPropertyName(name).index; }

// Sets the name alone; the instance ID and type keep their defaults, so the target is looked up
// among the temporaries a buffer has made.
CommandBufferTarget Temporary(const char* name)
{
    CommandBufferTarget target;
    target.nameID = NameID(name);
    return target;
}

CommandBufferTarget Builtin(int type)
{
    CommandBufferTarget target;
    target.type = type;
    return target;
}

// Copies the bytes out because a payload field need not be aligned for T. The offset counts from
// the start of the stream, command ids included, and is not checked: it must stay sizeof(T) below
// the buffer's size.
template<class T> T ReadAt(const RenderingCommandBuffer& buffer, size_t offset)
{
    T value;
    std::memcpy(&value, buffer.GetData() + offset, sizeof(T));
    return value;
}

class CommandBufferTest : public TargetRenderingFixture
{
protected:
    // The stencil values of the replayed stencil-only clears, in order (the marks tests clear with).
    std::vector<int> ClearMarks()
    {
        std::vector<int> marks;
        // The prefix is eight characters long and ends in a space, so the clears of a camera's own
        // render, whose bits are 6, 7 or 0, are passed over.
        for (const std::string& call : device.CallsOf({"Clear"}))
            if (call.compare(0, 8, "Clear 4 ") == 0)
                marks.push_back(std::stoi(call.substr(call.rfind(' ') + 1)));
        return marks;
    }
    static void AddMark(RenderingCommandBuffer& buffer, int mark)
    {
        // Flag 4 clears the stencil only, which leaves a numbered trace in the device log without
        // touching colour or depth.
        buffer.AddClearRenderTarget(4, ColorRGBAf(0, 0, 0, 0), 1.0f, mark);
    }
};

// Sizes count the 4-byte id and the payload. A changed size means the recorder and the replay must
// change together, since the replay steps through the stream by these sizes.
TEST_F(CommandBufferTest, EachCommandTakesItsIdAndItsFixedPayload)
{
    Matrix4x4f matrix;
    matrix.SetIdentity();
    const CommandBufferTarget colors[2] = {Temporary("_A"), Builtin(2)};
    struct Case
    {
        const char* name;
        // A plain function pointer, so the lambdas cannot capture; the matrix and the targets
        // reach them as arguments.
        void (*record)(RenderingCommandBuffer&, const Matrix4x4f&, const CommandBufferTarget*);
        size_t size;
    };
    const Case cases[] = {
        {"DrawRenderer",
         [](RenderingCommandBuffer& b, const Matrix4x4f&, const CommandBufferTarget*) {
             b.AddDrawRenderer(1, 2, 0, -1);
         },
         16},
        {"DrawMesh without properties",
         [](RenderingCommandBuffer& b, const Matrix4x4f& m, const CommandBufferTarget*) {
             // 4 for the id, 64 for the matrix, 8 for the mesh and material ids, 4 for submesh and
             // pass, and 8 for two property counts, which are present even without a block: 88.
             b.AddDrawMesh(m, 1, 2, 0, -1, nullptr);
         },
         88},
        {"SetRenderTarget",
         [](RenderingCommandBuffer& b, const Matrix4x4f&, const CommandBufferTarget* c) { b.AddSetRenderTarget(c[0]); },
         16},
        {"SetRenderTarget with depth",
         [](RenderingCommandBuffer& b, const Matrix4x4f&, const CommandBufferTarget* c) {
             // The payload has room for eight colour targets whatever the count: 4 for the id, 4
             // for the count, 8 x 12 for the colours and 12 for the depth make 116.
             b.AddSetRenderTarget(2, c, c[1]);
         },
         116},
        {"Blit",
         [](RenderingCommandBuffer& b, const Matrix4x4f&, const CommandBufferTarget* c) {
             // Two targets of 12 bytes, the material id and a 2-byte pass padded to 4: 4 + 24 + 4
             // + 4 = 36.
             b.AddBlit(c[0], c[1], 0, -1);
         },
         36},
        {"ClearRenderTarget",
         [](RenderingCommandBuffer& b, const Matrix4x4f&, const CommandBufferTarget*) {
             b.AddClearRenderTarget(7, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
         },
         32},
        {"GetTemporaryRT",
         [](RenderingCommandBuffer& b, const Matrix4x4f&, const CommandBufferTarget*) {
             // Eight arguments of 4 bytes each after the id: 4 + 32 = 36.
             b.AddGetTemporaryRT(NameID("_A"), 8, 8, 0, 2, 1, 0, 1);
         },
         36},
        {"ReleaseTemporaryRT",
         [](RenderingCommandBuffer& b, const Matrix4x4f&, const CommandBufferTarget*) {
             b.AddReleaseTemporaryRT(NameID("_A"));
         },
         8},
        {"SetGlobalFloat",
         [](RenderingCommandBuffer& b, const Matrix4x4f&, const CommandBufferTarget*) {
             b.AddSetGlobalFloat(NameID("_F"), 2.0f);
         },
         12},
        {"SetGlobalVector",
         [](RenderingCommandBuffer& b, const Matrix4x4f&, const CommandBufferTarget*) {
             b.AddSetGlobalVector(NameID("_V"), Vector4f(1, 2, 3, 4));
         },
         24},
        {"SetGlobalMatrix",
         [](RenderingCommandBuffer& b, const Matrix4x4f& m, const CommandBufferTarget*) {
             b.AddSetGlobalMatrix(NameID("_M"), m);
         },
         72},
        {"SetGlobalTexture",
         [](RenderingCommandBuffer& b, const Matrix4x4f&, const CommandBufferTarget* c) {
             b.AddSetGlobalTexture(NameID("_T"), c[0]);
         },
         20},
    };
    for (const Case& c : cases)
    {
        BufferHandle buffer;
        EXPECT_EQ(0u, buffer->GetSizeInBytes()) << c.name;
        // The stream has its 256 bytes before anything is recorded. The largest case, twice 116 =
        // 232, still fits, so no case here makes the buffer grow.
        EXPECT_EQ(256u, buffer->GetCapacity()) << c.name;
        c.record(*buffer.get(), matrix, colors);
        EXPECT_EQ(c.size, buffer->GetSizeInBytes()) << c.name;
        // The second copy must start right where the first ends, with no padding between commands.
        c.record(*buffer.get(), matrix, colors);
        EXPECT_EQ(2 * c.size, buffer->GetSizeInBytes()) << c.name << " twice";
        buffer->Clear();
        EXPECT_EQ(0u, buffer->GetSizeInBytes()) << c.name;
    }
}

TEST_F(CommandBufferTest, PayloadsLieAtTheirOffsets)
{
    BufferHandle buffer;
    // A blit: material at +24, pass at +28 of the payload (after the 4-byte id).
    buffer->AddBlit(Builtin(2), Temporary("_Out"), 77, 3);
    EXPECT_EQ(4u, ReadAt<uint32_t>(*buffer.get(), 0));
    // A target is stored as instance ID, type, name, 4 bytes each, so the source's type lies 4
    // bytes into the payload.
    EXPECT_EQ(2, ReadAt<int32_t>(*buffer.get(), 4 + 4));
    // The destination follows the 12-byte source, and its name is its third field: 12 + 8 = 20.
    EXPECT_EQ(NameID("_Out"), ReadAt<int32_t>(*buffer.get(), 4 + 20));
    EXPECT_EQ(77, ReadAt<int32_t>(*buffer.get(), 4 + 24));
    // The pass takes 2 bytes; the other 2 of its word are padding, so a 4-byte read here could
    // pick up stray bits.
    EXPECT_EQ(3, ReadAt<int16_t>(*buffer.get(), 4 + 28));

    // Several targets: the unused colour slots hold instance 0, type 0, name -1.
    buffer->Clear();
    const CommandBufferTarget colors[1] = {Temporary("_C")};
    // With several targets the fields are stored as three arrays of eight: instance IDs from +4,
    // types from +36 and names from +68, then the depth target from +100.
    buffer->AddSetRenderTarget(1, colors, Builtin(3));
    EXPECT_EQ(1, ReadAt<int32_t>(*buffer.get(), 4));
    EXPECT_EQ(NameID("_C"), ReadAt<int32_t>(*buffer.get(), 4 + 68));
    // Slot 1 is the first unused one; its fields lie 4 bytes after those of slot 0 in each array.
    EXPECT_EQ(0, ReadAt<int32_t>(*buffer.get(), 4 + 4 + 4));
    EXPECT_EQ(0, ReadAt<int32_t>(*buffer.get(), 4 + 36 + 4));
    EXPECT_EQ(-1, ReadAt<int32_t>(*buffer.get(), 4 + 68 + 4));
    // The type is the depth target's second field: 100 + 4.
    EXPECT_EQ(3, ReadAt<int32_t>(*buffer.get(), 4 + 104));

    // A mesh draw with a block: 84 bytes, then the records (16 each) and the values.
    buffer->Clear();
    MaterialPropertyBlock block;
    block.AddPropertyFloat(Tintral::FastPropertyName("_Fade"), 0.5f);
    block.AddPropertyVector(Tintral::FastPropertyName("_Tint"), Vector4f(1, 2, 3, 4));
    Matrix4x4f matrix;
    matrix.SetIdentity();
    buffer->AddDrawMesh(matrix, 1, 2, 0, -1, &block);
    // Two properties give two records, and their values take 1 + 4 = 5 floats: 88 + 32 + 20 = 140
    // bytes.
    EXPECT_EQ(88u + 2 * 16 + 5 * 4, buffer->GetSizeInBytes());
    EXPECT_EQ(2, ReadAt<int32_t>(*buffer.get(), 4 + 76));
    EXPECT_EQ(5, ReadAt<int32_t>(*buffer.get(), 4 + 80));
    // The values start at 88 + 32 = 120 with _Fade; _Tint takes the next four, so its last
    // component, 4, is the float at 136 and ends the stream.
    EXPECT_EQ(4.0f, ReadAt<float>(*buffer.get(), 88 + 32 + 16));
}

TEST_F(CommandBufferTest, CameraEventsRunTheirBuffersInTheOrderAttached)
{
    Camera& camera = MakeLoggedCamera();
    BufferHandle a, b, c;
    AddMark(*a.get(), 11);
    AddMark(*b.get(), 12);
    AddMark(*c.get(), 13);
    // Attached first but to the last event, so its mark 13 must come last: the event decides
    // before the order of attachment does.
    AddRenderEventCB(camera, kCameraEventAfterEverything, c.get());
    AddRenderEventCB(camera, kCameraEventBeforeForwardOpaque, a.get());
    AddRenderEventCB(camera, kCameraEventBeforeForwardOpaque, b.get());
    AddRenderEventCB(camera, kCameraEventAfterForwardAlpha, a.get());
    // Counts attachments, not distinct buffers: a is attached twice.
    EXPECT_EQ(4, GetRenderEventCBCount(camera));
    device.TakeCalls();
    RenderEmpty(camera);
    EXPECT_EQ((std::vector<int>{11, 12, 11, 13}), ClearMarks());
}

TEST_F(CommandBufferTest, EventsHoldOneReferencePerAttachment)
{
    Camera& camera = MakeLoggedCamera();
    BufferHandle a, b;
    AddRenderEventCB(camera, kCameraEventBeforeSkybox, a.get());
    AddRenderEventCB(camera, kCameraEventBeforeSkybox, b.get());
    AddRenderEventCB(camera, kCameraEventBeforeSkybox, a.get());
    AddRenderEventCB(camera, kCameraEventAfterSkybox, a.get());
    // The handle's own reference plus three attachments, two of them to the same event.
    EXPECT_EQ(4, a->GetRefCount());
    EXPECT_EQ(2, b->GetRefCount());

    RemoveRenderEventCB(camera, kCameraEventBeforeSkybox, a.get()); // both occurrences
    // The handle and the attachment after the skybox remain; removal is limited to the event it
    // names.
    EXPECT_EQ(2, a->GetRefCount());
    ASSERT_EQ(1u, GetRenderEventCBs(camera, kCameraEventBeforeSkybox).size());
    EXPECT_EQ(b.get(), GetRenderEventCBs(camera, kCameraEventBeforeSkybox)[0]);

    RemoveRenderEventCBs(camera, kCameraEventBeforeSkybox);
    EXPECT_EQ(1, b->GetRefCount());
    EXPECT_EQ(1, GetRenderEventCBCount(camera));

    // Puts buffers at two different events, so that the next call has to empty more than one list.
    AddRenderEventCB(camera, kCameraEventAfterEverything, b.get());
    RemoveAllRenderEventCBs(camera);
    EXPECT_EQ(0, GetRenderEventCBCount(camera));
    EXPECT_EQ(1, a->GetRefCount());
    EXPECT_EQ(1, b->GetRefCount());

    // A camera that goes away lets go of its buffers.
    AddRenderEventCB(camera, kCameraEventAfterEverything, b.get());
    camera.MainThreadCleanup();
    // Only the handle's reference is left; an event that kept its own would leak the buffer with
    // the camera gone.
    EXPECT_EQ(1, b->GetRefCount());
}

TEST_F(CommandBufferTest, TemporaryTexturesLiveUntilReleasedOrUntilTheCameraHasRendered)
{
    TempRenderTexturePool& pool = *GetTempRenderTexturePool();
    BufferHandle buffer;
    // The same name twice: the release gives back the first, the second stays.
    buffer->AddGetTemporaryRT(NameID("_Blur"), 16, 16, 0, 0, 1, 0, 1);
    buffer->AddGetTemporaryRT(NameID("_Blur"), 32, 32, 0, 0, 1, 0, 1);
    // While two textures share the name, it resolves to the first one made, the 16 x 16.
    buffer->AddSetRenderTarget(Temporary("_Blur"));
    buffer->AddReleaseTemporaryRT(NameID("_Blur"));
    // No camera is rendering here, so nothing gives back the leftover texture until the explicit
    // release below.
    buffer->Execute(GetDefaultPassContext());
    ASSERT_EQ(1u, buffer->GetTempTextureCount());
    EXPECT_EQ(1u, pool.GetInUseCount());
    const std::vector<std::string> targets = device.CallsOf({"CreateRenderColorSurface"});
    // Surfaces are made when a texture is first drawn into, not when the pool hands it out, so the
    // 32 x 32 texture creates none.
    ASSERT_EQ(1u, targets.size()) << "only the first texture was drawn into";
    EXPECT_NE(std::string::npos, targets[0].find(" 16 16 ")) << targets[0];
    buffer->ReleaseTempTextures();
    EXPECT_EQ(0u, buffer->GetTempTextureCount());
    EXPECT_EQ(0u, pool.GetInUseCount());

    // At a camera event: given back after the camera's render.
    Camera& camera = MakeLoggedCamera();
    BufferHandle atEvent;
    // Recorded without a matching release, so the camera's render has to return the texture to the
    // pool.
    atEvent->AddGetTemporaryRT(NameID("_Kept"), 8, 8, 0, 0, 1, 0, 1);
    AddRenderEventCB(camera, kCameraEventBeforeForwardOpaque, atEvent.get());
    RenderEmpty(camera);
    EXPECT_EQ(0u, atEvent->GetTempTextureCount());
    EXPECT_EQ(0u, pool.GetInUseCount());
}

TEST_F(CommandBufferTest, TheTargetActiveBeforeAReplayIsActiveAfterItWithItsCubeFace)
{
    RenderTexture* cube = MakeRenderTexture(16, 16, kTexDimCube);
    RenderTexture* other = MakeRenderTexture(8, 8);
    CommandBufferTarget otherTarget;
    // The type must say that the target is a texture for the instance ID to be used.
    otherTarget.type = kTargetTypeTexture;
    otherTarget.instanceID = other->GetInstanceID();
    struct Case
    {
        const char* name;
        bool changesTarget;
    };
    for (const Case& c : {Case{"a replay that sets a target", true}, Case{"one that does not", false}})
    {
        // Face 3 rather than the default 0, so a restore that remembers the texture but forgets
        // the face is caught.
        RenderTexture::SetActive(cube, 0, 3);
        BufferHandle buffer;
        if (c.changesTarget)
            buffer->AddSetRenderTarget(otherTarget);
        AddMark(*buffer.get(), 1);
        device.TakeCalls();
        buffer->Execute(GetDefaultPassContext());
        EXPECT_EQ(cube, RenderTexture::GetActive()) << c.name;
        EXPECT_EQ(3, device.GetActiveCubeFace()) << c.name;
        // One call for the command and one for the restore; a replay that leaves the target alone
        // must not pay for setting it again.
        EXPECT_EQ(c.changesTarget ? 2u : 0u, device.CallsOf({"SetRenderTargets"}).size()) << c.name;
    }
}

TEST_F(CommandBufferTest, UnresolvableTargetsWarnOnceAndTheReplayGoesOn)
{
    struct Case
    {
        const char* name;
        CommandBufferTarget target;
        const char* warning; // null: none
    };
    const Case cases[] = {
        {"a temporary never made", Temporary("_Missing"),
         "CommandBuffer: temporary render texture _Missing not found while executing tinting (SetRenderTarget)"},
        {"the camera target without a camera", Builtin(kTargetTypeCameraTarget), nullptr},
        {"the depth texture without a camera", Builtin(kTargetTypeDepth),
         "CommandBuffer: built-in render texture type 3 not found while executing tinting (SetRenderTarget)"},
    };
    for (const Case& c : cases)
    {
        KavriTestSupport::LogCapture messages;
        // These warnings are printed once per message, so without this a text already logged would
        // be swallowed and the count would be 0.
        ClearPrintedOnceMessages();
        BufferHandle buffer;
        buffer->SetName("tinting");
        buffer->AddSetRenderTarget(c.target);
        // Recorded after the bad target: its mark shows that the replay skips that command and
        // carries on.
        AddMark(*buffer.get(), 5);
        device.TakeCalls();
        buffer->Execute(GetDefaultPassContext());
        // The second run must leave its mark again but add no second warning, hence {5, 5} with a
        // count of 1.
        buffer->Execute(GetDefaultPassContext());
        EXPECT_EQ((std::vector<int>{5, 5}), ClearMarks()) << c.name;
        // The camera target without a camera is no error, so that case checks that no command
        // buffer message appears at all.
        if (c.warning != nullptr)
            EXPECT_EQ(1, messages.Count(c.warning)) << c.name << "\n" << messages.Text();
        else
            EXPECT_EQ(0, messages.Count("CommandBuffer:")) << c.name << "\n" << messages.Text();
    }
}

TEST_F(CommandBufferTest, BuiltinTargetsThreeToThirteenAreTheCurrentCamerasLoopSlots)
{
    Camera& camera = MakeLoggedCamera();
    RenderTexture* gbuffer = MakeRenderTexture(16, 16);
    // The slots belong to the render loop of one camera, and only this one is filled; the light
    // buffer's stays empty.
    GetCameraRenderLoop(camera).SetTempTexture(kBuiltinRTGBuffer0 + 3, gbuffer);
    // The replay takes built-in textures from the current camera's loop, so without this both
    // cases would fail to resolve.
    GetRenderManager().SetCurrentCamera(&camera);
    struct Case
    {
        const char* name;
        int type;
        bool resolves;       // the replay sets the slot's texture as its target, then restores
        const char* warning; // null: none
    };
    const Case cases[] = {
        {"the fourth G-buffer target (13)", kBuiltinRTGBuffer0 + 3, true, nullptr},
        {"an empty slot: the light buffer (8)", kBuiltinRTLightBuffer, false,
         "CommandBuffer: built-in render texture type 8 not found while executing slots (SetRenderTarget)"},
    };
    for (const Case& c : cases)
    {
        KavriTestSupport::LogCapture messages;
        ClearPrintedOnceMessages();
        // Starts each case from the screen, so that the slot's texture is a real change of target
        // and is followed by a restore.
        RenderTexture::SetActive(nullptr);
        BufferHandle buffer;
        buffer->SetName("slots");
        buffer->AddSetRenderTarget(Builtin(c.type));
        AddMark(*buffer.get(), 7);
        device.TakeCalls();
        buffer->Execute(GetDefaultPassContext());
        const std::vector<std::string> targets = device.CallsOf({"SetRenderTargets"});
        // Setting the texture and going back make 2; an empty slot sets nothing and so needs no
        // restore.
        EXPECT_EQ(c.resolves ? 2u : 0u, targets.size()) << c.name;
        if (c.warning != nullptr)
            EXPECT_EQ(1, messages.Count(c.warning)) << c.name << "\n" << messages.Text();
        else
            EXPECT_EQ(0, messages.Count("CommandBuffer:")) << c.name << "\n" << messages.Text();
    }
    // Empties the slot again so that the loop does not keep pointing at the test's texture.
    GetCameraRenderLoop(camera).SetTempTexture(kBuiltinRTGBuffer0 + 3, nullptr);
}

TEST_F(CommandBufferTest, AnUnknownCommandEndsTheReplayNamingThePreviousOne)
{
    struct Case
    {
        bool first;
        const char* message;
    };
    // 5 is the id of the clear that ran before. With no command before it, the message gives 12,
    // the value the replay starts with.
    const Case cases[] = {
        {true, "Unknown RenderingCommandBuffer command: 42 (previous command: 12) in Unnamed command buffer"},
        {false, "Unknown RenderingCommandBuffer command: 42 (previous command: 5) in Unnamed command buffer"},
    };
    for (const Case& c : cases)
    {
        KavriTestSupport::LogCapture messages;
        ClearPrintedOnceMessages();
        BufferHandle buffer;
        if (!c.first)
            AddMark(*buffer.get(), 1);
        // The offset at which the next command's id will lie: 0 in the first case, 32 after one
        // clear in the second.
        const size_t patched = buffer->GetSizeInBytes();
        buffer->AddReleaseTemporaryRT(NameID("_X"));
        AddMark(*buffer.get(), 2);
        const uint32_t unknown = 42;
        // Overwrites only the 4-byte id of the release command and leaves its payload; the cast is
        // needed because the buffer gives out its bytes as read-only.
        std::memcpy(const_cast<uint8_t*>(buffer->GetData()) + patched, &unknown, sizeof(unknown));
        device.TakeCalls();
        buffer->Execute(GetDefaultPassContext());
        EXPECT_TRUE(messages.Contains(c.message)) << messages.Text();
        // Mark 2 must be missing: the stream stores no command lengths, so the replay cannot step
        // over a payload it does not know.
        EXPECT_EQ(c.first ? std::vector<int>{} : std::vector<int>{1}, ClearMarks()) << "nothing after it runs";
    }
}

TEST_F(CommandBufferTest, AMeshDrawSetsUpThePassesItSelects)
{
    RenderingTests::TestMaterials materials;
    // Each pass sets a fixed colour, so the SetColor calls in the log count the passes that were
    // set up.
    Kavri::Material* material =
        materials.Make("two", "Shader \"Test/TwoColours\" { SubShader { Pass { Color (1, 0, 0, 1) } "
                              "Pass { Color (0, 0, 1, 1) } } }");
    Mesh* mesh = Produce<Mesh>();
    Matrix4x4f matrix;
    matrix.SetIdentity();
    struct Case
    {
        int pass;
        size_t passesSetUp;
        bool error;
    };
    // Pass -1 selects both passes, 0 and 1 a single one; 2 equals the number of passes, so it is
    // out of range and sets up nothing.
    const Case cases[] = {{-1, 2, false}, {0, 1, false}, {1, 1, false}, {2, 0, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pass);
        KavriTestSupport::LogCapture messages;
        ClearPrintedOnceMessages();
        BufferHandle buffer;
        buffer->AddDrawMesh(matrix, mesh->GetInstanceID(), material->GetInstanceID(), 0, c.pass, nullptr);
        // Drops the state left by the case before, so that the count of colour calls does not
        // depend on it.
        device.InvalidateState();
        device.TakeCalls();
        buffer->Execute(GetDefaultPassContext());
        EXPECT_EQ(c.passesSetUp, device.CallsOf({"SetColor"}).size());
        // The text names index 2, so it can match in the last case only, and the valid indices
        // must not log it.
        EXPECT_EQ(c.error, messages.Contains("RenderingCommandBuffer: invalid pass index 2 in DrawMesh"));
    }
}

TEST_F(CommandBufferTest, PassesDrawnByABufferSetTheirOwnStencilAndTheLoopsSettingComesBack)
{
    RenderingTests::TestMaterials materials;
    Kavri::Material* material = materials.Make(
        "stencil", "Shader \"Test/Stencil\" { SubShader { Pass { Stencil { Ref 3 Comp Always Pass Replace } } } }");
    Mesh* mesh = Produce<Mesh>();
    Matrix4x4f matrix;
    matrix.SetIdentity();
    // The false case is the telling one: the replay has to turn the switch on for its own passes
    // and then put false back.
    for (bool loopAllows : {false, true})
    {
        SetShaderStencilSwitch(loopAllows); // a deferred loop turns it off around its base pass
        BufferHandle buffer;
        buffer->AddDrawMesh(matrix, mesh->GetInstanceID(), material->GetInstanceID(), 0, 0, nullptr);
        device.InvalidateState();
        device.TakeCalls();
        buffer->Execute(GetDefaultPassContext());
        // The pass's stencil block must reach the device whatever the loop has chosen.
        EXPECT_EQ(1u, device.CallsOf({"SetStencilState"}).size()) << "loop allows " << loopAllows;
        EXPECT_EQ(0u, device.CallsOf({"SetInactiveStencilRef"}).size()) << "loop allows " << loopAllows;
        // A switch left on would let the loop's later passes set their own stencil while it relies
        // on them not doing so.
        EXPECT_EQ(loopAllows, GetShaderStencilSwitch()) << "the loop's setting after the replay";
    }
}
} // namespace
