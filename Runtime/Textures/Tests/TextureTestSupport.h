#pragma once
// Helpers of the texture-class tests: the classes registered once (the texture family handed in
// before the object model registers its classes), a device that records what textures send it,
// and a fixture that installs that device with chosen capabilities and puts everything back.
#include <cstdint>
#include <vector>
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxSharedData.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/Textures/Texture.h"
#include "Tests/Support/LogCapture.h"

namespace TextureTests
{
inline void EnsureTextureClassesRegistered()
{
    RunStaticInitializers();
    if (Object::ClassIDToRTTI(ClassID(GameObject)) == nullptr)
    {
        RegisterTextureClasses();
        RegisterAllCoreClasses();
        Object::InitializeAllClasses();
    }
}

// The null device, recording texture uploads (with copies of the bytes), settings, deletions and
// sparse-texture calls.
class TextureRecordingDevice : public NullGfxDevice
{
public:
    struct Upload
    {
        TextureID texture;
        int dimension; // 2, 3 or 4 (cube)
        std::vector<uint8_t> bytes;
        int width;
        int height;
        int depth;
        int format;
        int mipCount;
        uint32_t flags;
        int faceSize;
    };
    struct Params
    {
        TextureID texture;
        int dimension;
        int filter;
        int wrap;
        int aniso;
        bool hasMipMap;
    };
    struct Tile
    {
        int x, y, mip;
        bool hasData;
        int dataSize;
        int rowPitch;
        std::vector<uint8_t> bytes;
    };

    void UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, int dataSize, int width,
                         int height, int format, int mipCount, uint32_t uploadFlags, int, int) override
    {
        uploads.push_back({texture, int(dim), std::vector<uint8_t>(data, data + dataSize), width, height, 1, format,
                           mipCount, uploadFlags, 0});
    }
    void UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size, int format,
                           int mipCount, uint32_t uploadFlags, int) override
    {
        uploads.push_back({texture, kTexDimCube, std::vector<uint8_t>(data, data + dataSize), size, size, 1, format,
                           mipCount, uploadFlags, faceDataSize});
    }
    void UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height, int depth,
                         int format, int mipCount, uint32_t uploadFlags) override
    {
        uploads.push_back({texture, kTexDim3D, std::vector<uint8_t>(data, data + dataSize), width, height, depth,
                           format, mipCount, uploadFlags, 0});
    }
    void SetTextureParams(TextureID texture, TextureDimension dim, int filter, int wrap, int anisoLevel, bool hasMipMap,
                          int) override
    {
        params.push_back({texture, int(dim), filter, wrap, anisoLevel, hasMipMap});
    }
    void DeleteTexture(TextureID texture) override { deleted.push_back(texture); }
    SparseTextureTileSize CreateSparseTexture(TextureID, int, int, int, int, int) override { return tileSize; }
    void UploadSparseTextureTile(TextureID, int tileX, int tileY, int mipLevel, const uint8_t* data, int dataSize,
                                 int rowPitch) override
    {
        tiles.push_back({tileX, tileY, mipLevel, data != nullptr, dataSize, rowPitch,
                         data != nullptr ? std::vector<uint8_t>(data, data + dataSize) : std::vector<uint8_t>()});
    }
    void ReleaseSharedTextureData(SharedTextureData* data) override
    {
        ++releases;
        NullGfxDevice::ReleaseSharedTextureData(data);
    }

    std::vector<Upload> uploads;
    std::vector<Params> params;
    std::vector<TextureID> deleted;
    std::vector<Tile> tiles;
    SparseTextureTileSize tileSize;
    int releases = 0;
};

// Installs a recording device with non-power-of-two support, S3TC, volume and sparse textures and
// a large maximum size; restores the previous device, capabilities and class-wide texture state.
class TextureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureTextureClassesRegistered();
        m_SavedCaps = GetGraphicsCaps();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.npot = 2;
        caps.maxTextureSize = 16384;
        caps.hasDXTCompression = true;
        caps.has3DTexture = true;
        caps.sparseTextures = 1;
        for (bool& supported : caps.supportsTextureFormat)
            supported = true;
        Texture::ResetClassState();
        SetGfxDevice(&device);
    }
    void TearDown() override
    {
        SetGfxDevice(nullptr);
        GetGraphicsCaps() = m_SavedCaps;
        Texture::ResetClassState();
    }

    TextureRecordingDevice device;
    KavriTestSupport::LogCapture log;

private:
    GraphicsCaps m_SavedCaps;
};

// An object produced for a test (with a new run-time ID) and destroyed with the holder.
template<class T> class ScopedTexture
{
public:
    ScopedTexture() : m_Object(static_cast<T*>(Object::Produce(T::GetClassIDStatic()))) {}
    ~ScopedTexture() { DestroySingleObject(m_Object); }
    ScopedTexture(const ScopedTexture&) = delete;
    ScopedTexture& operator=(const ScopedTexture&) = delete;

    T* Get() const { return m_Object; }
    T* operator->() const { return m_Object; }
    T& operator*() const { return *m_Object; }

private:
    T* m_Object;
};
} // namespace TextureTests
