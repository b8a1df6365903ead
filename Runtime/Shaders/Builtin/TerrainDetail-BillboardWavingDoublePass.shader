// Billboard grass: every grass quad of a detail patch turned to the camera and swaying in the wind.
// The body is TerrainDetail.glslinc, written once for OpenGL, OpenGL ES 2.0 and OpenGL ES 3.0. Both
// faces are drawn; the material's _MainTex is the terrain's detail atlas and its per-draw values
// come from the terrain's detail renderer.
Shader "Hidden/TerrainEngine/Details/BillboardWavingDoublePass" {
    Properties {
        _MainTex ("Detail atlas", 2D) = "white" {}
        _Cutoff ("Alpha cutoff", Float) = 0.375
    }
    SubShader {
        Tags { "Queue" = "AlphaTest" "IgnoreProjector" = "True" "RenderType" = "Grass" }
        Pass {
            Cull Off
            Program "vp" {
                SubProgram "opengl " { "!!GLSL
#define DETAIL_BILLBOARD
#define DETAIL_WAVING
#include \"TerrainDetail.glslinc\"
" }
                SubProgram "gles " { "!!GLES
#include \"GLESPrelude.glslinc\"
#define DETAIL_BILLBOARD
#define DETAIL_WAVING
#include \"TerrainDetail.glslinc\"
" }
                SubProgram "gles3 " { "!!GLES3
#version 300 es
#include \"GLESPrelude.glslinc\"
#define DETAIL_BILLBOARD
#define DETAIL_WAVING
#include \"TerrainDetail.glslinc\"
" }
            }
        }
    }
    Fallback Off
}
