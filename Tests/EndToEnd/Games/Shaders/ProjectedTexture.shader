// Draws a projector's texture where its projection puts it on the renderers it reaches: the
// texture coordinates are the projector's _Projector matrix applied to the object's vertices;
// outside the projection's square nothing is drawn. Drawn over the receivers at their depth.
// The OpenGL, OpenGL ES 2.0 and ES 3.0 programs share one body (ProjectedTexture.glslinc), which
// the ES ones read through this folder's GLESPrelude.glslinc.
Shader "Game/Projected Texture" {
    Properties {
        _ShadowTex ("Projected texture", 2D) = "white" {}
    }
    SubShader {
        Tags { "Queue" = "Transparent" }
        Pass {
            ZWrite Off
            ZTest LEqual
            Offset -1, -1
            Program "vp" {
                SubProgram "opengl " { "!!GLSL
#include \"ProjectedTexture.glslinc\"
" }
                SubProgram "gles " { "!!GLES
#include \"GLESPrelude.glslinc\"
#include \"ProjectedTexture.glslinc\"
" }
                SubProgram "gles3 " { "!!GLES3
#version 300 es
#include \"GLESPrelude.glslinc\"
#include \"ProjectedTexture.glslinc\"
" }
            }
        }
    }
    Fallback Off
}
