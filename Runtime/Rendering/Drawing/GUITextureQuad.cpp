/*
 * Builds GUI quads as small vertex and index arrays and draws them through the device's dynamic
 * vertex buffer. DrawGUITexture prepares the material, lets BuildGUITextureQuad choose between a
 * plain quad and the nine-slice grid, and passes the arrays to DrawGUITriangles. That function
 * wraps the array copy as a writer for DrawGUITrianglesWith, where the device work happens: for
 * each pass it sets the pass, fills a fresh chunk and draws it. Vertex colours must already be in
 * the device's byte order when they reach the triangle functions, as only DrawGUITexture swaps
 * them.
 */
#include "Runtime/Rendering/Drawing/GUITextureQuad.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/Rendering/Drawing/GUITextureScale.h"
#include "Runtime/Rendering/Drawing/HiddenMaterial.h"
#include "Runtime/Rendering/Drawing/MaterialPass.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/Texture.h"

namespace
{
// Two triangles per cell, counter-clockwise seen from the screen.
void AddCell(uint16_t bottomLeft, uint16_t rowStride, uint16_t*& indices)
{
    // Vertices are numbered along a row and rows run from bottom to top, so adding the row stride
    // moves one row up. With bottomLeft 6 and stride 4 the corners are 6, 7, 10 and 11, and the
    // indices 6, 10, 11, 11, 7, 6.
    const uint16_t bottomRight = uint16_t(bottomLeft + 1), topLeft = uint16_t(bottomLeft + rowStride),
                   topRight = uint16_t(topLeft + 1);
    const uint16_t cell[6] = {bottomLeft, topLeft, topRight, topRight, bottomRight, bottomLeft};
    // The pointer is taken by reference and moves on by six, so that successive calls append their
    // cells.
    indices = std::copy(std::begin(cell), std::end(cell), indices);
}

// Halves round upwards for either sign: 2.5 gives 3 and -2.5 gives -2.
float NearestPixel(float value) { return std::floor(value + 0.5f); }
} // namespace

int BuildGUITextureQuad(const Rectf& screen, const Rectf& source, const GUITextureBorders& borders, int textureWidth,
                        int textureHeight, ColorRGBA32 color, GUITextureVertex* vertices, uint16_t* indices,
                        int& indexCount)
{
    if (borders.Any())
        return BuildGUITextureGrid(screen, source, borders, textureWidth, textureHeight, color, vertices, indices,
                                   indexCount);
    // The edges are rounded, not the width: x 10.4 with width 5.3 gives edges 10 and 16, so the
    // quad is 6 pixels wide. Rectangles that meet at the same edge value therefore also meet after
    // rounding.
    const float xs[2] = {NearestPixel(screen.x), NearestPixel(screen.x + screen.width)};
    // The larger y comes first to pair with vs[0], the source's lower v; both arrays must keep the
    // same order.
    const float ys[2] = {NearestPixel(screen.y + screen.height), NearestPixel(screen.y)};
    const float us[2] = {source.x, source.x + source.width}, vs[2] = {source.y, source.y + source.height};
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column)
            *vertices++ = GUITextureVertex{xs[column], ys[row], 0.0f, color, us[column], vs[row]};
    AddCell(0, 2, indices);
    indexCount = 6;
    return 4;
}

int BuildGUITextureGrid(const Rectf& screen, const Rectf& source, const GUITextureBorders& borders, int textureWidth,
                        int textureHeight, ColorRGBA32 color, GUITextureVertex* vertices, uint16_t* indices,
                        int& indexCount)
{
    const float left = NearestPixel(screen.x), right = NearestPixel(screen.x + screen.width);
    const float top = NearestPixel(screen.y), bottom = NearestPixel(screen.y + screen.height);
    const float uLeft = source.x, uRight = source.x + source.width;
    const float vBottom = source.y, vTop = source.y + source.height;
    // AddCell advances indices, so the start is kept for the count at the end.
    uint16_t* const firstIndex = indices;
    // One texel's size in texture coordinates; the lower bound of 1 avoids a division by zero for
    // an empty texture.
    const float texelU = 1.0f / float(std::max(textureWidth, 1)), texelV = 1.0f / float(std::max(textureHeight, 1));
    // A border has the same pixel count on screen and in the texture. With left 100, a left border
    // of 8, a 64-texel-wide texture and a source starting at 0, the second column lies at x 108
    // and u 8/64 = 0.125. A zero border makes two columns coincide, which leaves cells without
    // area but keeps the counts fixed.
    const float xs[4] = {left, left + float(borders.left), right - float(borders.right), right};
    const float us[4] = {uLeft, uLeft + float(borders.left) * texelU, uRight - float(borders.right) * texelU, uRight};
    const float ys[4] = {bottom, bottom - float(borders.bottom), top + float(borders.top), top};
    const float vs[4] = {vBottom, vBottom + float(borders.bottom) * texelV, vTop - float(borders.top) * texelV, vTop};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            *vertices++ = GUITextureVertex{xs[column], ys[row], 0.0f, color, us[column], vs[row]};
    // Nine cells of six indices give 54. Each cell starts at row * 4 + column, so the last one
    // starts at vertex 10 and reaches vertex 15.
    for (uint16_t row = 0; row < 3; ++row)
        for (uint16_t column = 0; column < 3; ++column)
            AddCell(uint16_t(row * 4 + column), 4, indices);
    indexCount = int(indices - firstIndex);
    return 16;
}

Kavri::Material* GetGUITextureMaterial()
{
    static PPtr<Kavri::Material> s_Material;
    return GetHiddenMaterial("Hidden/Internal-GUITexture", s_Material);
}

void SetGUITextureMaterialTexture(Kavri::Material& material, Texture& texture)
{
    static const Tintral::FastPropertyName kMainTex("_MainTex");
    // Successive quads mostly share a texture: a property already holding its value is not set
    // again (each set renews the material's hashes). A texture that changes later updates the
    // material through its environment links.
    if (material.GetTexture(kMainTex) != &texture)
        material.SetTexture(kMainTex, &texture);
    // For an image 100 texels wide stored in 128, with a UV scale of 1 and no mip limit, the x
    // scale is 100/128 = 0.78125.
    const Vector2f scale = GetGUITextureScale(texture);
    if (material.GetTextureScale(kMainTex) != scale)
        material.SetTextureScale(kMainTex, scale);
    // The source rectangle's origin is already in the vertex coordinates, so an offset left on a
    // caller's material would shift the image a second time.
    if (material.GetTextureOffset(kMainTex) != Vector2f(0.0f, 0.0f))
        material.SetTextureOffset(kMainTex, Vector2f(0.0f, 0.0f));
}

void DrawGUITexture(const Rectf& screen, Texture* texture, const Rectf& source, const GUITextureBorders& borders,
                    ColorRGBA32 color, Kavri::Material* material)
{
    // The default material is resolved before the texture check, so even a call with a null
    // texture can create it.
    if (material == nullptr)
        material = GetGUITextureMaterial();
    if (texture == nullptr)
    {
        ErrorString("DrawGUITexture: texture is null");
        return;
    }
    if (material == nullptr)
        return;
    // A device that reads vertex colours in the other byte order gets red and blue exchanged.
    if (GetGraphicsCaps().needsToSwizzleVertexColors)
        std::swap(color.r, color.b);
    // This changes the material itself: one passed in by the caller keeps the texture, scale and
    // offset after the draw.
    SetGUITextureMaterialTexture(*material, *texture);
    // Sized for the larger case, the grid's 16 vertices and 54 indices; the plain quad uses the
    // first 4 and 6.
    GUITextureVertex quad[16];
    uint16_t quadIndices[54];
    int indexCount = 0;
    const int vertexCount = BuildGUITextureQuad(screen, source, borders, texture->GetDataWidth(),
                                                texture->GetDataHeight(), color, quad, quadIndices, indexCount);
    DrawGUITriangles(quad, vertexCount, quadIndices, indexCount, *material);
}

void DrawGUITriangles(const GUITextureVertex* vertices, int vertexCount, const uint16_t* indices, int indexCount,
                      Kavri::Material& material, const Tintral::PropertySheet* properties)
{
    // A lambda without captures converts to the plain function pointer the writer type asks for,
    // so the source array travels as the context.
    DrawGUITrianglesWith(
        [](GUITextureVertex* target, int count, const void* context) {
            const GUITextureVertex* source = static_cast<const GUITextureVertex*>(context);
            std::copy(source, source + count, target);
        },
        vertices, vertexCount, indices, indexCount, material, properties);
}

// The writer runs once for each pass that is drawn, so it must produce the same vertices every
// time, and its context must stay valid until this returns.
void DrawGUITrianglesWith(GUIVertexWriter write, const void* context, int vertexCount, const uint16_t* indices,
                          int indexCount, Kavri::Material& material, const Tintral::PropertySheet* properties)
{
    if (!IsGfxDevice() || vertexCount <= 0 || indexCount <= 0)
        return;
    const RuntimeShader* shader = GetMaterialRuntimeShader(material);
    if (shader == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    // These channels have to describe GUITextureVertex: 12 bytes of position, 4 of colour and 8 of
    // texture coordinates make its 24 bytes.
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    // The material's pass count, read from the shader already resolved (the material would look
    // its shader up again).
    int passCount = 0;
    // An active index outside the list leaves the count at 0, and nothing is drawn.
    if (shader->activeSubShader >= 0 && size_t(shader->activeSubShader) < shader->subShaders.size())
        passCount = int(shader->subShaders[size_t(shader->activeSubShader)].passes.size());
    for (int pass = 0; pass < passCount; ++pass)
    {
        device.BeforeDrawCall();
        const ChannelAssigns* channels =
            SetPassWithShader(material, pass, *shader, GetDefaultPassContext(), 0, properties);
        // Null does not end the loop: a grab pass returns it after copying the screen for the
        // passes that follow.
        if (channels == nullptr)
            continue;
        DynamicVBO& vbo = device.GetDynamicVBO();
        void* target = nullptr;
        uint16_t* targetIndices = nullptr;
        // Without buffer space the remaining passes are given up as well.
        if (!vbo.GetChunk(sizeof(GUITextureVertex), uint32_t(vertexCount), uint32_t(indexCount), kPrimitiveTriangles,
                          &target, &targetIndices))
            return;
        write(static_cast<GUITextureVertex*>(target), vertexCount, context);
        std::copy(indices, indices + indexCount, targetIndices);
        // The chunk is released with the counts actually written, and only then drawn.
        vbo.ReleaseChunk(uint32_t(vertexCount), uint32_t(indexCount));
        vbo.DrawChunk(*channels, device.GetVertexDeclaration(VertexChannelsLayout::FromChannelMask(mask)));
    }
}
