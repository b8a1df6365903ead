// Diffuse lighting of the main texture tinted by the material colour.
// The first sub-shader lights per pixel on OpenGL: the base pass adds the ambient light (the
// object's spherical harmonics, or its baked lightmap under LIGHTMAP_ON) to the main directional
// light, darkened by its shadow (read from
// the screen-space shadow texture the light's shadow was collected into; ForwardBase.glslinc);
// the additive pass adds one further light each (shaped by its cookie, a spot light within its
// cone), darkened by a spot light's shadow map or a point light's cube of distances
// (ForwardAdd.glslinc; its
// "ShadowSupport" tag lets the forward loop shadow the lights it draws); the shadow
// caster writes depth into shadow maps and into the camera's depth texture, and for a point light
// its distance from the light into the light's cube map. Under the light pre-pass path the
// pre-pass base pass writes the normal (and no gloss) into the normals texture and the final pass
// (PrePassFinal.glslinc) lights the texture with the light buffer (the LDR buffer's 2^-light read
// back with -log2; an HDR camera's buffer, under "KAVRI_HDR_ON", holds the light itself) and the
// flat ambient colour. Under the G-buffer path the deferred pass writes the albedo, the normal
// and the flat ambient light into the G-buffer (GBufferPass.glslinc). On both paths a lightmapped
// object ("LIGHTMAP_ON") takes its baked lightmap in place of the ambient colour. Elsewhere the second
// sub-shader lights per vertex: the lit colour is doubled so that a fully lit white surface shows
// the texture at full brightness.
Shader "Kavri/Diffuse" {
    Properties {
        _Color ("Main Color", Color) = (1, 1, 1, 1)
        _MainTex ("Base (RGB)", 2D) = "white" {}
    }
    SubShader {
        Tags { "RenderType" = "Opaque" }
        LOD 200
        Pass {
            Name "FORWARD"
            Tags { "LightMode" = "ForwardBase" }
            Program "vp" {
                SubProgram "opengl " { Keywords { "SHADOWS_OFF" } "!!GLSL
#define SHADOWS_OFF
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SHADOWS_SCREEN" } "!!GLSL
#define SHADOWS_SCREEN
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" "SHADOWS_OFF" } "!!GLSL
#define LIGHTMAP_ON
#define SHADOWS_OFF
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLSL
#define LIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"ForwardBase.glslinc\"
" }
            }
        }
        Pass {
            Name "FORWARDADD"
            Tags { "LightMode" = "ForwardAdd" "ShadowSupport" = "true" }
            ZWrite Off
            Blend One One
            Program "vp" {
                SubProgram "opengl " { "!!GLSL
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" } "!!GLSL
#define SPOT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" } "!!GLSL
#define SPOT
#define SHADOWS_DEPTH
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_SOFT" } "!!GLSL
#define SPOT
#define SHADOWS_DEPTH
#define SHADOWS_SOFT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLSL
#define SPOT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SOFT" } "!!GLSL
#define SPOT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#define SHADOWS_SOFT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DIRECTIONAL_COOKIE" } "!!GLSL
#define DIRECTIONAL_COOKIE
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "POINT_COOKIE" } "!!GLSL
#define POINT_COOKIE
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "POINT_COOKIE" "SHADOWS_CUBE" } "!!GLSL
#define POINT_COOKIE
#define SHADOWS_CUBE
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "POINT_COOKIE" "SHADOWS_CUBE" "SHADOWS_SOFT" } "!!GLSL
#define POINT_COOKIE
#define SHADOWS_CUBE
#define SHADOWS_SOFT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SHADOWS_CUBE" } "!!GLSL
#define SHADOWS_CUBE
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SHADOWS_CUBE" "SHADOWS_SOFT" } "!!GLSL
#define SHADOWS_CUBE
#define SHADOWS_SOFT
#include \"ForwardAdd.glslinc\"
" }
            }
        }
        Pass {
            Name "SHADOWCASTER"
            Tags { "LightMode" = "ShadowCaster" }
            Program "vp" {
                SubProgram "opengl " { "!!GLSL
#ifdef VERTEX
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 kavri_LightShadowBias;
void main() {
    // Normal bias: the surface moves inwards along its normal by z world units. The constant
    // bias pushes the depth away from the light by x / w in clip space: x itself under a
    // directional map's orthographic projection (w = 1); under a spot map's perspective one the
    // depth steps grow with w squared, so the push is the same in world units at every distance
    // (x over 2 near far / (far - near)) instead of swallowing whole objects far from the light.
    // Vertices behind the light get none.
    vec4 world = _Object2World * gl_Vertex;
    vec3 normal = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
    world.xyz -= normal * kavri_LightShadowBias.z;
    gl_Position = gl_ModelViewProjectionMatrix * (_World2Object * world);
    gl_Position.z += gl_Position.w > 0.0 ? kavri_LightShadowBias.x / gl_Position.w : 0.0;
}
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = vec4(0.0); }
#endif
" }
                SubProgram "opengl " { Keywords { "SHADOWS_CUBE" } "!!GLSL
// A point light's cube map holds each texel's distance from the light over the light's range
// (cleared to 1: nothing nearer).
uniform mat4 _Object2World;
uniform vec4 _LightPositionRange;
varying vec3 v_fromLight;
#ifdef VERTEX
void main() {
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    v_fromLight = (_Object2World * gl_Vertex).xyz - _LightPositionRange.xyz;
}
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = vec4(length(v_fromLight) * _LightPositionRange.w); }
#endif
" }
            }
        }
        Pass {
            Name "PREPASS"
            Tags { "LightMode" = "PrePassBase" }
            Program "vp" {
                SubProgram "opengl " { "!!GLSL
uniform mat4 _World2Object;
varying vec3 v_normal;
#ifdef VERTEX
void main() {
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    v_normal = (vec4(gl_Normal, 0.0) * _World2Object).xyz;
}
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = vec4(normalize(v_normal) * 0.5 + 0.5, 0.0); }
#endif
" }
            }
        }
        Pass {
            Name "PREPASS"
            Tags { "LightMode" = "PrePassFinal" }
            ZWrite Off
            Program "vp" {
                SubProgram "opengl " { "!!GLSL
#include \"PrePassFinal.glslinc\"
" }
                SubProgram "opengl " { Keywords { "KAVRI_HDR_ON" } "!!GLSL
#define KAVRI_HDR_ON
#include \"PrePassFinal.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" } "!!GLSL
#define LIGHTMAP_ON
#include \"PrePassFinal.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" "KAVRI_HDR_ON" } "!!GLSL
#define KAVRI_HDR_ON
#define LIGHTMAP_ON
#include \"PrePassFinal.glslinc\"
" }
            }
        }
        Pass {
            Name "DEFERRED"
            Tags { "LightMode" = "Deferred" }
            Program "vp" {
                SubProgram "opengl " { "!!GLSL
#include \"GBufferPass.glslinc\"
" }
                SubProgram "opengl " { Keywords { "KAVRI_HDR_ON" } "!!GLSL
#define GBUFFER_HDR
#include \"GBufferPass.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" } "!!GLSL
#define LIGHTMAP_ON
#include \"GBufferPass.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" "KAVRI_HDR_ON" } "!!GLSL
#define GBUFFER_HDR
#define LIGHTMAP_ON
#include \"GBufferPass.glslinc\"
" }
            }
        }
    }
    SubShader {
        Tags { "RenderType" = "Opaque" }
        LOD 200
        Pass {
            Name "BASE"
            Tags { "LightMode" = "Vertex" }
            Material {
                Diffuse [_Color]
                Ambient [_Color]
            }
            Lighting On
            SetTexture [_MainTex] { Combine texture * primary Double, texture * primary }
        }
    }
    Fallback "Kavri/Unlit Texture"
}
