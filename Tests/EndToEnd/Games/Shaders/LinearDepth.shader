// Shows the camera's depth texture behind each pixel as grey: the distance along the view over the
// far plane's (0 at the camera, 1 at the far plane and where nothing was drawn). Drawn after the
// opaque objects without depth test, over whatever it covers.
// The OpenGL, OpenGL ES 2.0 and ES 3.0 programs share one body (LinearDepth.glslinc), which the ES
// ones read through this folder's GLESPrelude.glslinc.
Shader "Game/Linear Depth" {
    SubShader {
        Tags { "Queue" = "Transparent" "RenderType" = "Transparent" }
        Pass {
            ZWrite Off
            ZTest Always
            Cull Off
            Program "vp" {
                SubProgram "opengl " { "!!GLSL
#include \"LinearDepth.glslinc\"
" }
                SubProgram "gles " { "!!GLES
#include \"GLESPrelude.glslinc\"
#include \"LinearDepth.glslinc\"
" }
                SubProgram "gles3 " { "!!GLES3
#version 300 es
#include \"GLESPrelude.glslinc\"
#include \"LinearDepth.glslinc\"
" }
            }
        }
    }
    Fallback Off
}
