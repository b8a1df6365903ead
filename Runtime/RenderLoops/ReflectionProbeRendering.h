#pragma once
// The steps of a realtime reflection probe render: the scene drawn into a cube (or, for a card
// probe, a flat texture) through the manager's hidden probe camera, the cube's mip chain filtered
// into ever blurrier reflections ("Hidden/CubeBlur", "Hidden/CubeCopy"), and cubes blended or
// copied ("Hidden/CubeBlend"). Each face of each level is one immediate-mode quad whose corners
// carry the face's lookup directions. Main thread only.

class ReflectionProbe;
class RenderTexture;
class Texture;
struct ReflectionProbeTexturePair;
namespace Kavri
{
class Material;
}

// Faces of the mask into the pair's cube A: a cube probe (or none: the sky alone) through the
// cube path, a card probe through the flat path; other types draw nothing.
void RenderReflectionProbe(ReflectionProbeTexturePair& pair, ReflectionProbe* probe, int faceMask,
                           bool useOcclusionCulling);
void RenderReflectionProbeCube(ReflectionProbe* probe, RenderTexture& target, int faceMask, bool useOcclusionCulling);
void RenderReflectionProbeCard(ReflectionProbe& probe, RenderTexture& target, bool useOcclusionCulling);

// Filters the pair's cube A when it has mip levels (0 without drawing otherwise).
int ConvolveRealtimeProbe(ReflectionProbeTexturePair& pair, int skipCopy, int faceMask, int firstMip, int lastMip,
                          bool finalize);
// Blurs levels firstMip..lastMip (lastMip -1: every level) of the faces of the mask, A and B
// taking turns; with finalize, once the 1x1 level was reached, consolidates the chain in B and
// draws A's levels from it. -1 for a missing texture or filter shader; 1 when the chain is
// complete (the last level reached with face 5 in the mask); else 0.
int ConvolveReflectionCubemap(RenderTexture* a, RenderTexture* b, int skipCopy, int faceMask, int firstMip, int lastMip,
                              bool finalize);
// target = texA * t + texB * (1 - t) on every level of every face (texA = texB and t = 1 copies);
// false when "Hidden/CubeBlend" is missing.
bool BlendCubemaps(Texture* texA, Texture* texB, float t, RenderTexture& target);
// Draws every level of the faces of the mask into the target with pass 0 of the material
// ("_Level" = the level in the quad's property block).
void RenderCubeFacesWithMaterial(Kavri::Material* material, int faceMask, RenderTexture& target);
