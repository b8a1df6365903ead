// The light material of the G-buffer path. Pass 0 adds one light into the light accumulation
// target, over the pixels the loop's stencil test lets through, with the blend factors the loop
// sets per camera (One One in HDR; DstColor Zero in LDR, where each light multiplies in
// 2^-light so that the exponents add up); pass 1 copies the LDR accumulation into the camera
// target, reading the sum back with -log2, over the pixels objects were drawn to (the
// background keeps the camera's clear).
// The first sub-shader lights per pixel on OpenGL and OpenGL ES (the ES programs read the
// same bodies through GLESPrelude.glslinc) from the G-buffer (albedo, specular colour and
// gloss, normals) and the depth texture: directional, point and spot lights (the light keywords)
// fall off as in the forward passes, each unshadowed ("SHADOWS_OFF") or darkened by its shadow
// ("SHADOWS_SCREEN" directional, "SHADOWS_DEPTH" spot, "SHADOWS_CUBE" point:
// ShadowReceiving.glslinc). Where the device collects no shadows on screen (OpenGL ES) a
// directional light reads its one-cascade map itself: "DIRECTIONAL" with "SHADOWS_DEPTH", compared
// in the sampler under "SHADOWS_NATIVE". Elsewhere the second sub-shader is fixed-function: a
// light adds its colour evenly over its pixels.
Shader "Hidden/Internal-DeferredShading" {
    Properties {
        _LightTexture0 ("", any) = "" {}
        _LightTextureB0 ("", 2D) = "" {}
        _ShadowMapTexture ("", any) = "" {}
        _SrcBlend ("", Float) = 1
        _DstBlend ("", Float) = 1
    }
    SubShader {
        Pass {
            ZWrite Off
            Blend [_SrcBlend] [_DstBlend]
            Program "vp" {
                SubProgram "opengl " { Keywords { "DIRECTIONAL" "SHADOWS_OFF" } "!!GLSL
#define LIGHT_DIRECTIONAL
#include \"DeferredLight.glslinc\"
" }
                SubProgram "gles " { Keywords { "DIRECTIONAL" "SHADOWS_OFF" } "!!GLES
#define LIGHT_DIRECTIONAL
#include \"GLESPrelude.glslinc\"
#include \"DeferredLight.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DIRECTIONAL" "SHADOWS_OFF" } "!!GLES3
#version 300 es
#define LIGHT_DIRECTIONAL
#include \"GLESPrelude.glslinc\"
#include \"DeferredLight.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" } "!!GLSL
#define LIGHT_DIRECTIONAL
#define SHADOWS_SCREEN
#include \"DeferredLight.glslinc\"
" }
                SubProgram "gles " { Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" } "!!GLES
#define LIGHT_DIRECTIONAL
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#include \"DeferredLight.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" } "!!GLES3
#version 300 es
#define LIGHT_DIRECTIONAL
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#include \"DeferredLight.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DIRECTIONAL" "SHADOWS_DEPTH" } "!!GLSL
#define LIGHT_DIRECTIONAL
#define SHADOWS_DEPTH
#include \"DeferredLight.glslinc\"
" }
                SubProgram "gles " { Keywords { "DIRECTIONAL" "SHADOWS_DEPTH" } "!!GLES
#define LIGHT_DIRECTIONAL
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#include \"DeferredLight.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DIRECTIONAL" "SHADOWS_DEPTH" } "!!GLES3
#version 300 es
#define LIGHT_DIRECTIONAL
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#include \"DeferredLight.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DIRECTIONAL" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLSL
#define LIGHT_DIRECTIONAL
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"DeferredLight.glslinc\"
" }
                SubProgram "gles " { Keywords { "DIRECTIONAL" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES
#define LIGHT_DIRECTIONAL
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#include \"DeferredLight.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DIRECTIONAL" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES3
#version 300 es
#define LIGHT_DIRECTIONAL
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#include \"DeferredLight.glslinc\"
" }
                SubProgram "opengl " { Keywords { "POINT" "SHADOWS_OFF" } "!!GLSL
#define LIGHT_POINT
#include \"DeferredLight.glslinc\"
" }
                SubProgram "gles " { Keywords { "POINT" "SHADOWS_OFF" } "!!GLES
#define LIGHT_POINT
#include \"GLESPrelude.glslinc\"
#include \"DeferredLight.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "POINT" "SHADOWS_OFF" } "!!GLES3
#version 300 es
#define LIGHT_POINT
#include \"GLESPrelude.glslinc\"
#include \"DeferredLight.glslinc\"
" }
                SubProgram "opengl " { Keywords { "POINT" "SHADOWS_CUBE" } "!!GLSL
#define LIGHT_POINT
#define SHADOWS_CUBE
#include \"DeferredLight.glslinc\"
" }
                SubProgram "gles " { Keywords { "POINT" "SHADOWS_CUBE" } "!!GLES
#define LIGHT_POINT
#define SHADOWS_CUBE
#include \"GLESPrelude.glslinc\"
#include \"DeferredLight.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "POINT" "SHADOWS_CUBE" } "!!GLES3
#version 300 es
#define LIGHT_POINT
#define SHADOWS_CUBE
#include \"GLESPrelude.glslinc\"
#include \"DeferredLight.glslinc\"
" }
                SubProgram "opengl " { Keywords { "POINT" "SHADOWS_CUBE" "SHADOWS_SOFT" } "!!GLSL
#define LIGHT_POINT
#define SHADOWS_CUBE
#define SHADOWS_SOFT
#include \"DeferredLight.glslinc\"
" }
                SubProgram "gles " { Keywords { "POINT" "SHADOWS_CUBE" "SHADOWS_SOFT" } "!!GLES
#define LIGHT_POINT
#define SHADOWS_CUBE
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#include \"DeferredLight.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "POINT" "SHADOWS_CUBE" "SHADOWS_SOFT" } "!!GLES3
#version 300 es
#define LIGHT_POINT
#define SHADOWS_CUBE
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#include \"DeferredLight.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_OFF" } "!!GLSL
#define LIGHT_SPOT
#include \"DeferredLight.glslinc\"
" }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_OFF" } "!!GLES
#define LIGHT_SPOT
#include \"GLESPrelude.glslinc\"
#include \"DeferredLight.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_OFF" } "!!GLES3
#version 300 es
#define LIGHT_SPOT
#include \"GLESPrelude.glslinc\"
#include \"DeferredLight.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" } "!!GLSL
#define LIGHT_SPOT
#define SHADOWS_DEPTH
#include \"DeferredLight.glslinc\"
" }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" } "!!GLES
#define LIGHT_SPOT
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#include \"DeferredLight.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" } "!!GLES3
#version 300 es
#define LIGHT_SPOT
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#include \"DeferredLight.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_SOFT" } "!!GLSL
#define LIGHT_SPOT
#define SHADOWS_DEPTH
#define SHADOWS_SOFT
#include \"DeferredLight.glslinc\"
" }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_SOFT" } "!!GLES
#define LIGHT_SPOT
#define SHADOWS_DEPTH
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#include \"DeferredLight.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_SOFT" } "!!GLES3
#version 300 es
#define LIGHT_SPOT
#define SHADOWS_DEPTH
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#include \"DeferredLight.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLSL
#define LIGHT_SPOT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"DeferredLight.glslinc\"
" }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES
#define LIGHT_SPOT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#include \"DeferredLight.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES3
#version 300 es
#define LIGHT_SPOT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#include \"DeferredLight.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SOFT" } "!!GLSL
#define LIGHT_SPOT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#define SHADOWS_SOFT
#include \"DeferredLight.glslinc\"
" }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SOFT" } "!!GLES
#define LIGHT_SPOT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#include \"DeferredLight.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SOFT" } "!!GLES3
#version 300 es
#define LIGHT_SPOT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#include \"DeferredLight.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DIRECTIONAL" "SHADOWS_OFF" "KAVRI_HDR_ON" } "!!GLSL
#define LIGHT_DIRECTIONAL
#define LIGHT_TARGET_HDR
#include \"DeferredLight.glslinc\"
" }
                SubProgram "gles " { Keywords { "DIRECTIONAL" "SHADOWS_OFF" "KAVRI_HDR_ON" } "!!GLES
#define LIGHT_DIRECTIONAL
#define LIGHT_TARGET_HDR
#include \"GLESPrelude.glslinc\"
#include \"DeferredLight.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DIRECTIONAL" "SHADOWS_OFF" "KAVRI_HDR_ON" } "!!GLES3
#version 300 es
#define LIGHT_DIRECTIONAL
#define LIGHT_TARGET_HDR
#include \"GLESPrelude.glslinc\"
#include \"DeferredLight.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" "KAVRI_HDR_ON" } "!!GLSL
#define LIGHT_DIRECTIONAL
#define SHADOWS_SCREEN
#define LIGHT_TARGET_HDR
#include \"DeferredLight.glslinc\"
" }
                SubProgram "gles " { Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" "KAVRI_HDR_ON" } "!!GLES
#define LIGHT_DIRECTIONAL
#define SHADOWS_SCREEN
#define LIGHT_TARGET_HDR
#include \"GLESPrelude.glslinc\"
#include \"DeferredLight.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" "KAVRI_HDR_ON" } "!!GLES3
#version 300 es
#define LIGHT_DIRECTIONAL
#define SHADOWS_SCREEN
#define LIGHT_TARGET_HDR
#include \"GLESPrelude.glslinc\"
#include \"DeferredLight.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DIRECTIONAL" "SHADOWS_DEPTH" "KAVRI_HDR_ON" } "!!GLSL
#define LIGHT_DIRECTIONAL
#define SHADOWS_DEPTH
#define LIGHT_TARGET_HDR
#include \"DeferredLight.glslinc\"
" }
                SubProgram "gles " { Keywords { "DIRECTIONAL" "SHADOWS_DEPTH" "KAVRI_HDR_ON" } "!!GLES
#define LIGHT_DIRECTIONAL
#define SHADOWS_DEPTH
#define LIGHT_TARGET_HDR
#include \"GLESPrelude.glslinc\"
#include \"DeferredLight.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DIRECTIONAL" "SHADOWS_DEPTH" "KAVRI_HDR_ON" } "!!GLES3
#version 300 es
#define LIGHT_DIRECTIONAL
#define SHADOWS_DEPTH
#define LIGHT_TARGET_HDR
#include \"GLESPrelude.glslinc\"
#include \"DeferredLight.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DIRECTIONAL" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "KAVRI_HDR_ON" } "!!GLSL
#define LIGHT_DIRECTIONAL
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#define LIGHT_TARGET_HDR
#include \"DeferredLight.glslinc\"
" }
                SubProgram "gles " { Keywords { "DIRECTIONAL" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "KAVRI_HDR_ON" } "!!GLES
#define LIGHT_DIRECTIONAL
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#define LIGHT_TARGET_HDR
#include \"GLESPrelude.glslinc\"
#include \"DeferredLight.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DIRECTIONAL" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "KAVRI_HDR_ON" } "!!GLES3
#version 300 es
#define LIGHT_DIRECTIONAL
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#define LIGHT_TARGET_HDR
#include \"GLESPrelude.glslinc\"
#include \"DeferredLight.glslinc\"
" }
                SubProgram "opengl " { Keywords { "POINT" "SHADOWS_OFF" "KAVRI_HDR_ON" } "!!GLSL
#define LIGHT_POINT
#define LIGHT_TARGET_HDR
#include \"DeferredLight.glslinc\"
" }
                SubProgram "gles " { Keywords { "POINT" "SHADOWS_OFF" "KAVRI_HDR_ON" } "!!GLES
#define LIGHT_POINT
#define LIGHT_TARGET_HDR
#include \"GLESPrelude.glslinc\"
#include \"DeferredLight.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "POINT" "SHADOWS_OFF" "KAVRI_HDR_ON" } "!!GLES3
#version 300 es
#define LIGHT_POINT
#define LIGHT_TARGET_HDR
#include \"GLESPrelude.glslinc\"
#include \"DeferredLight.glslinc\"
" }
                SubProgram "opengl " { Keywords { "POINT" "SHADOWS_CUBE" "KAVRI_HDR_ON" } "!!GLSL
#define LIGHT_POINT
#define SHADOWS_CUBE
#define LIGHT_TARGET_HDR
#include \"DeferredLight.glslinc\"
" }
                SubProgram "gles " { Keywords { "POINT" "SHADOWS_CUBE" "KAVRI_HDR_ON" } "!!GLES
#define LIGHT_POINT
#define SHADOWS_CUBE
#define LIGHT_TARGET_HDR
#include \"GLESPrelude.glslinc\"
#include \"DeferredLight.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "POINT" "SHADOWS_CUBE" "KAVRI_HDR_ON" } "!!GLES3
#version 300 es
#define LIGHT_POINT
#define SHADOWS_CUBE
#define LIGHT_TARGET_HDR
#include \"GLESPrelude.glslinc\"
#include \"DeferredLight.glslinc\"
" }
                SubProgram "opengl " { Keywords { "POINT" "SHADOWS_CUBE" "SHADOWS_SOFT" "KAVRI_HDR_ON" } "!!GLSL
#define LIGHT_POINT
#define SHADOWS_CUBE
#define LIGHT_TARGET_HDR
#define SHADOWS_SOFT
#include \"DeferredLight.glslinc\"
" }
                SubProgram "gles " { Keywords { "POINT" "SHADOWS_CUBE" "SHADOWS_SOFT" "KAVRI_HDR_ON" } "!!GLES
#define LIGHT_POINT
#define SHADOWS_CUBE
#define LIGHT_TARGET_HDR
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#include \"DeferredLight.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "POINT" "SHADOWS_CUBE" "SHADOWS_SOFT" "KAVRI_HDR_ON" } "!!GLES3
#version 300 es
#define LIGHT_POINT
#define SHADOWS_CUBE
#define LIGHT_TARGET_HDR
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#include \"DeferredLight.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_OFF" "KAVRI_HDR_ON" } "!!GLSL
#define LIGHT_SPOT
#define LIGHT_TARGET_HDR
#include \"DeferredLight.glslinc\"
" }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_OFF" "KAVRI_HDR_ON" } "!!GLES
#define LIGHT_SPOT
#define LIGHT_TARGET_HDR
#include \"GLESPrelude.glslinc\"
#include \"DeferredLight.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_OFF" "KAVRI_HDR_ON" } "!!GLES3
#version 300 es
#define LIGHT_SPOT
#define LIGHT_TARGET_HDR
#include \"GLESPrelude.glslinc\"
#include \"DeferredLight.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" "KAVRI_HDR_ON" } "!!GLSL
#define LIGHT_SPOT
#define SHADOWS_DEPTH
#define LIGHT_TARGET_HDR
#include \"DeferredLight.glslinc\"
" }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" "KAVRI_HDR_ON" } "!!GLES
#define LIGHT_SPOT
#define SHADOWS_DEPTH
#define LIGHT_TARGET_HDR
#include \"GLESPrelude.glslinc\"
#include \"DeferredLight.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" "KAVRI_HDR_ON" } "!!GLES3
#version 300 es
#define LIGHT_SPOT
#define SHADOWS_DEPTH
#define LIGHT_TARGET_HDR
#include \"GLESPrelude.glslinc\"
#include \"DeferredLight.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_SOFT" "KAVRI_HDR_ON" } "!!GLSL
#define LIGHT_SPOT
#define SHADOWS_DEPTH
#define LIGHT_TARGET_HDR
#define SHADOWS_SOFT
#include \"DeferredLight.glslinc\"
" }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_SOFT" "KAVRI_HDR_ON" } "!!GLES
#define LIGHT_SPOT
#define SHADOWS_DEPTH
#define LIGHT_TARGET_HDR
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#include \"DeferredLight.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_SOFT" "KAVRI_HDR_ON" } "!!GLES3
#version 300 es
#define LIGHT_SPOT
#define SHADOWS_DEPTH
#define LIGHT_TARGET_HDR
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#include \"DeferredLight.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "KAVRI_HDR_ON" } "!!GLSL
#define LIGHT_SPOT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#define LIGHT_TARGET_HDR
#include \"DeferredLight.glslinc\"
" }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "KAVRI_HDR_ON" } "!!GLES
#define LIGHT_SPOT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#define LIGHT_TARGET_HDR
#include \"GLESPrelude.glslinc\"
#include \"DeferredLight.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "KAVRI_HDR_ON" } "!!GLES3
#version 300 es
#define LIGHT_SPOT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#define LIGHT_TARGET_HDR
#include \"GLESPrelude.glslinc\"
#include \"DeferredLight.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SOFT" "KAVRI_HDR_ON" } "!!GLSL
#define LIGHT_SPOT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#define LIGHT_TARGET_HDR
#define SHADOWS_SOFT
#include \"DeferredLight.glslinc\"
" }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SOFT" "KAVRI_HDR_ON" } "!!GLES
#define LIGHT_SPOT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#define LIGHT_TARGET_HDR
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#include \"DeferredLight.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SOFT" "KAVRI_HDR_ON" } "!!GLES3
#version 300 es
#define LIGHT_SPOT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#define LIGHT_TARGET_HDR
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#include \"DeferredLight.glslinc\"
" }
            }
        }
        Pass {
            ZTest Always
            Cull Off
            ZWrite Off
            Stencil {
                Ref [_StencilNonBackground]
                ReadMask [_StencilNonBackground]
                Comp Equal
            }
            Program "vp" {
                SubProgram "opengl " { "!!GLSL
#include \"LightBufferDecode.glslinc\"
" }
                SubProgram "gles " { "!!GLES
#include \"GLESPrelude.glslinc\"
#include \"LightBufferDecode.glslinc\"
" }
                SubProgram "gles3 " { "!!GLES3
#version 300 es
#include \"GLESPrelude.glslinc\"
#include \"LightBufferDecode.glslinc\"
" }
            }
        }
    }
    SubShader {
        Pass {
            ZWrite Off
            Blend [_SrcBlend] [_DstBlend]
            Color [_LightColor]
        }
        Pass {
            ZTest Always
            Cull Off
            ZWrite Off
            SetTexture [_LightBuffer] { Combine texture }
        }
    }
    Fallback Off
}
