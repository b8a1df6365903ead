#pragma once
// Helpers of the sprite tests: RGBA pixels from a predicate (opaque white or clear), readable
// textures filled with them that destroy themselves, sprites likewise, and the signed area of a
// point path.
#include <functional>
#include <vector>
#include "Runtime/Meshes/Tests/MeshesTestSupport.h"
#include "Runtime/Meshes/Sprites/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"

namespace SpriteTests
{
using KavriTestSupport::LogCapture;

// Row 0 first; opaque where the predicate holds.
inline std::vector<ColorRGBA32> MakePixels(int width, int height, const std::function<bool(int, int)>& opaque)
{
    std::vector<ColorRGBA32> pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const uint8_t a = opaque(x, y) ? 255 : 0;
            pixels[size_t(x) + size_t(y) * size_t(width)] = ColorRGBA32(255, 255, 255, a);
        }
    return pixels;
}

class ScopedTexture
{
public:
    ScopedTexture(int width, int height, const std::function<bool(int, int)>& opaque)
    {
        MeshesTests::EnsureMeshClassRegistered();
        m_Texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
        m_Texture->InitTexture(width, height, kTexFormatRGBA32, 0);
        const std::vector<ColorRGBA32> pixels = MakePixels(width, height, opaque);
        m_Texture->SetPixels32(0, pixels.data(), int(pixels.size()));
    }
    ~ScopedTexture() { DestroySingleObject(m_Texture); }
    ScopedTexture(const ScopedTexture&) = delete;
    ScopedTexture& operator=(const ScopedTexture&) = delete;

    Texture2D* operator->() const { return m_Texture; }
    Texture2D& operator*() const { return *m_Texture; }

private:
    Texture2D* m_Texture;
};

class ScopedSprite
{
public:
    ScopedSprite()
    {
        MeshesTests::EnsureMeshClassRegistered();
        m_Sprite = static_cast<Sprite*>(Object::Produce(ClassID(Sprite)));
    }
    ~ScopedSprite() { DestroySingleObject(m_Sprite); }
    ScopedSprite(const ScopedSprite&) = delete;
    ScopedSprite& operator=(const ScopedSprite&) = delete;

    Sprite* operator->() const { return m_Sprite; }
    Sprite& operator*() const { return *m_Sprite; }

private:
    Sprite* m_Sprite;
};

// Positive for counter-clockwise paths.
inline float SignedArea(const std::vector<Vector2f>& path)
{
    float area = 0;
    for (size_t i = 0; i < path.size(); ++i)
    {
        const Vector2f& a = path[i];
        const Vector2f& b = path[(i + 1) % path.size()];
        area += a.x * b.y - b.x * a.y;
    }
    return area / 2;
}
} // namespace SpriteTests

namespace SpriteTests
{
// Writes through the object's own transfer body (swapped writing has no virtual entry).
template<bool kSwap, class T> dynamic_array<uint8_t> WriteObject(T& object)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ArrayCacheWriter cacher(bytes);
    StreamedBinaryWrite<kSwap> transfer;
    transfer.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget()).BeginWriting(&cacher);
    object.Transfer(transfer);
    transfer.GetCachedWriter().FinishWriting();
    return bytes;
}

// Returns the read position at the end.
template<bool kSwap> size_t ReadObject(Object& object, const dynamic_array<uint8_t>& bytes)
{
    ArrayCacheReader cacher(bytes);
    StreamedBinaryRead<kSwap> transfer;
    CachedReader& reader = transfer.Init(kNoTransferInstructionFlags, kMemTempAlloc);
    reader.BeginReading(&cacher, 0, bytes.size());
    object.VirtualRedirectTransfer(transfer);
    return reader.EndReading();
}
} // namespace SpriteTests
