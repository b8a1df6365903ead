#pragma once
// SparseTexture (class 171): a large 2D texture that exists on the device only in tiles. It
// creates the device object, answers the device's tile size and uploads or clears single tiles;
// it keeps no pixels in memory, and a device reset leaves it uninitialised until a script
// initialises it again.
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Textures/Texture.h"

class SparseTexture : public Texture
{
    REGISTER_CLASS(SparseTexture, Texture)
    DECLARE_OBJECT_SERIALIZE(SparseTexture)

public:
    SparseTexture(MemLabelId label, ObjectCreationMode mode);
    ~SparseTexture() override;

    int GetDimension() const override { return kTexDim2D; }
    bool ExtractImage(ImageReference&, int) const override { return false; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return m_MipCount > 1; }
    int CountMipmaps() const override { return m_MipCount; }
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override {}
    void MainThreadCleanup() override;

    // mipCount -1: the whole chain.
    bool InitTexture(int width, int height, int format, int mipCount, bool linear);
    bool IsInitialized() const { return m_Initialized; }
    int GetTileWidth() const { return m_TileWidth; }
    int GetTileHeight() const { return m_TileHeight; }
    int GetFormat() const { return m_Format; }
    // A null data pointer clears (unloads) the tile.
    void UploadTile(int tileX, int tileY, int mip, const uint8_t* data, int dataSize);
    void UploadTileColor32(int tileX, int tileY, int mip, const ColorRGBA32* colours, int count);

private:
    bool TileUploadErrorCheck(int tileX, int tileY, int mip) const;
    void GetUploadTileSize(int mip, int& width, int& height) const;
    void DestroyDeviceObject();

    int m_Width = 0;
    int m_Height = 0;
    int m_MipCount = 1;
    int m_TileWidth = 1;
    int m_TileHeight = 1;
    int m_Format = kTexFormatARGB32;
    bool m_Initialized = false;
};
