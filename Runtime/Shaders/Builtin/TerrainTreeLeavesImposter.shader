// The leaves as the terrain's imposter camera draws them into the billboard texture: the
// prototype at the origin, unscaled and upright, both faces, the alpha scaled by _HalfOverCutoff
// (0.5 over the material's cutoff) so that the billboard shader cuts at one half where the
// leaves cut at their cutoff.
// The body is TerrainTree.glslinc, written once for OpenGL, OpenGL ES 2.0 and OpenGL ES 3.0.
Shader "Hidden/Nature/Soft Occlusion Leaves Imposter" {
    Properties {
        _Color ("Main Color", Color) = (1, 1, 1, 1)
        _MainTex ("Main Texture", 2D) = "white" {}
        _HalfOverCutoff ("0.5 / alpha cutoff", Float) = 1
    }
    SubShader {
        Tags { "Queue" = "AlphaTest" "IgnoreProjector" = "True" "RenderType" = "TreeTransparentCutout" }
        Pass {
            Cull Off
            Program "vp" {
                SubProgram "opengl " { "!!GLSL
#define TREE_LEAVES
#define TREE_IMPOSTER
#include \"TerrainTree.glslinc\"
" }
                SubProgram "gles " { "!!GLES
#include \"GLESPrelude.glslinc\"
#define TREE_LEAVES
#define TREE_IMPOSTER
#include \"TerrainTree.glslinc\"
" }
                SubProgram "gles3 " { "!!GLES3
#version 300 es
#include \"GLESPrelude.glslinc\"
#define TREE_LEAVES
#define TREE_IMPOSTER
#include \"TerrainTree.glslinc\"
" }
            }
        }
    }
    Fallback Off
}
