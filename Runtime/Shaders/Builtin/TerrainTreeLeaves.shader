// The leaves of a terrain's mesh trees: cut where the texture's alpha is below _Cutoff, both faces
// drawn and lit from either side, otherwise as the bark (bent, scaled, tinted and squashed per
// tree); their shadow caster pass cuts them at _Cutoff too. Its imposter shader draws the
// prototype into the terrain's billboard texture.
// The body is TerrainTree.glslinc, written once for OpenGL, OpenGL ES 2.0 and OpenGL ES 3.0.
Shader "Nature/Soft Occlusion Leaves" {
    Properties {
        _Color ("Main Color", Color) = (1, 1, 1, 1)
        _MainTex ("Main Texture", 2D) = "white" {}
        _Cutoff ("Alpha cutoff", Range(0, 1)) = 0.5
    }
    SubShader {
        Tags { "Queue" = "AlphaTest" "IgnoreProjector" = "True" "RenderType" = "TreeTransparentCutout" }
        Pass {
            Cull Off
            Program "vp" {
                SubProgram "opengl " { "!!GLSL
#define TREE_LEAVES
#include \"TerrainTree.glslinc\"
" }
                SubProgram "gles " { "!!GLES
#include \"GLESPrelude.glslinc\"
#define TREE_LEAVES
#include \"TerrainTree.glslinc\"
" }
                SubProgram "gles3 " { "!!GLES3
#version 300 es
#include \"GLESPrelude.glslinc\"
#define TREE_LEAVES
#include \"TerrainTree.glslinc\"
" }
            }
        }
        Pass {
            Name "SHADOWCASTER"
            Tags { "LightMode" = "ShadowCaster" }
            Program "vp" {
                SubProgram "opengl " { "!!GLSL
#define TREE_LEAVES
#include \"TerrainTreeShadowCaster.glslinc\"
" }
                SubProgram "gles " { "!!GLES
#include \"GLESPrelude.glslinc\"
#define TREE_LEAVES
#include \"TerrainTreeShadowCaster.glslinc\"
" }
                SubProgram "gles3 " { "!!GLES3
#version 300 es
#include \"GLESPrelude.glslinc\"
#define TREE_LEAVES
#include \"TerrainTreeShadowCaster.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SHADOWS_CUBE" } "!!GLSL
#define SHADOWS_CUBE
#define TREE_LEAVES
#include \"TerrainTreeShadowCaster.glslinc\"
" }
                SubProgram "gles " { Keywords { "SHADOWS_CUBE" } "!!GLES
#define SHADOWS_CUBE
#include \"GLESPrelude.glslinc\"
#define TREE_LEAVES
#include \"TerrainTreeShadowCaster.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SHADOWS_CUBE" } "!!GLES3
#version 300 es
#define SHADOWS_CUBE
#include \"GLESPrelude.glslinc\"
#define TREE_LEAVES
#include \"TerrainTreeShadowCaster.glslinc\"
" }
            }
        }
    }
    Dependency "BillboardShader" = "Hidden/Nature/Soft Occlusion Leaves Imposter"
    Fallback Off
}
