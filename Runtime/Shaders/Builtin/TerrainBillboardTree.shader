// The billboards of a terrain's far mesh trees: each quad turned toward the camera and cut from
// the terrain's imposter texture (_MainTex), its per-camera vectors set by the terrain's tree
// renderer. The body is TerrainBillboardTree.glslinc, written once for OpenGL, OpenGL ES 2.0 and
// OpenGL ES 3.0. Both faces are drawn. Its shadow caster pass
// (TerrainBillboardTreeShadowCaster.glslinc) casts each quad turned toward the light, cut as it
// is drawn.
Shader "Hidden/TerrainEngine/BillboardTree" {
    Properties {
        _MainTex ("Imposter texture", 2D) = "white" {}
    }
    SubShader {
        Tags { "Queue" = "AlphaTest" "IgnoreProjector" = "True" "RenderType" = "TreeBillboard" }
        Pass {
            Cull Off
            Program "vp" {
                SubProgram "opengl " { "!!GLSL
#include \"TerrainBillboardTree.glslinc\"
" }
                SubProgram "gles " { "!!GLES
#include \"GLESPrelude.glslinc\"
#include \"TerrainBillboardTree.glslinc\"
" }
                SubProgram "gles3 " { "!!GLES3
#version 300 es
#include \"GLESPrelude.glslinc\"
#include \"TerrainBillboardTree.glslinc\"
" }
            }
        }
        Pass {
            Name "SHADOWCASTER"
            Tags { "LightMode" = "ShadowCaster" }
            Cull Off
            Program "vp" {
                SubProgram "opengl " { "!!GLSL
#include \"TerrainBillboardTreeShadowCaster.glslinc\"
" }
                SubProgram "gles " { "!!GLES
#include \"GLESPrelude.glslinc\"
#include \"TerrainBillboardTreeShadowCaster.glslinc\"
" }
                SubProgram "gles3 " { "!!GLES3
#version 300 es
#include \"GLESPrelude.glslinc\"
#include \"TerrainBillboardTreeShadowCaster.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SHADOWS_CUBE" } "!!GLSL
#define SHADOWS_CUBE
#include \"TerrainBillboardTreeShadowCaster.glslinc\"
" }
                SubProgram "gles " { Keywords { "SHADOWS_CUBE" } "!!GLES
#define SHADOWS_CUBE
#include \"GLESPrelude.glslinc\"
#include \"TerrainBillboardTreeShadowCaster.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SHADOWS_CUBE" } "!!GLES3
#version 300 es
#define SHADOWS_CUBE
#include \"GLESPrelude.glslinc\"
#include \"TerrainBillboardTreeShadowCaster.glslinc\"
" }
            }
        }
    }
    Fallback Off
}
