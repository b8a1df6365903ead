// Shows the negative of the screen as it was at the camera's first grab named "_Behind": every
// object drawn with this shader during one camera's render shares that one copy.
// The OpenGL, OpenGL ES 2.0 and ES 3.0 programs share one body (GrabInvert.glslinc), which the ES
// ones read through this folder's GLESPrelude.glslinc.
Shader "Game/Grab Invert Named" {
    SubShader {
        Tags { "Queue" = "Transparent" "RenderType" = "Transparent" }
        GrabPass { "_Behind" }
        Pass {
            ZWrite Off
            ZTest Always
            Cull Off
            Program "vp" {
                SubProgram "opengl " { "!!GLSL
#define GRAB_TEXTURE _Behind
#include \"GrabInvert.glslinc\"
" }
                SubProgram "gles " { "!!GLES
#define GRAB_TEXTURE _Behind
#include \"GLESPrelude.glslinc\"
#include \"GrabInvert.glslinc\"
" }
                SubProgram "gles3 " { "!!GLES3
#version 300 es
#define GRAB_TEXTURE _Behind
#include \"GLESPrelude.glslinc\"
#include \"GrabInvert.glslinc\"
" }
            }
        }
    }
    Fallback Off
}
