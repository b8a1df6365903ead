#pragma once
// Passes that draw a set of objects for something other than the camera's image: their depth
// (each material's shadow-caster pass, into the camera's depth texture) or their appearance under
// a replacement shader (the sub-shader of the replacement whose tag has the value the object's
// own shader gives that tag; the camera's depth-normals texture uses the tag "RenderType").
//
// Two passes take the visible nodes of a cull (the camera's depth textures), two take render
// objects (the render loops). Each collects items, sorts them and draws them:
// - depth items sort by a packed key (sub-shader, static batch, view depth, material) and draw
//   through a batch renderer, the pass set up only when the material, shader, sub-shader, level
//   of detail fade or property block changes; transparent materials (queue above 2500) and
//   sub-shaders without a shadow caster are left out;
// - replacement items sort by sorting key, then the packed key, then priority, and each draws
//   every pass of its sub-shader on its own; a material whose shader has no value for the tag,
//   or whose value no sub-shader of the replacement carries, is left out.
// The depth passes draw with the hard directional shadow keywords and a zero shadow bias, the
// pass context's keywords put back after; the replacement passes sort priority descending and
// draw a missing material with the default one.
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Foundation/Math/Matrix4x4.h"

class CullResults;
class RuntimeShader;
class Shader;
struct RenderObjectData;
namespace Tintral
{
class ShaderPassContext;
}

// A replacement shader and the interned ID of its tag (-1: none, every object takes sub-shader 0).
struct ReplacementShader
{
    Shader* shader = nullptr;
    int tag = -1;
};

// The cull's replacement shader (a loaded shader only) with its tag; none without one.
ReplacementShader GetCullReplacement(const CullResults& results);

// The sub-shader an object draws with: without a replacement the shader's active one; with a
// replacement and no tag 0; otherwise the first sub-shader of the replacement whose tag has the
// value the shader's active sub-shader gives it, -1 when the shader has no value or none matches.
int GetReplacementSubShaderIndex(const RuntimeShader& shader, const RuntimeShader* replacement, int tag);

// The visible nodes' depth with their shadow-caster passes (renderers skipped by object passes
// are left out), seen through the view matrix.
void RenderNodesDepthTexture(const CullResults& results, const Matrix4x4f& view, const ReplacementShader& replacement,
                             bool disableDynamicBatching, Tintral::ShaderPassContext& context);
// The visible nodes drawn with the replacement shader chosen by the tag (empty: no tag).
void RenderNodesDepthNormalsTexture(const CullResults& results, const Matrix4x4f& view, Shader& replacement,
                                    const std::string& tag, Tintral::ShaderPassContext& context);
// The same two over render objects (their own distance as depth).
void RenderObjectsDepth(const std::vector<RenderObjectData>& objects, const Matrix4x4f& view,
                        const ReplacementShader& replacement, bool disableDynamicBatching,
                        Tintral::ShaderPassContext& context);
void RenderObjectsWithReplacement(const std::vector<RenderObjectData>& objects, const Matrix4x4f& view,
                                  Shader& replacement, const std::string& tag, Tintral::ShaderPassContext& context);

// The depth item key: bits 31-27 the sub-shader, 26-19 the static batch, 18-9 the top ten bits
// of the depth's float word (sign, exponent, first mantissa bit), 8-4 bits 1-5 of the material's
// instance ID.
uint32_t MakeObjectPassKey(int subShader, int staticBatchIndex, float depth, int materialInstanceID);
