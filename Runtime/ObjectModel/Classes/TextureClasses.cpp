#include "Runtime/ObjectModel/Classes/TextureClasses.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"

IMPLEMENT_PLACEHOLDER_CLASS(Texture)
IMPLEMENT_PLACEHOLDER_CLASS(Texture2D)
IMPLEMENT_PLACEHOLDER_CLASS(RenderTexture)
IMPLEMENT_PLACEHOLDER_CLASS(Cubemap)
IMPLEMENT_PLACEHOLDER_CLASS(Texture3D)
IMPLEMENT_PLACEHOLDER_CLASS(SparseTexture)
