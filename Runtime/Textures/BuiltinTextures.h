#pragma once
// The textures that always exist once the device does: plain white, black, grey and red
// defaults of material texture properties, a flat normal map, lookup tables (light attenuation,
// halo, specular NHxRoughness, a grey ramp), level-of-detail dither masks, a random rotation
// texture for shadow filtering and default 2D, 3D and cube textures for unbound slots. They are
// generated pixel by pixel as hidden engine objects (hide flags 61), bound to the device's
// built-in texture properties, and handed out by the getters below.
#include <cstdint>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"

class Cubemap;
class Rand;
class Texture2D;
class Texture3D;

// Makes every built-in texture and binds the device's built-in texture properties; only the
// first call does anything (until DestroyBuiltinTextures).
void CreateBuiltinTextures();
// Destroys the built-in textures (shutdown); a later CreateBuiltinTextures makes them again.
void DestroyBuiltinTextures();

// Null when the texture does not exist (not made yet, or destroyed).
Texture2D* GetWhiteTexture();
Texture2D* GetBlackTexture();
Texture2D* GetAttenuationTexture();
Texture2D* GetHaloTexture();
Cubemap* GetBlackCubeTexture();
TextureID GetBlackTextureID();
TextureID GetBlackCubeTextureID();
// The default texture of a dimension for unbound slots: 2D, 3D, cube, and "any" (the 2D one);
// 0 for the other dimensions, for 3D without device support and while the textures do not
// exist. CreateBuiltinTextures hands it to the shader layer's texture environments, which
// bind it for a texture property left without a texture.
TextureID GetDefaultTextureID(int dimension);

// A texture of the kind with a new instance ID, reset and awoken with the mode.
Texture2D* NewTexture2DObject(AwakeFromLoadMode mode, MemLabelId label);
Texture3D* NewTexture3DObject(AwakeFromLoadMode mode, MemLabelId label);
Cubemap* NewCubemapObject(AwakeFromLoadMode mode, MemLabelId label);

// One xorshift step as a float in [0, 1]: the low 23 bits times 2^-23.
float Random01(Rand& random);

// The light attenuation over the normalised squared distance: 1 / (1 + 25 d), faded linearly to 0
// between 0.64 and 1.
float LightAttenuateNormalized(float distanceSqr);
