/*
 * Holds the built-in shader property names as four constant tables, for object matrices, vectors,
 * matrices and textures, where a name's position is its built-in index. Two alias tables map
 * further spellings to positions in the vector and matrix tables by plain number. Nothing ties
 * those numbers to the tables at compile time, so inserting, removing or moving a name means
 * correcting the aliases behind it, along with whatever else relies on the order. The element
 * counts are derived from the arrays and follow by themselves.
 */
#include "Runtime/Shaders/BuiltinPropertyNamesInternal.h"

// Primary names in built-in index order (the device's built-in value block follows them).
extern const char* const kBuiltinObjectMatrixNames[] = {
    "glstate_matrix_mvp", "glstate_matrix_modelview0", "_Object2World", "_World2Object",
    "glstate_matrix_transpose_modelview0", "glstate_matrix_invtrans_modelview0", "_glesNormalMatrix",
};
// The first 32 entries are four runs of eight: light colors at 0 to 7, positions at 8 to 15, spot
// directions at 16 to 23 and attenuations at 24 to 31. Light n is therefore at the start of a run
// plus n, for example kavri_LightAtten2 at 24 + 2 = 26, and kBuiltinVectorAliases depends on this.
// Similar spellings are separate entries: kavri_LightColor0 is 0, while _LightColor0 is 34. A
// dotted name such as "_glesFrontMaterial.ambient" is one whole string.
extern const char* const kBuiltinVectorNames[] = {
    "kavri_LightColor0", "kavri_LightColor1", "kavri_LightColor2", "kavri_LightColor3", "kavri_LightColor4",
    "kavri_LightColor5", "kavri_LightColor6", "kavri_LightColor7", "kavri_LightPosition0",
    "kavri_LightPosition1", "kavri_LightPosition2", "kavri_LightPosition3", "kavri_LightPosition4",
    "kavri_LightPosition5", "kavri_LightPosition6", "kavri_LightPosition7", "kavri_SpotDirection0",
    "kavri_SpotDirection1", "kavri_SpotDirection2", "kavri_SpotDirection3", "kavri_SpotDirection4",
    "kavri_SpotDirection5", "kavri_SpotDirection6", "kavri_SpotDirection7", "kavri_LightAtten0",
    "kavri_LightAtten1", "kavri_LightAtten2", "kavri_LightAtten3", "kavri_LightAtten4", "kavri_LightAtten5",
    "kavri_LightAtten6", "kavri_LightAtten7", "glstate_lightmodel_ambient", "_WorldSpaceLightPos0",
    "_LightColor0", "_WorldSpaceCameraPos", "_ProjectionParams", "_ScreenParams", "_ZBufferParams",
    "kavri_OrthoParams", "_LightPositionRange", "kavri_Ambient", "kavri_LightmapFade", "_ShadowOffsets0",
    "_ShadowOffsets1", "_ShadowOffsets2", "_ShadowOffsets3", "_LightShadowData", "kavri_LightShadowBias",
    "_LightSplitsNear", "_LightSplitsFar", "kavri_ShadowSplitSpheres0", "kavri_ShadowSplitSpheres1",
    "kavri_ShadowSplitSpheres2", "kavri_ShadowSplitSpheres3", "kavri_ShadowSplitSqRadii",
    "kavri_ShadowCascadeScales", "kavri_ShadowFadeCenterAndType", "kavri_LODFade", "kavri_LightmapST",
    "kavri_DynamicLightmapST", "kavri_SHAr", "kavri_SHAg", "kavri_SHAb", "kavri_SHBr", "kavri_SHBg",
    "kavri_SHBb", "kavri_SHC", "_Time", "_SinTime", "_CosTime", "_PiTime", "kavri_DeltaTime",
    "kavri_4LightPosX0", "kavri_4LightPosY0", "kavri_4LightPosZ0", "kavri_4LightAtten0", "kavri_FogStart",
    "kavri_FogEnd", "kavri_FogDensity", "kavri_FogColor", "kavri_FogParams", "kavri_ColorSpaceGrey",
    "kavri_ColorSpaceDouble", "kavri_ColorSpaceLuminance", "kavri_LightGammaCorrectionConsts",
    "kavri_NPOTScale", "kavri_CameraWorldClipPlanes0", "kavri_CameraWorldClipPlanes1",
    "kavri_CameraWorldClipPlanes2", "kavri_CameraWorldClipPlanes3", "kavri_CameraWorldClipPlanes4",
    "kavri_CameraWorldClipPlanes5", "kavri_AmbientSky", "kavri_AmbientEquator", "kavri_AmbientGround",
    "kavri_ColorSpaceDielectricSpec", "_PlanarReflection0", "_PlanarReflection1", "_PlanarReflection2",
    "_PlanarReflectionTangent0", "_PlanarReflectionTangent1", "_PlanarReflectionTangent2",
    "_PlanarReflectionBiTangent0", "_PlanarReflectionBiTangent1", "_PlanarReflectionBiTangent2",
    "white_TexelSize", "black_TexelSize", "red_TexelSize", "gray_TexelSize", "grey_TexelSize",
    "grayscaleRamp_TexelSize", "greyscaleRamp_TexelSize", "bump_TexelSize", "blackCube_TexelSize",
    "lightmap_TexelSize", "kavri_Lightmap_TexelSize", "kavri_LightmapInd_TexelSize",
    "kavri_DynamicLightmap_TexelSize", "kavri_DynamicLightmapDirectionality_TexelSize",
    "_LightTextureB0_TexelSize", "_GUIClipTexture_TexelSize", "_DitherMaskLOD_TexelSize",
    "_DitherMaskLOD2D_TexelSize", "kavri_RandomRotation16_TexelSize", "kavri_NHxRoughness_TexelSize",
    "kavri_SpecCube_TexelSize", "white_HDR", "black_HDR", "red_HDR", "gray_HDR", "grey_HDR",
    "grayscaleRamp_HDR", "greyscaleRamp_HDR", "bump_HDR", "blackCube_HDR", "lightmap_HDR",
    "kavri_Lightmap_HDR", "kavri_LightmapInd_HDR", "kavri_DynamicLightmap_HDR",
    "kavri_DynamicLightmapDirectionality_HDR", "_LightTextureB0_HDR", "_GUIClipTexture_HDR",
    "_DitherMaskLOD_HDR", "_DitherMaskLOD2D_HDR", "kavri_RandomRotation16_HDR", "kavri_NHxRoughness_HDR",
    "kavri_SpecCube0_HDR", "kavri_SpecCube0_BoxMax", "kavri_SpecCube0_BoxMin",
    "kavri_SpecCube0_ProbePosition", "kavri_SpecCube1_HDR", "kavri_SpecCube1_BoxMax",
    "kavri_SpecCube1_BoxMin", "kavri_SpecCube1_ProbePosition", "_glesFFColor", "_glesTextureEnvColor0",
    "_glesTextureEnvColor1", "_glesTextureEnvColor2", "_glesTextureEnvColor3", "_glesTextureST0",
    "_glesTextureST1", "_glesTextureST2", "_glesTextureST3", "_glesFrontMaterial.emission",
    "_glesFrontMaterial.ambient", "_glesFrontMaterial.diffuse", "_glesFrontMaterial.specular",
    "_glesFrontMaterial.shininess", "_glesAlphaTestReference", "_glesFogColor", "_glesFogParams",
    "_glesLightColor0", "_glesLightColor1", "_glesLightColor2", "_glesLightColor3", "_glesLightColor4",
    "_glesLightColor5", "_glesLightColor6", "_glesLightColor7",
};
// The shadow matrices take four places in a row, 5 to 8. The first is spelled without a digit, so
// _World2Shadow is 5 and _World2Shadow1 is 6; kBuiltinMatrixAliases refers to these positions.
extern const char* const kBuiltinMatrixNames[] = {
    "kavri_MatrixV", "glstate_matrix_projection", "kavri_MatrixVP", "_WorldToCamera", "_CameraToWorld",
    "_World2Shadow", "_World2Shadow1", "_World2Shadow2", "_World2Shadow3", "_Projector", "_ProjectorDistance",
    "_ProjectorClip", "_GUIClipTextureMatrix", "_LightMatrix0", "kavri_CameraProjection",
    "kavri_CameraInvProjection",
};
// Positions here agree with the _TexelSize and _HDR runs of the vector table only for the first
// thirteen names, white to kavri_DynamicLightmap. After that the lists differ, so an offset into
// one must not be used for the other. "gray" and "grey" are two entries with their own indices, 3
// and 4, and not aliases.
extern const char* const kBuiltinTextureNames[] = {
    "white", "black", "red", "gray", "grey", "grayscaleRamp", "greyscaleRamp", "bump", "blackCube",
    "lightmap", "kavri_Lightmap", "kavri_LightmapInd", "kavri_DynamicLightmap", "kavri_DynamicDirectionality",
    "kavri_DynamicNormal", "_DitherMaskLOD", "_DitherMaskLOD2D", "kavri_RandomRotation16",
    "kavri_NHxRoughness", "kavri_SpecCube0", "kavri_SpecCube1", "_PlanarReflectionTex0",
    "_PlanarReflectionTex1", "_PlanarReflectionTex2",
};

// The counts are computed here because the header declares the arrays without a size, and sizeof
// needs the complete type. They are constant expressions, so they are set before dynamic
// initializers run in other files.
const int kBuiltinObjectMatrixNameCount = int(sizeof(kBuiltinObjectMatrixNames) / sizeof(kBuiltinObjectMatrixNames[0]));
const int kBuiltinVectorNameCount = int(sizeof(kBuiltinVectorNames) / sizeof(kBuiltinVectorNames[0]));
const int kBuiltinMatrixNameCount = int(sizeof(kBuiltinMatrixNames) / sizeof(kBuiltinMatrixNames[0]));
const int kBuiltinTextureNameCount = int(sizeof(kBuiltinTextureNames) / sizeof(kBuiltinTextureNames[0]));

// Extra names that intern to a built-in index; the name read back is the primary one.
const BuiltinNameAlias kBuiltinVectorAliases[] = {
    {"glstate_light0_diffuse", 0}, {"glstate_light1_diffuse", 1}, {"glstate_light2_diffuse", 2}, {"glstate_light3_diffuse", 3},
    {"glstate_light0_position", 8}, {"glstate_light1_position", 9}, {"glstate_light2_position", 10}, {"glstate_light3_position", 11},
    {"glstate_light0_attenuation", 24}, {"glstate_light1_attenuation", 25}, {"glstate_light2_attenuation", 26},
    {"glstate_light3_attenuation", 27}, {"glstate_light0_spotDirection", 16}, {"glstate_light1_spotDirection", 17},
    {"glstate_light2_spotDirection", 18}, {"glstate_light3_spotDirection", 19}};
// The spellings with and without the 0 both lead to index 5, the primary name _World2Shadow. From
// there the digit n maps to 5 + n, so kavri_World2Shadow3 gives 8.
const BuiltinNameAlias kBuiltinMatrixAliases[] = {
    {"kavri_World2Shadow", 5}, {"kavri_World2Shadow0", 5}, {"kavri_World2Shadow1", 6},
    {"kavri_World2Shadow2", 7}, {"kavri_World2Shadow3", 8}};
// Counts aliases, not vectors: 16 entries, for lights 0 to 3 of each run of eight.
const int kBuiltinVectorAliasCount = int(sizeof(kBuiltinVectorAliases) / sizeof(kBuiltinVectorAliases[0]));
const int kBuiltinMatrixAliasCount = int(sizeof(kBuiltinMatrixAliases) / sizeof(kBuiltinMatrixAliases[0]));
