// The legacy specular terrain material type's first pass of a terrain's near patches: its first
// four splat layers, each texture tiled by its own scale and offset (_SplatN_ST) and weighted by a
// channel of the control texture (_Control: red layer 0 .. alpha layer 3, read at the terrain's
// own 0..1 coordinates), lit as Specular lights its texture: the diffuse light of the blend plus a
// Blinn-Phong highlight of the terrain's legacy specular colour (_SpecColor) and shininess
// (_Shininess, the exponent 128 times it), its gloss the layers' alphas weighted as their colours
// (SPECULAR_HIGHLIGHT with TERRAIN_SPECULAR and TERRAIN_SPLAT inside ForwardBase.glslinc and
// ForwardAdd.glslinc). Further layers are added by its add-pass shader, four at a time; far
// patches are drawn with its base-map shader, which lights the layers already blended alike.
// A terrain with a realtime GI lightmap (DYNAMICLIGHTMAP_ON, also beside LIGHTMAP_ON) adds its
// bounced light to the ambient light as ForwardBase.glslinc does for meshes (RGBM decoded by
// kavri_DynamicLightmap_HDR), read at the terrain's 0..1 coordinates placed by its realtime
// lightmap scale-offset (kavri_DynamicLightmapST).
Shader "Nature/Terrain/Specular" {
    Properties {
        _Control ("Control (RGBA)", 2D) = "red" {}
        _Splat3 ("Layer 3 (A)", 2D) = "white" {}
        _Splat2 ("Layer 2 (B)", 2D) = "white" {}
        _Splat1 ("Layer 1 (G)", 2D) = "white" {}
        _Splat0 ("Layer 0 (R)", 2D) = "white" {}
        _MainTex ("BaseMap (RGB)", 2D) = "white" {}
        _Color ("Main Color", Color) = (1, 1, 1, 1)
        _SpecColor ("Specular Color", Color) = (0.5, 0.5, 0.5, 1)
        _Shininess ("Shininess", Range(0.03, 1)) = 0.078125
    }
    SubShader {
        Tags { "Queue" = "Geometry" "IgnoreProjector" = "True" "RenderType" = "Opaque" "SplatCount" = "4" }
        Pass {
            Name "FORWARD"
            Tags { "LightMode" = "ForwardBase" }
            Program "vp" {
                SubProgram "opengl " { Keywords { "SHADOWS_OFF" } "!!GLSL
#define SHADOWS_OFF
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "SHADOWS_OFF" } "!!GLES
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SHADOWS_OFF" } "!!GLES3
#version 300 es
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SHADOWS_SCREEN" } "!!GLSL
#define SHADOWS_SCREEN
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "SHADOWS_SCREEN" } "!!GLES
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SHADOWS_SCREEN" } "!!GLES3
#version 300 es
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" "SHADOWS_OFF" } "!!GLSL
#define LIGHTMAP_ON
#define SHADOWS_OFF
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "LIGHTMAP_ON" "SHADOWS_OFF" } "!!GLES
#define LIGHTMAP_ON
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "LIGHTMAP_ON" "SHADOWS_OFF" } "!!GLES3
#version 300 es
#define LIGHTMAP_ON
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLSL
#define LIGHTMAP_ON
#define SHADOWS_SCREEN
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "LIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLES
#define LIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "LIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLES3
#version 300 es
#define LIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_OFF" } "!!GLSL
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_OFF
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_OFF" } "!!GLES
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_OFF" } "!!GLES3
#version 300 es
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLSL
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_SCREEN
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLES
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLES3
#version 300 es
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" "SHADOWS_OFF" } "!!GLSL
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_OFF
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" "SHADOWS_OFF" } "!!GLES
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" "SHADOWS_OFF" } "!!GLES3
#version 300 es
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLSL
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_SCREEN
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLES
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLES3
#version 300 es
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SHADOWS_DEPTH" } "!!GLSL
#define SHADOWS_DEPTH
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "SHADOWS_DEPTH" } "!!GLES
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SHADOWS_DEPTH" } "!!GLES3
#version 300 es
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLSL
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES3
#version 300 es
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLSL
#define LIGHTMAP_ON
#define SHADOWS_DEPTH
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "LIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLES
#define LIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "LIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLES3
#version 300 es
#define LIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLSL
#define LIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "LIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES
#define LIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "LIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES3
#version 300 es
#define LIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLSL
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLES
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLES3
#version 300 es
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLSL
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES3
#version 300 es
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLSL
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLES
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLES3
#version 300 es
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLSL
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES3
#version 300 es
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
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
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { "!!GLES
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { "!!GLES3
#version 300 es
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" } "!!GLSL
#define SPOT
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "SPOT" } "!!GLES
#define SPOT
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SPOT" } "!!GLES3
#version 300 es
#define SPOT
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" } "!!GLSL
#define SPOT
#define SHADOWS_DEPTH
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" } "!!GLES
#define SPOT
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" } "!!GLES3
#version 300 es
#define SPOT
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_SOFT" } "!!GLSL
#define SPOT
#define SHADOWS_DEPTH
#define SHADOWS_SOFT
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_SOFT" } "!!GLES
#define SPOT
#define SHADOWS_DEPTH
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_SOFT" } "!!GLES3
#version 300 es
#define SPOT
#define SHADOWS_DEPTH
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLSL
#define SPOT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES
#define SPOT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES3
#version 300 es
#define SPOT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SOFT" } "!!GLSL
#define SPOT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#define SHADOWS_SOFT
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SOFT" } "!!GLES
#define SPOT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SOFT" } "!!GLES3
#version 300 es
#define SPOT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DIRECTIONAL_COOKIE" } "!!GLSL
#define DIRECTIONAL_COOKIE
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "DIRECTIONAL_COOKIE" } "!!GLES
#define DIRECTIONAL_COOKIE
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DIRECTIONAL_COOKIE" } "!!GLES3
#version 300 es
#define DIRECTIONAL_COOKIE
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "POINT_COOKIE" } "!!GLSL
#define POINT_COOKIE
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "POINT_COOKIE" } "!!GLES
#define POINT_COOKIE
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "POINT_COOKIE" } "!!GLES3
#version 300 es
#define POINT_COOKIE
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "POINT_COOKIE" "SHADOWS_CUBE" } "!!GLSL
#define POINT_COOKIE
#define SHADOWS_CUBE
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "POINT_COOKIE" "SHADOWS_CUBE" } "!!GLES
#define POINT_COOKIE
#define SHADOWS_CUBE
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "POINT_COOKIE" "SHADOWS_CUBE" } "!!GLES3
#version 300 es
#define POINT_COOKIE
#define SHADOWS_CUBE
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "POINT_COOKIE" "SHADOWS_CUBE" "SHADOWS_SOFT" } "!!GLSL
#define POINT_COOKIE
#define SHADOWS_CUBE
#define SHADOWS_SOFT
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "POINT_COOKIE" "SHADOWS_CUBE" "SHADOWS_SOFT" } "!!GLES
#define POINT_COOKIE
#define SHADOWS_CUBE
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "POINT_COOKIE" "SHADOWS_CUBE" "SHADOWS_SOFT" } "!!GLES3
#version 300 es
#define POINT_COOKIE
#define SHADOWS_CUBE
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SHADOWS_CUBE" } "!!GLSL
#define SHADOWS_CUBE
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "SHADOWS_CUBE" } "!!GLES
#define SHADOWS_CUBE
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SHADOWS_CUBE" } "!!GLES3
#version 300 es
#define SHADOWS_CUBE
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SHADOWS_CUBE" "SHADOWS_SOFT" } "!!GLSL
#define SHADOWS_CUBE
#define SHADOWS_SOFT
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "SHADOWS_CUBE" "SHADOWS_SOFT" } "!!GLES
#define SHADOWS_CUBE
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SHADOWS_CUBE" "SHADOWS_SOFT" } "!!GLES3
#version 300 es
#define SHADOWS_CUBE
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
            }
        }
        Pass {
            Name "SHADOWCASTER"
            Tags { "LightMode" = "ShadowCaster" }
            Program "vp" {
                SubProgram "opengl " { "!!GLSL
#include \"ShadowCaster.glslinc\"
" }
                SubProgram "gles " { "!!GLES
#include \"GLESPrelude.glslinc\"
#include \"ShadowCaster.glslinc\"
" }
                SubProgram "gles3 " { "!!GLES3
#version 300 es
#include \"GLESPrelude.glslinc\"
#include \"ShadowCaster.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SHADOWS_CUBE" } "!!GLSL
#define SHADOWS_CUBE
#include \"ShadowCaster.glslinc\"
" }
                SubProgram "gles " { Keywords { "SHADOWS_CUBE" } "!!GLES
#define SHADOWS_CUBE
#include \"GLESPrelude.glslinc\"
#include \"ShadowCaster.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SHADOWS_CUBE" } "!!GLES3
#version 300 es
#define SHADOWS_CUBE
#include \"GLESPrelude.glslinc\"
#include \"ShadowCaster.glslinc\"
" }
            }
        }
    }
    Dependency "AddPassShader" = "Hidden/TerrainEngine/Splatmap/Specular-AddPass"
    Dependency "BaseMapShader" = "Hidden/TerrainEngine/Splatmap/Specular-Base"
    Fallback "Nature/Terrain/Diffuse"
}
