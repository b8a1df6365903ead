// One level of a probe's reflection chain from the level above it, drawn at half the size: each
// texel is a tent-weighted average of the source level's texels around its direction, _Radius
// texels each side, _Texel x _Scale apart (CubeBlur.glslinc), reaching into the neighbouring
// faces, so every level is a softer reflection than the one before. Devices without these
// programs draw the second sub-shader, whose sampler averages only the source texels under each
// target texel.
Shader "Hidden/CubeBlur" {
    Properties {
        _MainTex ("", Cube) = "" {}
        _Texel ("", Float) = 0
        _Level ("", Float) = 0
        _Scale ("", Float) = 1
        _Radius ("", Float) = 3
    }
    SubShader {
        Pass {
            ZTest Always Cull Off ZWrite Off
            Program "vp" {
                SubProgram "opengl " { "!!GLSL
#include \"CubeBlur.glslinc\"
" }
                SubProgram "gles " { "!!GLES
#include \"GLESPrelude.glslinc\"
#include \"CubeBlur.glslinc\"
" }
                SubProgram "gles3 " { "!!GLES3
#version 300 es
#include \"GLESPrelude.glslinc\"
#include \"CubeBlur.glslinc\"
" }
            }
        }
    }
    SubShader {
        Pass {
            ZTest Always Cull Off ZWrite Off
            Lighting Off
            Fog { Mode Off }
            SetTexture [_MainTex] { Combine texture }
        }
    }
    Fallback Off
}
