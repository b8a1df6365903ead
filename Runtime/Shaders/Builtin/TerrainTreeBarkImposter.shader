// The bark as the terrain's imposter camera draws it into the billboard texture: the prototype
// at the origin, unscaled and upright, opaque (alpha 1), untinted (the billboard's vertex colour
// tints it).
// The body is TerrainTree.glslinc, written once for OpenGL, OpenGL ES 2.0 and OpenGL ES 3.0.
Shader "Hidden/Nature/Soft Occlusion Bark Imposter" {
    Properties {
        _Color ("Main Color", Color) = (1, 1, 1, 1)
        _MainTex ("Main Texture", 2D) = "white" {}
        _HalfOverCutoff ("0.5 / alpha cutoff", Float) = 1
    }
    SubShader {
        Tags { "Queue" = "Geometry" "IgnoreProjector" = "True" "RenderType" = "TreeOpaque" }
        Pass {
            Program "vp" {
                SubProgram "opengl " { "!!GLSL
#define TREE_BARK
#define TREE_IMPOSTER
#include \"TerrainTree.glslinc\"
" }
                SubProgram "gles " { "!!GLES
#include \"GLESPrelude.glslinc\"
#define TREE_BARK
#define TREE_IMPOSTER
#include \"TerrainTree.glslinc\"
" }
                SubProgram "gles3 " { "!!GLES3
#version 300 es
#include \"GLESPrelude.glslinc\"
#define TREE_BARK
#define TREE_IMPOSTER
#include \"TerrainTree.glslinc\"
" }
            }
        }
    }
    Fallback Off
}
