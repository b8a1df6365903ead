#pragma once
// Texture3D (class 117): a volume texture with its pixels in one plain buffer (all levels, largest
// first; the slices of a level one after another), in one of the uncompressed formats 1 to 9.
// Scripts create it, fill it level by level and apply it; it is also loaded from files.
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Textures/Texture.h"

class Texture3D : public Texture
{
    REGISTER_CLASS(Texture3D, Texture)
    DECLARE_OBJECT_SERIALIZE(Texture3D)

public:
    Texture3D(MemLabelId label, ObjectCreationMode mode);
    ~Texture3D() override;

    int GetDimension() const override { return kTexDim3D; }
    bool ExtractImage(ImageReference& image, int imageIndex = 0) const override;
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    int GetDepth() const { return m_Depth; }
    int GetFormat() const { return m_Format; }
    bool HasMipMap() const override { return m_MipMap; }
    int CountMipmaps() const override;
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;
    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;

    bool InitTexture(int width, int height, int depth, int format, bool mipmaps);
    // Level mip read or written as one image of width w and height h x d (the slices stacked).
    bool GetPixels(ColorRGBAf* colours, int mip) const;
    void SetPixels(const ColorRGBAf* colours, int count, int mip);
    void Apply(bool updateMipmaps);
    void RebuildMipMap();

    const uint8_t* GetData() const { return m_Data; }
    uint32_t GetDataSize() const { return m_DataSize; }
    bool IsUploaded() const { return m_Uploaded; }

private:
    void UploadTexture(bool reupload);
    void FreeData();
    uint8_t* GetLevelData(int mip) const;

    int m_Width = 0;
    int m_Height = 0;
    int m_Depth = 0;
    int m_Format = kTexFormatARGB32;
    uint8_t* m_Data = nullptr;
    uint32_t m_DataSize = 0;
    bool m_Uploaded = false;
};
