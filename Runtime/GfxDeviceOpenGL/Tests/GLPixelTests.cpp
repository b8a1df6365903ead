// Pixel tests on Mesa's software renderer: what the device draws and uploads is read back and
// compared with pixels the test computes.
#include <cmath>
#include <cstring>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/GfxDevice/GfxDeviceHooks.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDeviceGLCommon/Tests/GLPixelTestSupport.h"
#include "Runtime/GfxDeviceGLCommon/TextureUploadConversion.h"
#include "Runtime/GfxDeviceOpenGL/Tests/GLTestTables.h"

using GLTestTables::RealGLDevice;

namespace
{
// Four bytes in the order GL_RGBA with GL_UNSIGNED_BYTE uses. Vectors of it are cast to byte
// pointers for uploads and read-back, so the fields may not be reordered or added to.
struct Rgba
{
    uint8_t r, g, b, a;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// Lets a failed comparison print its pixels. The casts are needed because a stream writes uint8_t
// as a character.
std::ostream& operator<<(std::ostream& out, const Rgba& p)
{
    return out << "(" << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ", " << int(p.a) << ")";
}

// Clamps first, since converting a value outside 0 to 255 would wrap. Then rounds to nearest with
// halves going up: 0.5 x 255 = 127.5 becomes 128, and 0.25 x 255 = 63.75 becomes 64.
uint8_t ToByte(float value) { return uint8_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); }
Rgba ToRgba(const ColorRGBAf& c) { return Rgba{ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

// A colour render texture of the size as the active target, with the viewport over it.
struct PixelTarget
{
    // Held by reference and used again in the destructor, so the device must outlive the target.
    // The tests ensure this by declaring the target after the RealGLDevice.
    GfxDeviceGL& device;
    TextureID texture;
    RenderSurfaceHandle color;
    RenderSurfaceHandle depth;

    // Leaves the new surfaces bound as the current target, so the test can clear or read right
    // after construction. The face only matters for cube textures and is passed on as given,
    // including values out of range.
    PixelTarget(GfxDeviceGL& d, int width, int height, TextureDimension dim = kTexDim2D, int face = -1)
        : device(d), texture(d.CreateTextureID())
    {
        color = d.CreateRenderColorSurface(texture, width, height, 1, 0, dim, 0, 0);
        depth = d.CreateRenderDepthSurface(0, width, height, 1, kTexDim2D, 2, 0);
        GfxRenderTargetSetup setup;
        setup.color[0] = color;
        setup.colorCount = 1;
        setup.depth = depth;
        setup.cubemapFace = face;
        d.SetRenderTargets(setup);
        d.SetViewport(RectInt(0, 0, width, height));
    }
    ~PixelTarget()
    {
        device.DestroyRenderSurface(color);
        device.DestroyRenderSurface(depth);
    }

    // Reads whatever target the device has bound at the time, so it gives this target's pixels
    // only while no other one has been set since. Rows come bottom first.
    std::vector<Rgba> Read(int width, int height)
    {
        std::vector<Rgba> pixels(size_t(width * height));
        EXPECT_TRUE(device.CaptureScreenshot(0, 0, width, height, reinterpret_cast<uint8_t*>(pixels.data())));
        return pixels;
    }
};

// Level 0 of a texture target as RGBA bytes, read straight from GL.
std::vector<Rgba> ReadTextureLevel(TextureID texture, GLenum bindTarget, GLenum imageTarget, int width, int height)
{
    const GLFunctions& gl = GetGLFunctions();
    std::vector<Rgba> pixels(size_t(width * height));
    // The id map keeps the GL name in a pointer-sized value, hence the cast back. For a cube map
    // the texture is bound as a whole while the image target names one face, which is why the two
    // are separate parameters. The texture stays bound afterwards.
    gl.BindTexture(bindTarget, GLuint(reinterpret_cast<uintptr_t>(TextureIdMap::Find(texture))));
    // Rows are written without padding, so the vector of width x height pixels is exactly large
    // enough.
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.GetTexImage(imageTarget, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}
}

TEST(GLPixelTests, ClearsFillTheTargetWithTheColourAndHonourTheScissor)
{
    RealGLDevice real;
    KAVRI_REQUIRE_OPENGL(real);
    GfxDeviceGL& device = *real.Get();
    const int width = 8, height = 4;
    PixelTarget target(device, width, height);

    struct Case
    {
        ColorRGBAf color;
    };
    // The second colour is the one that tests rounding: it reads back as (0, 128, 255, 64). The
    // third gives whole numbers, 51, 102, 153 and 204.
    const Case cases[] = {{{1.0f, 0.0f, 0.0f, 1.0f}}, {{0.0f, 0.5f, 1.0f, 0.25f}}, {{0.2f, 0.4f, 0.6f, 0.8f}}};
    for (const Case& c : cases)
    {
        // Clears obey the scissor, so a rectangle left enabled would keep part of the target from
        // being filled.
        device.DisableScissor();
        device.Clear(kGfxClearAll, c.color, 1.0f, 0);
        for (const Rgba& pixel : target.Read(width, height))
            ASSERT_EQ(pixel, ToRgba(c.color));
    }

    // A clear inside a scissor rectangle changes only that rectangle.
    const ColorRGBAf outside{0.0f, 0.0f, 0.0f, 1.0f}, inside{0.0f, 1.0f, 0.0f, 1.0f};
    device.DisableScissor();
    device.Clear(kGfxClearColor, outside, 1.0f, 0);
    // Origin 2, 1 and size 3 x 2, so x 2 to 4 and y 1 to 2: 6 of the 32 pixels. The half-open
    // comparisons in the loop below describe the same rectangle.
    device.SetScissorRect(RectInt(2, 1, 3, 2));
    device.Clear(kGfxClearColor, inside, 1.0f, 0);
    device.DisableScissor();
    const std::vector<Rgba> pixels = target.Read(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const bool in = x >= 2 && x < 5 && y >= 1 && y < 3;
            EXPECT_EQ(pixels[size_t(y * width + x)], ToRgba(in ? inside : outside)) << "at " << x << ", " << y;
        }
}

TEST(GLPixelTests, UploadedPixelsReadBackBottomRowFirst)
{
    RealGLDevice real;
    KAVRI_REQUIRE_OPENGL(real);
    GfxDeviceGL& device = *real.Get();
    const int width = 4, height = 3;
    PixelTarget target(device, width, height);

    // Row y of the upload is row y from the bottom of the texture, which read-back returns first.
    std::vector<Rgba> upload;
    // Red depends only on the column and green only on the row, so all twelve pixels differ and a
    // flipped, mirrored or shifted image cannot match.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            upload.push_back(Rgba{uint8_t(40 * x), uint8_t(70 * y), uint8_t(10 + x + y), uint8_t(255 - y)});
    device.UploadTexture2D(target.texture, kTexDim2D, reinterpret_cast<const uint8_t*>(upload.data()),
                           int(upload.size() * 4), width, height, kTexFormatRGBA32, 1, 0, 0, 0);
    EXPECT_EQ(target.Read(width, height), upload);

    // A sub-rectangle update changes only its pixels.
    const Rgba patch[2] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    device.UploadTextureSubData2D(target.texture, reinterpret_cast<const uint8_t*>(patch), 8, 0, 1, 2, 2, 1,
                                  kTexFormatRGBA32, 0);
    // The patch is 2 x 1 pixels at x 1, y 2. With a width of 4 these are elements 2 x 4 + 1 = 9
    // and 10, in the last row of the upload and so the top row of the texture.
    upload[size_t(2 * width + 1)] = patch[0];
    upload[size_t(2 * width + 2)] = patch[1];
    EXPECT_EQ(target.Read(width, height), upload);
}

TEST(GLPixelTests, CompressedUploadsDecodeToTheBlockColours)
{
    RealGLDevice real;
    KAVRI_REQUIRE_OPENGL(real);
    GfxDeviceGL& device = *real.Get();
    if (!GetGraphicsCaps().hasDXTCompression)
        GTEST_SKIP() << "the driver has no DXT textures";

    // One DXT1 block: end points pure red (0xF800) and pure blue (0x001F), indices 0, 1, 2, 3
    // along each row: red, blue, two thirds red, one third red.
    const uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4};
    uint8_t expected[16][4];
    // The engine's own decoder supplies the expected texels for the driver's result. Its two end
    // points are checked against literal colours first, so that an error there shows up as the
    // decoder's.
    DecodeDXTBlock(kTexFormatDXT1, block, expected);
    const Rgba red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    EXPECT_EQ((Rgba{expected[0][0], expected[0][1], expected[0][2], expected[0][3]}), red);
    EXPECT_EQ((Rgba{expected[1][0], expected[1][1], expected[1][2], expected[1][3]}), blue);

    const TextureID texture = device.CreateTextureID();
    device.UploadTexture2D(texture, kTexDim2D, block, sizeof(block), 4, 4, kTexFormatDXT1, 1, 0, 0, 0);
    const std::vector<Rgba> pixels = ReadTextureLevel(texture, GL_TEXTURE_2D, GL_TEXTURE_2D, 4, 4);
    // Decoder and read-back both list the 16 texels row by row from the same end, so index i means
    // the same texel in each.
    for (int i = 0; i < 16; ++i)
    {
        const Rgba want{expected[i][0], expected[i][1], expected[i][2], expected[i][3]};
        // Decoders may round the two in-between colours differently by one step.
        EXPECT_NEAR(pixels[size_t(i)].r, want.r, 1) << "pixel " << i;
        EXPECT_NEAR(pixels[size_t(i)].b, want.b, 1) << "pixel " << i;
        EXPECT_EQ(pixels[size_t(i)].a, want.a) << "pixel " << i;
    }
    device.DeleteTexture(texture);
}

TEST(GLPixelTests, CubeFaceRequestsAreClampedToTheSixFaces)
{
    RealGLDevice real;
    KAVRI_REQUIRE_OPENGL(real);
    GfxDeviceGL& device = *real.Get();
    struct Case
    {
        int requested;
        int written;
    };
    // Requests below the range end at face 0 and those above it at face 5: -1 writes 0 and 7
    // writes 5. Values already in range, the last face included, pass unchanged.
    const Case cases[] = {{-1, 0}, {3, 3}, {5, 5}, {7, 5}};
    for (const Case& c : cases)
    {
        // Each case gets a cube texture of its own, so a face written by an earlier case cannot be
        // mistaken for this one's.
        PixelTarget target(device, 4, 4, kTexDimCube, c.requested);
        device.Clear(kGfxClearColor, ColorRGBAf{0.0f, 1.0f, 0.0f, 1.0f}, 1.0f, 0);
        for (int face = 0; face < 6; ++face)
        {
            // GL numbers the six face targets consecutively from positive X, so adding 0 to 5
            // reaches each of them.
            const GLenum faceTarget = GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face);
            // Element 5 of a 4 x 4 face is the pixel at x 1, y 1. One is enough because the clear
            // fills the face evenly.
            const Rgba pixel = ReadTextureLevel(target.texture, GL_TEXTURE_CUBE_MAP, faceTarget, 4, 4)[5];
            EXPECT_EQ(pixel.g, face == c.written ? 255 : 0) << "requested face " << c.requested << ", face " << face;
        }
    }
}

TEST(GLPixelTests, MultisampledTargetsResolveIntoTheirTexture)
{
    RealGLDevice real;
    KAVRI_REQUIRE_OPENGL(real);
    GfxDeviceGL& device = *real.Get();
    if (!GetGraphicsCaps().hasMultiSample)
        GTEST_SKIP() << "the driver has no multisampled framebuffers";
    const int width = 8, height = 8;
    // Four samples and no texture id: this surface cannot be read as a texture, so its contents
    // have to go through the resolve. The destination below has one sample and a texture behind
    // it.
    RenderSurfaceHandle samples = device.CreateRenderColorSurface(0, width, height, 4, 0, kTexDim2D, 0, 0);
    const TextureID resolved = device.CreateTextureID();
    RenderSurfaceHandle destination = device.CreateRenderColorSurface(resolved, width, height, 1, 0, kTexDim2D, 0, 0);
    ASSERT_TRUE(samples.IsValid());
    ASSERT_TRUE(destination.IsValid());
    GLint sampleCount = 0;
    GetGLFunctions().GetIntegerv(GL_MAX_SAMPLES, &sampleCount);
    EXPECT_GE(sampleCount, 2);

    GfxRenderTargetSetup setup;
    setup.color[0] = samples;
    setup.colorCount = 1;
    device.SetRenderTargets(setup);
    device.SetViewport(RectInt(0, 0, width, height));
    // With an even clear all samples of a pixel are equal, so averaging them changes nothing and
    // the comparison can be exact: 64, 128, 191, 255.
    const ColorRGBAf color{0.25f, 0.5f, 0.75f, 1.0f};
    device.Clear(kGfxClearColor, color, 1.0f, 0);
    device.ResolveColorSurface(samples, destination);

    // The texture itself is read, not the bound framebuffer, which is still the multisampled one.
    // Pixels can only be right here if the resolve reached the texture.
    for (const Rgba& pixel : ReadTextureLevel(resolved, GL_TEXTURE_2D, GL_TEXTURE_2D, width, height))
        ASSERT_EQ(pixel, ToRgba(color));
    device.DestroyRenderSurface(samples);
    device.DestroyRenderSurface(destination);
}

TEST(GLPixelTests, ReadbackImageReadsTheBoundTargetsRectangleAsBytesOrFloats)
{
    RealGLDevice real;
    KAVRI_REQUIRE_OPENGL(real);
    GfxDeviceGL& device = *real.Get();
    using GLPixelTesting::ReadbackRecorder;
    {
        // Without the texture layer's hook nothing can be read.
        decltype(GfxDeviceHooks::readPixelsIntoImage) previous = GetGfxDeviceHooks().readPixelsIntoImage;
        // The hook table is global, so the old hook is kept and put back; otherwise later tests
        // would run without it.
        GetGfxDeviceHooks().readPixelsIntoImage = nullptr;
        EXPECT_FALSE(device.ReadbackImage(GLPixelTesting::UntouchedImage(), 0, 0, 1, 1, 0, 0));
        GetGfxDeviceHooks().readPixelsIntoImage = previous;
    }
    PixelTarget target(device, 4, 4);
    device.Clear(kGfxClearAll, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    // Paints the right half, x 2 and 3, blue over the red. Reading a rectangle that starts at x 1
    // then shows whether the offset is honoured, since its first pixel is red and the next is
    // blue.
    device.SetScissorRect(RectInt(2, 0, 2, 4));
    device.Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
    device.DisableScissor();
    {
        GLPixelTesting::ReadbackHookScope hook(false);
        EXPECT_TRUE(device.ReadbackImage(GLPixelTesting::UntouchedImage(), 1, 1, 3, 2, 0, 0));
        // 3 x 2 pixels of four bytes each make 24.
        ASSERT_EQ(ReadbackRecorder::bytes.size(), 24u);
        EXPECT_EQ(ReadbackRecorder::bytes[0], 255) << "x 1 is red";
        // Skips one pixel of four bytes and takes the third channel, blue, of the second pixel.
        EXPECT_EQ(ReadbackRecorder::bytes[4 + 2], 255) << "x 2 is blue";
        // A row of the result has 3 pixels, not the target's 4. The second row therefore starts at
        // pixel 3, and two further on is x 3: byte (3 + 2) x 4 + 2 = 22.
        EXPECT_EQ(ReadbackRecorder::bytes[(3 + 2) * 4 + 2], 255) << "x 3 of the second row is blue";
    }
    {
        // Float images get floats.
        GLPixelTesting::ReadbackHookScope hook(true);
        EXPECT_TRUE(device.ReadbackImage(GLPixelTesting::UntouchedImage(), 0, 0, 4, 4, 0, 0));
        EXPECT_EQ(ReadbackRecorder::refusals, 0);
        // 4 x 4 pixels of four floats each. The elements count channels here, not bytes, so index
        // 3 x 4 + 2 = 14 is the blue of x 3 in the first row.
        ASSERT_EQ(ReadbackRecorder::floats.size(), 64u);
        EXPECT_FLOAT_EQ(ReadbackRecorder::floats[0], 1.0f);
        EXPECT_FLOAT_EQ(ReadbackRecorder::floats[3 * 4 + 2], 1.0f);
    }
}

TEST(GLPixelTests, ReadbackImageOfAMultisampledTargetReadsItsResolvedPixels)
{
    RealGLDevice real;
    KAVRI_REQUIRE_OPENGL(real);
    GfxDeviceGL& device = *real.Get();
    using GLPixelTesting::ReadbackRecorder;
    // Multisampled pixels cannot be read directly and have to be resolved by a blit first, so the
    // test needs both abilities.
    if (!GetGraphicsCaps().hasMultiSample || !GetGraphicsCaps().gl.hasFramebufferBlit)
        GTEST_SKIP() << "the driver has no multisampled framebuffers with blits";
    RenderSurfaceHandle samples = device.CreateRenderColorSurface(0, 4, 4, 4, 0, kTexDim2D, 0, 0);
    GfxRenderTargetSetup setup;
    setup.color[0] = samples;
    setup.colorCount = 1;
    device.SetRenderTargets(setup);
    device.SetViewport(RectInt(0, 0, 4, 4));
    device.Clear(kGfxClearColor, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
    {
        GLPixelTesting::ReadbackHookScope hook(false);
        EXPECT_TRUE(device.ReadbackImage(GLPixelTesting::UntouchedImage(), 0, 0, 4, 4, 0, 0));
        ASSERT_EQ(ReadbackRecorder::bytes.size(), 64u);
        // Pixel 5 is at x 1, y 1. Green must be full and red empty, so a buffer filled with one
        // value throughout would not pass.
        EXPECT_EQ(ReadbackRecorder::bytes[5 * 4 + 1], 255);
        EXPECT_EQ(ReadbackRecorder::bytes[5 * 4 + 0], 0);
    }
    // The multisampled target stays bound: a second clear reads back too.
    device.Clear(kGfxClearColor, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    {
        GLPixelTesting::ReadbackHookScope hook(false);
        EXPECT_TRUE(device.ReadbackImage(GLPixelTesting::UntouchedImage(), 0, 0, 4, 4, 0, 0));
        EXPECT_EQ(ReadbackRecorder::bytes[0], 255);
    }
    // An empty setup releases the surface as the current target before it is destroyed.
    device.SetRenderTargets(GfxRenderTargetSetup());
    device.DestroyRenderSurface(samples);
}

// A 2D upload goes up as its usage mode asks: RGBM colour (mode 2, where the caps keep it)
// decoded to double-LDR with range 5, each colour channel min(255, c x a x 5 / 510) and alpha
// 255; modes 1, 4 and 7 in the RGBA32 layout with their texels unchanged (block-compressed ones
// decoded); every other mode as it is; a block-compressed level in colour space 2 decoded. The
// expected texels are worked out here from the source.
TEST(GLPixelTests, UploadsFollowTheTexturesUsageMode)
{
    RealGLDevice real;
    KAVRI_REQUIRE_OPENGL(real);
    GfxDeviceGL& device = *real.Get();
    // The loop changes this global cap for each case, so the driver's own value is kept for
    // restoring at the end.
    const bool hadMode2 = GetGraphicsCaps().hasDynamicTextureMode2;

    // Multiplies before the integer division so that only the final result is cut off. For (200,
    // 100, 50, 128) m is 640 and the result (250, 125, 62, 255). With alpha 255 a channel of 255
    // would reach 637 and is held at 255; with alpha 0 the colour becomes black.
    auto rgbm = [](Rgba p) {
        const int m = 5 * p.a;
        return Rgba{uint8_t(std::min(255, m * p.r / 510)), uint8_t(std::min(255, m * p.g / 510)),
                    uint8_t(std::min(255, m * p.b / 510)), 255};
    };
    // 2 x 2 texels as RGBA32 bytes, and other colours as ARGB4444 (alpha, red, green, blue nibbles
    // from the top; a nibble v reads back as v x 17).
    const Rgba rgba[4] = {{200, 100, 50, 128}, {255, 255, 0, 255}, {10, 20, 30, 0}, {60, 0, 255, 51}};
    const uint16_t argb4444[4] = {0xF123, 0x8ABC, 0x0F0F, 0x4567};
    // One DXT1 block: red and blue end points, indices 0, 1, 2, 3 along each row.
    const uint8_t dxt1[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4};

    std::vector<Rgba> plain(rgba, rgba + 4), plainRGBM, nibbles, nibblesRGBM, blocks, blocksRGBM;
    for (const Rgba& p : rgba)
        plainRGBM.push_back(rgbm(p));
    for (uint16_t v : argb4444)
    {
        // 0xF123 gives alpha 15, red 1, green 2 and blue 3, which expand to (17, 34, 51, 255).
        const Rgba p{uint8_t(((v >> 8) & 15) * 17), uint8_t(((v >> 4) & 15) * 17), uint8_t((v & 15) * 17),
                     uint8_t((v >> 12) * 17)};
        nibbles.push_back(p);
        // Decoded in RGBA32, then stored back in 4 bits a channel.
        const Rgba d = rgbm(p);
        // Rounds to the nearest of 16 steps and expands again. The division must come before the x
        // 17, as it is what drops to 4 bits: 42 gives 757 / 255 = 2 and reads back as 34.
        auto nibble = [](int c) { return uint8_t((c * 15 + 127) / 255 * 17); };
        nibblesRGBM.push_back(Rgba{nibble(d.r), nibble(d.g), nibble(d.b), 255});
    }
    uint8_t texels[16][4];
    DecodeDXTBlock(kTexFormatDXT1, dxt1, texels);
    for (const uint8_t(&t)[4] : texels)
    {
        blocks.push_back(Rgba{t[0], t[1], t[2], t[3]});
        blocksRGBM.push_back(rgbm(blocks.back()));
    }

    struct Case
    {
        const char* what;
        int format;
        int usageMode;
        bool capsKeepRGBM;
        GLint internalFormat; // as GL reports it
        // A reference to one of the vectors filled above, so these must outlive the table.
        const std::vector<Rgba>& expected;
        int colorSpace = 0;
    };
    // ARGB4444 expects the same texels in mode 0 as in modes 1, 4 and 7; only the internal format
    // tells the 4-bit storage from the RGBA32 layout. DXT1 can be compared exactly here because it
    // is decoded before GL receives it. Reading back an sRGB texture returns the stored bytes
    // without conversion, so the last case expects the plain block colours.
    const Case cases[] = {
        {"RGBA32, plain colour", kTexFormatRGBA32, 0, true, GL_RGBA8, plain},
        {"RGBA32, RGBM kept by the caps", kTexFormatRGBA32, 2, true, GL_RGBA8, plainRGBM},
        {"RGBA32, RGBM the caps do not keep", kTexFormatRGBA32, 2, false, GL_RGBA8, plain},
        {"ARGB4444, plain colour", kTexFormatARGB4444, 0, true, GL_RGBA4, nibbles},
        {"ARGB4444, RGBM kept by the caps", kTexFormatARGB4444, 2, true, GL_RGBA4, nibblesRGBM},
        {"ARGB4444, double-LDR lightmap (1)", kTexFormatARGB4444, 1, true, GL_RGBA8, nibbles},
        {"ARGB4444, usage 4", kTexFormatARGB4444, 4, true, GL_RGBA8, nibbles},
        {"ARGB4444, usage 7", kTexFormatARGB4444, 7, true, GL_RGBA8, nibbles},
        {"DXT1, usage 4", kTexFormatDXT1, 4, true, GL_RGBA8, blocks},
        {"DXT1, RGBM kept by the caps", kTexFormatDXT1, 2, true, GL_RGBA8, blocksRGBM},
        {"DXT1, plain colour in colour space 2", kTexFormatDXT1, 0, true, GL_SRGB8_ALPHA8, blocks, 2},
    };
    for (const Case& c : cases)
    {
        // Set before the upload, which is when the decision to decode RGBM is made.
        GetGraphicsCaps().hasDynamicTextureMode2 = c.capsKeepRGBM;
        const bool block = c.format == kTexFormatDXT1;
        const int size = block ? 4 : 2;
        const uint8_t* data = block                          ? dxt1
                              : c.format == kTexFormatRGBA32 ? reinterpret_cast<const uint8_t*>(rgba)
                                                             : reinterpret_cast<const uint8_t*>(argb4444);
        // One DXT1 block takes 8 bytes, and so do four ARGB4444 texels of 2 bytes each; four
        // RGBA32 texels take 16.
        const int bytes = block || c.format != kTexFormatRGBA32 ? 8 : 16;
        const TextureID texture = device.CreateTextureID();
        device.UploadTexture2D(texture, kTexDim2D, data, bytes, size, size, c.format, 1, 0, c.usageMode, c.colorSpace);
        EXPECT_EQ(ReadTextureLevel(texture, GL_TEXTURE_2D, GL_TEXTURE_2D, size, size), c.expected) << c.what;
        GLint internalFormat = 0;
        // Asks about the texture that ReadTextureLevel has just left bound, so this query has to
        // follow it directly and come before the texture is deleted.
        GetGLFunctions().GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internalFormat);
        EXPECT_EQ(internalFormat, c.internalFormat) << c.what;
        device.DeleteTexture(texture);
    }
    GetGraphicsCaps().hasDynamicTextureMode2 = hadMode2;
}
