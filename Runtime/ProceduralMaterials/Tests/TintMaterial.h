#pragma once
// A procedural material made in memory for tests: a package of one 4 x 4 output (UID 100) that
// shows the colour input "tint" (UID 3, clamped to [0, 1]), with the size and seed inputs; one
// RAW texture "albedo"; the material readable and generated at load. The classes must be
// registered and the system made before one is built (EnsureClassesAndSystem).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>
#include "External/ProceduralKit/ProceduralPackage.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ProceduralMaterials/ProceduralMaterial.h"
#include "Runtime/ProceduralMaterials/ProceduralMaterialsClasses.h"
#include "Runtime/ProceduralMaterials/ProceduralTexture.h"
#include "Runtime/ProceduralMaterials/SubstanceArchive.h"
#include "Runtime/ProceduralMaterials/SubstanceSystem.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Texture.h"
#include "Tests/StandInClasses/StandInClasses.h"

namespace ProceduralTests
{
// Registers the classes once per process; the procedural-texture system is made with them.
inline void EnsureClassesAndSystem()
{
    RunStaticInitializers();
    if (Object::ClassIDToRTTI(ClassID(GameObject)) == nullptr)
    {
        RegisterProceduralMaterialsClasses();
        RegisterTextureClasses();
        RegisterShaderClasses();
        FillEmptyClassRowsWithStandIns();
        RegisterAllCoreClasses();
        Object::InitializeAllClasses();
        Kavri::GameObject::InitializeMessageIdentifiers();
        Object::CallInitializeClass();
        Kavri::GameObject::InitializeMessageHandlers();
        Object::CallPostInitializeClass();
    }
    ASSERT_NE(GetSubstanceSystem(), nullptr);
}

// Waits until the material's requested generation is done and uploads what it produced.
inline void GenerateNow(ProceduralMaterial* material)
{
    GetSubstanceSystem()->WaitForAll();
    GetSubstanceSystem()->WaitForMaterial(material);
    GetSubstanceSystem()->Update(false);
}

// The first pixel of a readable texture's copy (which refuses a block too small for it).
inline ColorRGBA32 FirstPixelOf(ProceduralTexture* texture)
{
    int width = std::max(1, texture->GetDataWidth()), height = std::max(1, texture->GetDataHeight());
    std::vector<ColorRGBA32> pixels(size_t(width * height));
    EXPECT_TRUE(texture->GetPixels32(0, 0, width, height, pixels.data()));
    EXPECT_FALSE(texture->GetPixels32(0, 0, width - 1, height, pixels.data()));
    return pixels[0];
}

inline std::array<int, 4> Channels(ColorRGBA32 c) { return {c.r, c.g, c.b, c.a}; }

inline std::vector<uint8_t> TintPackage()
{
    using namespace ProceduralKit;
    Package package;
    InputDecl size{1, kInputInt2, false, "$outputsize", {2, 2, 0, 0}};
    InputDecl seed{2, kInputInt1, false, "$randomseed", {}};
    InputDecl tint{3, kInputFloat4, false, "tint", {1, 0, 0, 1}, 0, 1};
    package.inputs = {size, seed, tint};
    Node node;
    node.kind = NodeKind::Constant;
    for (uint8_t i = 0; i < 4; ++i)
        node.bindings.push_back({i, i, 3});
    package.nodes = {node};
    package.outputs = {{100, 0, "albedo"}};
    return WritePackage(package);
}

inline SubstanceInput MakeInput(const char* name, int internalType, uint32_t uid, uint32_t index,
                                std::array<float, 4> value)
{
    SubstanceInput input;
    input.name = name;
    input.internalType = internalType;
    input.internalIdentifier = uid;
    input.internalIndex = index;
    for (size_t i = 0; i < 4; ++i)
        input.value.scalar[i] = value[i];
    input.alteredTexturesUID = {100};
    return input;
}

template<class T> T* MakeObject()
{
    auto* object = static_cast<T*>(Object::Produce(T::GetClassIDStatic()));
    object->Reset();
    return object;
}

struct TintMaterial
{
    SubstanceArchive* archive = MakeObject<SubstanceArchive>();
    ProceduralTexture* texture = MakeObject<ProceduralTexture>();
    ProceduralMaterial* material = MakeObject<ProceduralMaterial>();

    TintMaterial()
    {
        archive->SetPackageData(TintPackage());
        texture->SetName("albedo");
        texture->SetSubstanceTextureUID(uint64_t(100) << 32);
        texture->SetFormat(kProceduralRawAlpha);
        texture->AwakeFromLoad(kDefaultAwakeFromLoad);
        material->Inputs() = {MakeInput("$outputsize", 8, 1, 0, {2, 2, 0, 0}), MakeInput("$randomseed", 4, 2, 1, {}),
                              MakeInput("tint", 3, 3, 2, {1, 0, 0, 1})};
        SubstanceInput& tint = material->Inputs()[2];
        tint.flags |= kInputClamped;
        tint.minimum = 0;
        tint.maximum = 1;
        material->SetReadable(true);
        material->SetStoredReferences(archive, {texture}, kSubstanceGenerate);
    }
    ~TintMaterial()
    {
        DestroySingleObject(material);
        DestroySingleObject(texture);
        DestroySingleObject(archive);
    }
    TintMaterial(const TintMaterial&) = delete;
    TintMaterial& operator=(const TintMaterial&) = delete;
};
} // namespace ProceduralTests
