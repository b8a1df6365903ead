#pragma once
// Stand-ins for the texture kinds not built yet (procedural textures): each
// derives from the real texture base, so that every object of class 27
// or derived is a Texture, and answers the least a texture must (no pixels, not on the device).
// Their own work replaces them: same name, class ID and base.
#include "Runtime/Textures/Texture.h"

#define DECLARE_TEXTURE_STAND_IN(TYPE, PARENT, REGISTER_MACRO) \
    class TYPE : public PARENT \
    { \
        REGISTER_MACRO(TYPE, PARENT) \
        DECLARE_OBJECT_SERIALIZE(TYPE) \
\
    public: \
        TYPE(MemLabelId label, ObjectCreationMode mode); \
        int GetDimension() const override { return kTexDim2D; } \
        bool ExtractImage(ImageReference&, int) const override { return false; } \
        int GetDataWidth() const override { return 0; } \
        int GetDataHeight() const override { return 0; } \
        int CountMipmaps() const override { return 1; } \
        void UnloadFromGfxDevice(bool) override {} \
        void UploadToGfxDevice() override {} \
    };

DECLARE_TEXTURE_STAND_IN(ProceduralTexture, Texture, REGISTER_CLASS)
