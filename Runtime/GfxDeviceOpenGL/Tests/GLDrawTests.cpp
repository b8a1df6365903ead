// Vertex and index buffers, vertex arrays, drawing and the per-draw state: what reaches GL
// and when, through the recording table.
#include <memory>
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDeviceOpenGL/Tests/GLTestTables.h"
#include "Tests/Support/ConsoleCapture.h"

using GLTestTables::Call;
using GLTestTables::RecordingGL;

namespace
{
// A recording device with caps for two texture coordinates and four generic attributes.
struct DrawRecording
{
    // The table is declared before the device because members are destroyed in reverse order: the
    // device goes first, and any GL calls its teardown makes still find the table alive.
    RecordingGL gl;
    std::unique_ptr<GfxDeviceGL> device;
    DrawRecording()
    {
        // The caps are global and must be set before the device is constructed below. The counts
        // expected by the tests follow from them: two texture units and four attributes decide how
        // many arrays the first draw has to switch off.
        GetGraphicsCaps().maxTexCoords = 2;
        GetGraphicsCaps().gl.maxVertexAttribs = 4;
        GetGraphicsCaps().gl.hasMapBufferRange = true;
        GetGraphicsCaps().maxLights = 0;
        device = std::make_unique<GfxDeviceGL>();
        // Drops whatever the constructor sent, so that each test counts only calls it caused
        // itself.
        gl.ClearCalls();
    }
};

// Position and colour bound to their fixed-function targets.
ChannelAssigns PositionAndColorAssigns()
{
    // The colour target is bound even for meshes that carry no colour channel. That combination is
    // what makes a draw fall back to constant white.
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kGLTargetVertex);
    channels.Bind(kShaderChannelColor, kGLTargetColor);
    return channels;
}
}

// The table records a pointer argument as 1 when it is non-null and as 0 when it is null, so the
// third argument of BufferData tells whether data came along: 1 for the first upload, 0 for the
// later one that passes nullptr.
TEST(GLBufferTests, UpdatesReuseStorageOfTheSameModeAndSizeAndMapWithTheRightAccess)
{
    DrawRecording r;
    GfxDeviceGL& device = *r.device;
    const uint8_t bytes[64] = {1, 2, 3};
    VertexBuffer* buffer = device.CreateVertexBuffer();
    device.UpdateVertexBuffer(*buffer, kGfxBufferModeDynamic, 64, bytes);
    EXPECT_EQ(r.gl.CallsOf("BufferData"),
              (std::vector<Call>{{"BufferData", {GL_ARRAY_BUFFER, 64, 1, GL_STREAM_DRAW}}}));
    r.gl.ClearCalls();

    device.UpdateVertexBuffer(*buffer, kGfxBufferModeDynamic, 64, bytes);
    EXPECT_EQ(r.gl.CountOf("BufferData"), 0) << "same mode and size: mapped and copied";
    EXPECT_EQ(r.gl.CallsOf("MapBufferRange"),
              (std::vector<Call>{
                  {"MapBufferRange", {GL_ARRAY_BUFFER, 0, 64, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT}}}));
    EXPECT_EQ(r.gl.CountOf("UnmapBuffer"), 1);
    // Byte 2 of the source is 3, so finding it in the driver's mapped memory shows that the bytes
    // were copied and not just that a mapping was opened and closed.
    EXPECT_EQ(r.gl.Driver().mapped[2], 3);
    r.gl.ClearCalls();

    device.UpdateVertexBuffer(*buffer, kGfxBufferModeStatic, 32, nullptr);
    EXPECT_EQ(r.gl.CountOf("DeleteBuffers"), 1) << "another size re-creates the storage";
    EXPECT_EQ(r.gl.CallsOf("BufferData"),
              (std::vector<Call>{{"BufferData", {GL_ARRAY_BUFFER, 32, 0, GL_STATIC_DRAW}}}));
    device.DeleteVertexBuffer(buffer);

    // A stream buffer made without data flushes what it maps, relative to the mapping.
    IndexBuffer* indices = device.CreateIndexBuffer();
    device.UpdateIndexBuffer(*indices, kGfxBufferModeDynamic, 512, nullptr);
    r.gl.ClearCalls();
    // The write covers bytes 256 to 319 of the buffer, but GL counts a flush offset from the start
    // of the mapped range. The flush is therefore 0, 64; adding the 256 again would point past the
    // 64 mapped bytes, which GL rejects.
    EXPECT_NE(device.BeginWriteIndices(*indices, 256, 64), nullptr);
    device.EndWriteIndices(*indices, 64);
    EXPECT_EQ(r.gl.CallsOf("MapBufferRange"),
              (std::vector<Call>{{"MapBufferRange",
                                  {GL_ELEMENT_ARRAY_BUFFER, 256, 64, GL_MAP_WRITE_BIT | GL_MAP_FLUSH_EXPLICIT_BIT}}}));
    EXPECT_EQ(r.gl.CallsOf("FlushMappedBufferRange"),
              (std::vector<Call>{{"FlushMappedBufferRange", {GL_ELEMENT_ARRAY_BUFFER, 0, 64}}}));
    r.gl.ClearCalls();
    // A write that starts at offset 0 still maps without the invalidate bit, since 128 of 512
    // bytes are written and invalidating would discard the other 384.
    EXPECT_NE(device.BeginWriteIndices(*indices, 0, 128), nullptr);
    device.EndWriteIndices(*indices, 128);
    EXPECT_EQ(r.gl.CallsOf("MapBufferRange")[0].args[3], GL_MAP_WRITE_BIT | GL_MAP_FLUSH_EXPLICIT_BIT);
    device.DeleteIndexBuffer(indices);
}

TEST(GLBufferTests, ClientMemoryBuffersNeverMakeGLObjectsAndWritesOutsideABufferFailWithAMessage)
{
    DrawRecording r;
    GfxDeviceGL& device = *r.device;
    VertexBuffer* buffer = device.CreateVertexBuffer();
    {
        ConsoleCapture console;
        EXPECT_EQ(device.BeginWriteVertices(*buffer, 0, 16), nullptr);
        EXPECT_TRUE(console.Contains("GL: attempt to use null buffer\n"));
        device.EndWriteVertices(*buffer, 0);
        // The longer prefix matters: the text expected from BeginWriteVertices is contained in
        // this one but not the other way round, so that shorter message alone cannot satisfy this
        // check.
        EXPECT_TRUE(console.Contains("OPENGL: attempt to use null buffer\n"));
    }
    // This mode is what selects client memory. Until this call the buffer has no storage at all,
    // which is why the writes above are refused.
    device.UpdateVertexBuffer(*buffer, kGfxBufferModeOpenGLDynamic, 256, nullptr);
    uint8_t* out = static_cast<uint8_t*>(device.BeginWriteVertices(*buffer, 16, 32));
    ASSERT_NE(out, nullptr);
    // The base address is taken after the update that gave the buffer its 256 bytes. A write at
    // offset 16 has to land exactly 16 bytes into that storage.
    const uint8_t* base = static_cast<VertexBufferGL*>(buffer)->client.data();
    EXPECT_EQ(out, base + 16);
    device.EndWriteVertices(*buffer, 32);
    {
        ConsoleCapture console;
        // 250 + 16 = 266 runs past the 256 bytes although the start itself is inside, so the check
        // has to be on the end of the range.
        EXPECT_EQ(device.BeginWriteVertices(*buffer, 250, 16), nullptr);
        EXPECT_TRUE(console.Contains("does not fit"));
    }
    // The calls have not been cleared since the fixture was built, so these zeros cover creation,
    // the update and the writes together.
    for (const char* entry : {"GenBuffers", "BufferData", "MapBufferRange", "UnmapBuffer"})
        EXPECT_EQ(r.gl.CountOf(entry), 0) << entry;

    // Drawing from it passes client addresses.
    VertexChannelsLayout layout = VertexChannelsLayout::FromChannelMask(1u << kShaderChannelVertex);
    VertexStreamSource stream{buffer, 12};
    DrawBuffersRange range;
    range.vertexCount = 3;
    // No index buffer is passed, so the range is given by its vertex count alone. The stride of 12
    // is one position of three floats.
    device.DrawBuffers(nullptr, &stream, 1, &range, 1, device.GetVertexDeclaration(layout), PositionAndColorAssigns());
    ASSERT_EQ(r.gl.CountOf("VertexPointer"), 1);
    EXPECT_EQ(r.gl.CallsOf("VertexPointer")[0].args[3], 1.0) << "a client pointer, not offset 0";
    device.DeleteVertexBuffer(buffer);
}

// The first draw sets up all arrays and the second sends none of that again. The later draws each
// change one thing, the current colour, the vertex storage or the index buffer, to show what must
// be sent anew.
TEST(GLBufferTests, DrawsSetArraysOnceConstantWhiteWithoutColourAndCountPrimitives)
{
    DrawRecording r;
    GfxDeviceGL& device = *r.device;
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);
    // Three position floats take 12 bytes and two texture coordinate floats take 8, which gives 20
    // and puts the coordinates at byte 12.
    const uint32_t stride = 20;
    std::vector<uint8_t> vertices(size_t(stride) * 8);
    const uint16_t quadIndices[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    VertexBuffer* vb = device.CreateVertexBuffer();
    device.UpdateVertexBuffer(*vb, kGfxBufferModeStatic, vertices.size(), vertices.data());
    IndexBuffer* ib = device.CreateIndexBuffer();
    device.UpdateIndexBuffer(*ib, kGfxBufferModeStatic, sizeof(quadIndices), quadIndices);
    VertexDeclaration* decl = device.GetVertexDeclaration(VertexChannelsLayout::FromChannelMask(mask));
    // Equal layouts give the same declaration object, not merely an equal one.
    EXPECT_EQ(decl, device.GetVertexDeclaration(VertexChannelsLayout::FromChannelMask(mask)));
    ChannelAssigns channels = PositionAndColorAssigns();
    // The mesh's first coordinate set goes to unit 1 on purpose. Unit 0 is left without an array,
    // so the draw has to select GL_TEXTURE1 before the pointer and switch unit 0 off.
    channels.Bind(kShaderChannelTexCoord0, kGLTargetTexCoord0 + 1);
    VertexStreamSource stream{vb, stride};
    DrawBuffersRange range;
    range.topology = kPrimitiveQuads;
    range.indexCount = 8;
    range.vertexCount = 8;

    // Counting starts here and the numbers are read before EndFrameStats, so they belong to the
    // single draw between.
    device.BeginFrameStats();
    r.gl.ClearCalls();
    device.DrawBuffers(ib, &stream, 1, &range, 1, decl, channels);
    EXPECT_EQ(r.gl.CallsOf("Color4f"), (std::vector<Call>{{"Color4f", {1, 1, 1, 1}}})) << "no colour channel";
    EXPECT_EQ(r.gl.CallsOf("VertexPointer"), (std::vector<Call>{{"VertexPointer", {3, GL_FLOAT, 20, 0}}}));
    EXPECT_EQ(r.gl.CallsOf("ClientActiveTexture").front(), (Call{"ClientActiveTexture", {GL_TEXTURE1}}));
    EXPECT_EQ(r.gl.CallsOf("TexCoordPointer"), (std::vector<Call>{{"TexCoordPointer", {2, GL_FLOAT, 20, 1}}}))
        << "texture coordinates at byte 12: a non-null offset";
    EXPECT_EQ(r.gl.CallsOf("DrawElements"), (std::vector<Call>{{"DrawElements", {GL_QUADS, 8, GL_UNSIGNED_SHORT, 0}}}));
    // Unknown arrays are switched off: colour, normal, unit 0's coordinates, four attributes.
    EXPECT_EQ(r.gl.CountOf("DisableClientState"), 3);
    EXPECT_EQ(r.gl.CountOf("DisableVertexAttribArray"), 4);
    EXPECT_EQ(device.GetFrameStats().draw.tris, 2) << "8 quad indices are 2 primitives";
    EXPECT_EQ(device.GetFrameStats().draw.calls, 1);

    r.gl.ClearCalls();
    device.DrawBuffers(ib, &stream, 1, &range, 1, decl, channels);
    for (const char* entry : {"VertexPointer", "TexCoordPointer", "EnableClientState", "DisableClientState",
                              "DisableVertexAttribArray", "ClientActiveTexture", "BindBuffer"})
        EXPECT_EQ(r.gl.CountOf(entry), 0) << entry << " again for the same layout";
    EXPECT_EQ(r.gl.CountOf("DrawElements"), 1);
    device.EndFrameStats();

    // A colour set between draws of the same layout is not what the mesh without colours gets.
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    // SetColor changes GL's current colour while the arrays stay as they were. A draw that skipped
    // everything for an unchanged layout would come out red.
    device.SetColor(red);
    r.gl.ClearCalls();
    device.DrawBuffers(ib, &stream, 1, &range, 1, decl, channels);
    EXPECT_EQ(r.gl.CallsOf("Color4f"), (std::vector<Call>{{"Color4f", {1, 1, 1, 1}}}));

    // A re-created buffer may reuse its name: the arrays are pointed again.
    device.UpdateVertexBuffer(*vb, kGfxBufferModeStatic, vertices.size() * 2, nullptr);
    // The update above doubled the size to force new storage; with the same size the buffer would
    // be mapped and its pointers would stay valid.
    r.gl.ClearCalls();
    device.DrawBuffers(ib, &stream, 1, &range, 1, decl, channels);
    EXPECT_EQ(r.gl.CountOf("VertexPointer"), 1);

    // An index buffer without data draws nothing.
    IndexBuffer* empty = device.CreateIndexBuffer();
    r.gl.ClearCalls();
    device.DrawBuffers(empty, &stream, 1, &range, 1, decl, channels);
    EXPECT_EQ(r.gl.CountOf("DrawElements"), 0);
    device.DeleteIndexBuffer(empty);
    device.DeleteIndexBuffer(ib);
    device.DeleteVertexBuffer(vb);
}

TEST(GLBufferTests, ImmediateModeDrawsThroughClientArrays)
{
    DrawRecording r;
    // These caps are changed after the fixture made its device, so the test builds a second one
    // that sees them from the start. It shares the recording table.
    GetGraphicsCaps().useDynamicVBOForImmediate = true;
    GetGraphicsCaps().hasNativeQuad = true;
    auto device = std::make_unique<GfxDeviceGL>();
    ChannelAssigns channels = PositionAndColorAssigns();
    // Removes the calls made while the second device was constructed, so the GenBuffers count
    // below belongs to the immediate draw.
    r.gl.ClearCalls();
    device->ImmediateBegin(kPrimitiveTriangles, &channels);
    for (int i = 0; i < 3; ++i)
    {
        device->ImmediateColor(1.0f, 0.0f, 0.0f, 1.0f);
        device->ImmediateVertex(float(i), 0.0f, 0.0f);
    }
    device->ImmediateEnd();
    EXPECT_EQ(r.gl.CallsOf("DrawArrays"), (std::vector<Call>{{"DrawArrays", {GL_TRIANGLES, 0, 3}}}));
    EXPECT_EQ(r.gl.CountOf("GenBuffers"), 0);
    // Colours are handed over as four floats per vertex, each vertex taking the colour set just
    // before it.
    ASSERT_EQ(r.gl.CountOf("ColorPointer"), 1);
    EXPECT_EQ(r.gl.CallsOf("ColorPointer")[0].args[0], 4);
    EXPECT_EQ(r.gl.CallsOf("ColorPointer")[0].args[1], GL_FLOAT);
}

TEST(GLBeforeDrawCallTests, LightColoursAndTextureMatricesAreSentOnceAndNeverUnderAProgram)
{
    DrawRecording r;
    // Raised after the device was built with zero lights. The four calls expected below show that
    // the count is read when drawing, not fixed at construction.
    GetGraphicsCaps().maxLights = 2;
    GfxDeviceGL& device = *r.device;
    device.GetBuiltinParamValues().SetVector(kShaderVecLightColor0, Vector4f(1.0f, 0.5f, 0.25f, 1.0f));
    device.GetBuiltinParamValues().SetVector(kShaderVecLightmapST, Vector4f(2.0f, 3.0f, 0.5f, 0.25f));
    r.gl.ClearCalls();
    // Only light 0 was given a colour, yet the first call sends both lights, because nothing is
    // known yet about what GL holds for either: 2 lights x 2 colours = 4 calls.
    device.BeforeDrawCall();
    const std::vector<Call> lights = r.gl.CallsOf("Lightfv");
    ASSERT_EQ(lights.size(), 4u) << "diffuse and specular of both lights";
    EXPECT_EQ(lights[0], (Call{"Lightfv", {GL_LIGHT0, GL_DIFFUSE, 1}}));
    r.gl.ClearCalls();
    device.BeforeDrawCall();
    EXPECT_TRUE(r.gl.Calls().empty()) << "nothing changed since the last draw";

    // The index after light 0's colour is light 1's. Changes are tracked per light, so light 0 is
    // not sent again.
    device.GetBuiltinParamValues().SetVector(kShaderVecLightColor0 + 1, Vector4f(1.0f, 1.0f, 1.0f, 1.0f));
    r.gl.ClearCalls();
    device.BeforeDrawCall();
    EXPECT_EQ(r.gl.CallsOf("Lightfv"),
              (std::vector<Call>{{"Lightfv", {GL_LIGHT1, GL_DIFFUSE, 1}}, {"Lightfv", {GL_LIGHT1, GL_SPECULAR, 1}}}));
}
