// Copies the screen behind it each time it is drawn (the unnamed grab, "_GrabTexture") and shows
// that copy's negative: each channel one minus the grabbed one.
// The OpenGL, OpenGL ES 2.0 and ES 3.0 programs share one body (GrabInvert.glslinc), which the ES
// ones read through this folder's GLESPrelude.glslinc.
Shader "Game/Grab Invert" {
    SubShader {
        Tags { "Queue" = "Transparent" "RenderType" = "Transparent" }
        GrabPass { }
        Pass {
            ZWrite Off
            ZTest Always
            Cull Off
            Program "vp" {
                SubProgram "opengl " { "!!GLSL
#define GRAB_TEXTURE _GrabTexture
#include \"GrabInvert.glslinc\"
" }
                SubProgram "gles " { "!!GLES
#define GRAB_TEXTURE _GrabTexture
#include \"GLESPrelude.glslinc\"
#include \"GrabInvert.glslinc\"
" }
                SubProgram "gles3 " { "!!GLES3
#version 300 es
#define GRAB_TEXTURE _GrabTexture
#include \"GLESPrelude.glslinc\"
#include \"GrabInvert.glslinc\"
" }
            }
        }
    }
    Fallback Off
}
