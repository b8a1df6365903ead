#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/GfxDevice/GfxDeviceHooks.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/Textures/ImageOperations.h"
#include "Runtime/Textures/ImageReadback.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/SparseTexture.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Textures/VideoCapture/VideoCaptureBackend.h"
#include "Runtime/Textures/WebCamTexture.h"

void RegisterClass_Texture();
void RegisterClass_Texture2D();
void RegisterClass_Cubemap();
void RegisterClass_Texture3D();
void RegisterClass_SparseTexture();
void RegisterClass_RenderTexture();
void RegisterClass_WebCamTexture();
void RegisterClass_BaseVideoTexture();

namespace
{
void DescribeTextureForEnvironment(const Texture& texture, TexEnvTextureInfo& out)
{
    out.texture = texture.GetTextureID();
    out.dimension = texture.GetDimension();
    out.uvScaleX = texture.GetUVScaleX();
    out.uvScaleY = texture.GetUVScaleY();
    out.mipBias = texture.GetMipMapBias();
    out.texelSizeX = texture.GetTexelSizeX();
    out.texelSizeY = texture.GetTexelSizeY();
    out.width = texture.GetGLWidth();
    out.height = texture.GetGLHeight();
    out.decodeValues =
        GetTextureDecodeValues(texture.GetUsageMode(), texture.GetActiveTextureColorSpace() == kLinearColorSpace, 1.0f);
}

void AddTextureEnvironmentUser(Texture& texture, TextureEnvironmentLink& user) { texture.AddTexEnvUser(&user); }

void RemoveTextureEnvironmentUser(Texture& texture, TextureEnvironmentLink& user, int index)
{
    texture.RemoveTexEnvUser(&user, index);
}

void ReloadAllTexturesAfterReset() { Texture::ReloadAll(true, true, false, true); }

void ReleaseAllRenderTextures() { RenderTexture::ReleaseAll(); }

Texture* ResolveTextureInstanceID(int instanceID) { return PPtr<Texture>(instanceID); }

int GetTextureInstanceID(const Texture& texture) { return texture.GetInstanceID(); }
}

void RegisterTextureClasses()
{
    // Material texture properties (texture environments, in the shader layer) learn about
    // textures through these.
    TextureEnvironmentHooks& environments = GetTextureEnvironmentHooks();
    environments.describeTexture = &DescribeTextureForEnvironment;
    environments.addUser = &AddTextureEnvironmentUser;
    environments.removeUser = &RemoveTextureEnvironmentUser;
    environments.resolveTexture = &ResolveTextureInstanceID;
    environments.getInstanceID = &GetTextureInstanceID;

    // The whole texture family, so that every object of class 27 or derived is a Texture (the
    // procedural textures belong to the procedural materials, movie textures to the audio
    // module).
    SetClassRegistrations({
        {ClassID(Texture), &RegisterClass_Texture},
        {ClassID(Texture2D), &RegisterClass_Texture2D},
        {ClassID(RenderTexture), &RegisterClass_RenderTexture},
        {ClassID(Cubemap), &RegisterClass_Cubemap},
        {ClassID(Texture3D), &RegisterClass_Texture3D},
        {ClassID(SparseTexture), &RegisterClass_SparseTexture},
        {ClassID(BaseVideoTexture), &RegisterClass_BaseVideoTexture},
        {ClassID(WebCamTexture), &RegisterClass_WebCamTexture},
    });
    // A device reset or change releases the render textures' surfaces and reloads textures.
    GetGfxDeviceHooks().releaseAllRenderTextures = &ReleaseAllRenderTextures;
    GetGfxDeviceHooks().reloadAllTextures = &ReloadAllTexturesAfterReset;
    // Devices read their targets back into images, and decode the compressed formats their
    // drivers lack, through the texture layer's conversions.
    GetGfxDeviceHooks().readPixelsIntoImage = &ReadPixelsIntoImage;
    GetGfxDeviceHooks().decompressTextureLevel = &DecompressTextureLevelToRGBA32;
    // The platform's capture devices behind the web camera textures.
    if (GetVideoCaptureBackendHooks().createBackend == nullptr)
        GetVideoCaptureBackendHooks().createBackend = &CreateV4L2VideoCaptureBackend;
}
