/*
 * Lists, for each terrain record, the fields that are stored, in their stored order and under
 * their stored names. One template per record serves whichever transfer function is passed in, so
 * the same list holds for each of them. Members left out of a list exist at run time only, and
 * only the detail prototype carries a version and converts older data.
 */
#include "Runtime/Terrain/TerrainStoredTypes.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"

template<class TransferFunction> void SplatPrototype::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(texture, "texture");
    transfer.Transfer(normalMap, "normalMap");
    transfer.Transfer(tileSize, "tileSize");
    transfer.Transfer(tileOffset, "tileOffset");
    transfer.Transfer(specularMetallic, "specularMetallic");
}

// The mesh vectors are not transferred. The conversion at the end needs the prototype reference,
// so it must stay behind that transfer.
template<class TransferFunction> void DetailPrototype::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(prototype, "prototype");
    transfer.Transfer(prototypeTexture, "prototypeTexture");
    transfer.Transfer(minWidth, "minWidth");
    transfer.Transfer(maxWidth, "maxWidth");
    transfer.Transfer(minHeight, "minHeight");
    transfer.Transfer(maxHeight, "maxHeight");
    transfer.Transfer(noiseSpread, "noiseSpread");
    transfer.Transfer(bendFactor, "bendFactor");
    transfer.Transfer(healthyColor, "healthyColor");
    transfer.Transfer(dryColor, "dryColor");
    transfer.Transfer(lightmapFactor, "lightmapFactor");
    transfer.Transfer(renderMode, "renderMode");
    transfer.Transfer(usePrototypeMesh, "usePrototypeMesh");
    // The first version had no switch: a layer was a mesh layer when its prototype existed.
    if (transfer.IsOldVersion(1))
        usePrototypeMesh = PPtrToObject(prototype.GetInstanceID()) != nullptr ? 1 : 0;
}

// The dirty mark is not stored. The two arrays belong together: two layers on 16 x 16 samples make
// 2 * 256 = 512 counts.
template<class TransferFunction> void DetailPatch::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(bounds, "bounds");
    transfer.Transfer(layerIndices, "layerIndices");
    transfer.Transfer(numberOfObjects, "numberOfObjects");
}

template<class TransferFunction> void TreePrototype::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(prefab, "prefab");
    transfer.Transfer(bendFactor, "bendFactor");
}

// Stores 12 + 3 * 4 + 2 * 4 + 4 = 36 bytes; cameraDistanceSq is left out.
template<class TransferFunction> void TreeInstance::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(position, "position");
    transfer.Transfer(widthScale, "widthScale");
    transfer.Transfer(heightScale, "heightScale");
    transfer.Transfer(rotation, "rotation");
    transfer.Transfer(color, "color");
    transfer.Transfer(lightmapColor, "lightmapColor");
    transfer.Transfer(index, "index");
}

// The template bodies are visible only in this source file, so a new record type needs its own
// line here.
INSTANTIATE_OBJECT_TRANSFER(SplatPrototype)
INSTANTIATE_OBJECT_TRANSFER(DetailPrototype)
INSTANTIATE_OBJECT_TRANSFER(DetailPatch)
INSTANTIATE_OBJECT_TRANSFER(TreePrototype)
INSTANTIATE_OBJECT_TRANSFER(TreeInstance)
