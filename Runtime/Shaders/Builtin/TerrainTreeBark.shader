// The bark of a terrain's mesh trees: opaque, lit per vertex by the ambient sky and the terrain's
// tree lights, bent by the wind zones, scaled and tinted per tree and squashed while the tree
// fades into its billboard (the per-tree values come from the terrain's tree renderer), and cast
// as drawn by its shadow caster pass. Its imposter shader draws the prototype into the terrain's
// billboard texture.
// The body is TerrainTree.glslinc, written once for OpenGL, OpenGL ES 2.0 and OpenGL ES 3.0.
Shader "Nature/Soft Occlusion Bark" {
    Properties {
        _Color ("Main Color", Color) = (1, 1, 1, 1)
        _MainTex ("Main Texture", 2D) = "white" {}
    }
    SubShader {
        Tags { "Queue" = "Geometry" "IgnoreProjector" = "True" "RenderType" = "TreeOpaque" }
        Pass {
            Program "vp" {
                SubProgram "opengl " { "!!GLSL
#define TREE_BARK
#include \"TerrainTree.glslinc\"
" }
                SubProgram "gles " { "!!GLES
#include \"GLESPrelude.glslinc\"
#define TREE_BARK
#include \"TerrainTree.glslinc\"
" }
                SubProgram "gles3 " { "!!GLES3
#version 300 es
#include \"GLESPrelude.glslinc\"
#define TREE_BARK
#include \"TerrainTree.glslinc\"
" }
            }
        }
        Pass {
            Name "SHADOWCASTER"
            Tags { "LightMode" = "ShadowCaster" }
            Program "vp" {
                SubProgram "opengl " { "!!GLSL
#include \"TerrainTreeShadowCaster.glslinc\"
" }
                SubProgram "gles " { "!!GLES
#include \"GLESPrelude.glslinc\"
#include \"TerrainTreeShadowCaster.glslinc\"
" }
                SubProgram "gles3 " { "!!GLES3
#version 300 es
#include \"GLESPrelude.glslinc\"
#include \"TerrainTreeShadowCaster.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SHADOWS_CUBE" } "!!GLSL
#define SHADOWS_CUBE
#include \"TerrainTreeShadowCaster.glslinc\"
" }
                SubProgram "gles " { Keywords { "SHADOWS_CUBE" } "!!GLES
#define SHADOWS_CUBE
#include \"GLESPrelude.glslinc\"
#include \"TerrainTreeShadowCaster.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SHADOWS_CUBE" } "!!GLES3
#version 300 es
#define SHADOWS_CUBE
#include \"GLESPrelude.glslinc\"
#include \"TerrainTreeShadowCaster.glslinc\"
" }
            }
        }
    }
    Dependency "BillboardShader" = "Hidden/Nature/Soft Occlusion Bark Imposter"
    Fallback Off
}
