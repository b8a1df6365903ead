// The light material of the light pre-pass path: each light drawn into the light buffer, over
// the pixels the loop's stencil test lets through. Pass 0 for LDR buffers (cleared to white:
// each light multiplies in 2^-light, so the exponents add up and the final passes read the sum
// back with -log2), pass 1 for HDR buffers (cleared to black, each light adds). The light buffer
// holds the diffuse light in RGB and the specular highlight's brightness in A.
// The first sub-shader lights per pixel on OpenGL and OpenGL ES (the ES programs read the same
// bodies through GLESPrelude.glslinc): each pixel's position comes back from the
// camera's depth texture, its normal and gloss from the normals texture; directional, point and
// spot lights (the light keywords) fall off as in the forward passes; a directional light whose
// shadow was collected on screen ("SHADOWS_SCREEN"), a spot light with its depth map
// ("SHADOWS_DEPTH") and a point light with its cube map ("SHADOWS_CUBE") are darkened by their
// shadows (ShadowReceiving.glslinc), the unshadowed variants ("SHADOWS_OFF") take the light whole.
// Where the device collects no shadows on screen (OpenGL ES) a directional light reads its
// one-cascade map itself: "DIRECTIONAL" with "SHADOWS_DEPTH", compared in the sampler under
// "SHADOWS_NATIVE" (without a match for these keywords the closest variant is the spot light's,
// whose cone leaves every pixel dark). Elsewhere the second sub-shader gives each pixel the
// light's colour evenly (fixed-function).
Shader "Hidden/Internal-PrePassLighting" {
    Properties {
        _LightTexture0 ("", any) = "" {}
        _LightTextureB0 ("", 2D) = "" {}
        _ShadowMapTexture ("", any) = "" {}
    }
    SubShader {
        Pass {
            ZWrite Off
            Blend DstColor Zero
            Program "vp" {
                SubProgram "opengl " { Keywords { "DIRECTIONAL" "SHADOWS_OFF" } "!!GLSL
#define LIGHT_DIRECTIONAL
#include \"PrePassLight.glslinc\"
" }
                SubProgram "gles " { Keywords { "DIRECTIONAL" "SHADOWS_OFF" } "!!GLES
#define LIGHT_DIRECTIONAL
#include \"GLESPrelude.glslinc\"
#include \"PrePassLight.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DIRECTIONAL" "SHADOWS_OFF" } "!!GLES3
#version 300 es
#define LIGHT_DIRECTIONAL
#include \"GLESPrelude.glslinc\"
#include \"PrePassLight.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" } "!!GLSL
#define LIGHT_DIRECTIONAL
#define SHADOWS_SCREEN
#include \"PrePassLight.glslinc\"
" }
                SubProgram "gles " { Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" } "!!GLES
#define LIGHT_DIRECTIONAL
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#include \"PrePassLight.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" } "!!GLES3
#version 300 es
#define LIGHT_DIRECTIONAL
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#include \"PrePassLight.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DIRECTIONAL" "SHADOWS_DEPTH" } "!!GLSL
#define LIGHT_DIRECTIONAL
#define SHADOWS_DEPTH
#include \"PrePassLight.glslinc\"
" }
                SubProgram "gles " { Keywords { "DIRECTIONAL" "SHADOWS_DEPTH" } "!!GLES
#define LIGHT_DIRECTIONAL
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#include \"PrePassLight.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DIRECTIONAL" "SHADOWS_DEPTH" } "!!GLES3
#version 300 es
#define LIGHT_DIRECTIONAL
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#include \"PrePassLight.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DIRECTIONAL" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLSL
#define LIGHT_DIRECTIONAL
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"PrePassLight.glslinc\"
" }
                SubProgram "gles " { Keywords { "DIRECTIONAL" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES
#define LIGHT_DIRECTIONAL
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#include \"PrePassLight.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DIRECTIONAL" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES3
#version 300 es
#define LIGHT_DIRECTIONAL
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#include \"PrePassLight.glslinc\"
" }
                SubProgram "opengl " { Keywords { "POINT" "SHADOWS_OFF" } "!!GLSL
#define LIGHT_POINT
#include \"PrePassLight.glslinc\"
" }
                SubProgram "gles " { Keywords { "POINT" "SHADOWS_OFF" } "!!GLES
#define LIGHT_POINT
#include \"GLESPrelude.glslinc\"
#include \"PrePassLight.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "POINT" "SHADOWS_OFF" } "!!GLES3
#version 300 es
#define LIGHT_POINT
#include \"GLESPrelude.glslinc\"
#include \"PrePassLight.glslinc\"
" }
                SubProgram "opengl " { Keywords { "POINT" "SHADOWS_CUBE" } "!!GLSL
#define LIGHT_POINT
#define SHADOWS_CUBE
#include \"PrePassLight.glslinc\"
" }
                SubProgram "gles " { Keywords { "POINT" "SHADOWS_CUBE" } "!!GLES
#define LIGHT_POINT
#define SHADOWS_CUBE
#include \"GLESPrelude.glslinc\"
#include \"PrePassLight.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "POINT" "SHADOWS_CUBE" } "!!GLES3
#version 300 es
#define LIGHT_POINT
#define SHADOWS_CUBE
#include \"GLESPrelude.glslinc\"
#include \"PrePassLight.glslinc\"
" }
                SubProgram "opengl " { Keywords { "POINT" "SHADOWS_CUBE" "SHADOWS_SOFT" } "!!GLSL
#define LIGHT_POINT
#define SHADOWS_CUBE
#define SHADOWS_SOFT
#include \"PrePassLight.glslinc\"
" }
                SubProgram "gles " { Keywords { "POINT" "SHADOWS_CUBE" "SHADOWS_SOFT" } "!!GLES
#define LIGHT_POINT
#define SHADOWS_CUBE
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#include \"PrePassLight.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "POINT" "SHADOWS_CUBE" "SHADOWS_SOFT" } "!!GLES3
#version 300 es
#define LIGHT_POINT
#define SHADOWS_CUBE
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#include \"PrePassLight.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_OFF" } "!!GLSL
#define LIGHT_SPOT
#include \"PrePassLight.glslinc\"
" }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_OFF" } "!!GLES
#define LIGHT_SPOT
#include \"GLESPrelude.glslinc\"
#include \"PrePassLight.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_OFF" } "!!GLES3
#version 300 es
#define LIGHT_SPOT
#include \"GLESPrelude.glslinc\"
#include \"PrePassLight.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" } "!!GLSL
#define LIGHT_SPOT
#define SHADOWS_DEPTH
#include \"PrePassLight.glslinc\"
" }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" } "!!GLES
#define LIGHT_SPOT
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#include \"PrePassLight.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" } "!!GLES3
#version 300 es
#define LIGHT_SPOT
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#include \"PrePassLight.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_SOFT" } "!!GLSL
#define LIGHT_SPOT
#define SHADOWS_DEPTH
#define SHADOWS_SOFT
#include \"PrePassLight.glslinc\"
" }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_SOFT" } "!!GLES
#define LIGHT_SPOT
#define SHADOWS_DEPTH
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#include \"PrePassLight.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_SOFT" } "!!GLES3
#version 300 es
#define LIGHT_SPOT
#define SHADOWS_DEPTH
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#include \"PrePassLight.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLSL
#define LIGHT_SPOT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"PrePassLight.glslinc\"
" }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES
#define LIGHT_SPOT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#include \"PrePassLight.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES3
#version 300 es
#define LIGHT_SPOT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#include \"PrePassLight.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SOFT" } "!!GLSL
#define LIGHT_SPOT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#define SHADOWS_SOFT
#include \"PrePassLight.glslinc\"
" }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SOFT" } "!!GLES
#define LIGHT_SPOT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#include \"PrePassLight.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SOFT" } "!!GLES3
#version 300 es
#define LIGHT_SPOT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#include \"PrePassLight.glslinc\"
" }
            }
        }
        Pass {
            ZWrite Off
            Blend One One
            Program "vp" {
                SubProgram "opengl " { Keywords { "DIRECTIONAL" "SHADOWS_OFF" } "!!GLSL
#define LIGHT_DIRECTIONAL
#define LIGHT_BUFFER_HDR
#include \"PrePassLight.glslinc\"
" }
                SubProgram "gles " { Keywords { "DIRECTIONAL" "SHADOWS_OFF" } "!!GLES
#define LIGHT_DIRECTIONAL
#define LIGHT_BUFFER_HDR
#include \"GLESPrelude.glslinc\"
#include \"PrePassLight.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DIRECTIONAL" "SHADOWS_OFF" } "!!GLES3
#version 300 es
#define LIGHT_DIRECTIONAL
#define LIGHT_BUFFER_HDR
#include \"GLESPrelude.glslinc\"
#include \"PrePassLight.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" } "!!GLSL
#define LIGHT_DIRECTIONAL
#define SHADOWS_SCREEN
#define LIGHT_BUFFER_HDR
#include \"PrePassLight.glslinc\"
" }
                SubProgram "gles " { Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" } "!!GLES
#define LIGHT_DIRECTIONAL
#define SHADOWS_SCREEN
#define LIGHT_BUFFER_HDR
#include \"GLESPrelude.glslinc\"
#include \"PrePassLight.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" } "!!GLES3
#version 300 es
#define LIGHT_DIRECTIONAL
#define SHADOWS_SCREEN
#define LIGHT_BUFFER_HDR
#include \"GLESPrelude.glslinc\"
#include \"PrePassLight.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DIRECTIONAL" "SHADOWS_DEPTH" } "!!GLSL
#define LIGHT_DIRECTIONAL
#define SHADOWS_DEPTH
#define LIGHT_BUFFER_HDR
#include \"PrePassLight.glslinc\"
" }
                SubProgram "gles " { Keywords { "DIRECTIONAL" "SHADOWS_DEPTH" } "!!GLES
#define LIGHT_DIRECTIONAL
#define SHADOWS_DEPTH
#define LIGHT_BUFFER_HDR
#include \"GLESPrelude.glslinc\"
#include \"PrePassLight.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DIRECTIONAL" "SHADOWS_DEPTH" } "!!GLES3
#version 300 es
#define LIGHT_DIRECTIONAL
#define SHADOWS_DEPTH
#define LIGHT_BUFFER_HDR
#include \"GLESPrelude.glslinc\"
#include \"PrePassLight.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DIRECTIONAL" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLSL
#define LIGHT_DIRECTIONAL
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#define LIGHT_BUFFER_HDR
#include \"PrePassLight.glslinc\"
" }
                SubProgram "gles " { Keywords { "DIRECTIONAL" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES
#define LIGHT_DIRECTIONAL
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#define LIGHT_BUFFER_HDR
#include \"GLESPrelude.glslinc\"
#include \"PrePassLight.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DIRECTIONAL" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES3
#version 300 es
#define LIGHT_DIRECTIONAL
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#define LIGHT_BUFFER_HDR
#include \"GLESPrelude.glslinc\"
#include \"PrePassLight.glslinc\"
" }
                SubProgram "opengl " { Keywords { "POINT" "SHADOWS_OFF" } "!!GLSL
#define LIGHT_POINT
#define LIGHT_BUFFER_HDR
#include \"PrePassLight.glslinc\"
" }
                SubProgram "gles " { Keywords { "POINT" "SHADOWS_OFF" } "!!GLES
#define LIGHT_POINT
#define LIGHT_BUFFER_HDR
#include \"GLESPrelude.glslinc\"
#include \"PrePassLight.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "POINT" "SHADOWS_OFF" } "!!GLES3
#version 300 es
#define LIGHT_POINT
#define LIGHT_BUFFER_HDR
#include \"GLESPrelude.glslinc\"
#include \"PrePassLight.glslinc\"
" }
                SubProgram "opengl " { Keywords { "POINT" "SHADOWS_CUBE" } "!!GLSL
#define LIGHT_POINT
#define SHADOWS_CUBE
#define LIGHT_BUFFER_HDR
#include \"PrePassLight.glslinc\"
" }
                SubProgram "gles " { Keywords { "POINT" "SHADOWS_CUBE" } "!!GLES
#define LIGHT_POINT
#define SHADOWS_CUBE
#define LIGHT_BUFFER_HDR
#include \"GLESPrelude.glslinc\"
#include \"PrePassLight.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "POINT" "SHADOWS_CUBE" } "!!GLES3
#version 300 es
#define LIGHT_POINT
#define SHADOWS_CUBE
#define LIGHT_BUFFER_HDR
#include \"GLESPrelude.glslinc\"
#include \"PrePassLight.glslinc\"
" }
                SubProgram "opengl " { Keywords { "POINT" "SHADOWS_CUBE" "SHADOWS_SOFT" } "!!GLSL
#define LIGHT_POINT
#define SHADOWS_CUBE
#define LIGHT_BUFFER_HDR
#define SHADOWS_SOFT
#include \"PrePassLight.glslinc\"
" }
                SubProgram "gles " { Keywords { "POINT" "SHADOWS_CUBE" "SHADOWS_SOFT" } "!!GLES
#define LIGHT_POINT
#define SHADOWS_CUBE
#define LIGHT_BUFFER_HDR
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#include \"PrePassLight.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "POINT" "SHADOWS_CUBE" "SHADOWS_SOFT" } "!!GLES3
#version 300 es
#define LIGHT_POINT
#define SHADOWS_CUBE
#define LIGHT_BUFFER_HDR
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#include \"PrePassLight.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_OFF" } "!!GLSL
#define LIGHT_SPOT
#define LIGHT_BUFFER_HDR
#include \"PrePassLight.glslinc\"
" }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_OFF" } "!!GLES
#define LIGHT_SPOT
#define LIGHT_BUFFER_HDR
#include \"GLESPrelude.glslinc\"
#include \"PrePassLight.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_OFF" } "!!GLES3
#version 300 es
#define LIGHT_SPOT
#define LIGHT_BUFFER_HDR
#include \"GLESPrelude.glslinc\"
#include \"PrePassLight.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" } "!!GLSL
#define LIGHT_SPOT
#define SHADOWS_DEPTH
#define LIGHT_BUFFER_HDR
#include \"PrePassLight.glslinc\"
" }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" } "!!GLES
#define LIGHT_SPOT
#define SHADOWS_DEPTH
#define LIGHT_BUFFER_HDR
#include \"GLESPrelude.glslinc\"
#include \"PrePassLight.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" } "!!GLES3
#version 300 es
#define LIGHT_SPOT
#define SHADOWS_DEPTH
#define LIGHT_BUFFER_HDR
#include \"GLESPrelude.glslinc\"
#include \"PrePassLight.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_SOFT" } "!!GLSL
#define LIGHT_SPOT
#define SHADOWS_DEPTH
#define LIGHT_BUFFER_HDR
#define SHADOWS_SOFT
#include \"PrePassLight.glslinc\"
" }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_SOFT" } "!!GLES
#define LIGHT_SPOT
#define SHADOWS_DEPTH
#define LIGHT_BUFFER_HDR
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#include \"PrePassLight.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_SOFT" } "!!GLES3
#version 300 es
#define LIGHT_SPOT
#define SHADOWS_DEPTH
#define LIGHT_BUFFER_HDR
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#include \"PrePassLight.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLSL
#define LIGHT_SPOT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#define LIGHT_BUFFER_HDR
#include \"PrePassLight.glslinc\"
" }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES
#define LIGHT_SPOT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#define LIGHT_BUFFER_HDR
#include \"GLESPrelude.glslinc\"
#include \"PrePassLight.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES3
#version 300 es
#define LIGHT_SPOT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#define LIGHT_BUFFER_HDR
#include \"GLESPrelude.glslinc\"
#include \"PrePassLight.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SOFT" } "!!GLSL
#define LIGHT_SPOT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#define LIGHT_BUFFER_HDR
#define SHADOWS_SOFT
#include \"PrePassLight.glslinc\"
" }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SOFT" } "!!GLES
#define LIGHT_SPOT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#define LIGHT_BUFFER_HDR
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#include \"PrePassLight.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SOFT" } "!!GLES3
#version 300 es
#define LIGHT_SPOT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#define LIGHT_BUFFER_HDR
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#include \"PrePassLight.glslinc\"
" }
            }
        }
    }
    SubShader {
        Pass {
            ZWrite Off
            Blend DstColor Zero
            Color [_LightColor]
        }
        Pass {
            ZWrite Off
            Blend One One
            Color [_LightColor]
        }
    }
    Fallback Off
}
