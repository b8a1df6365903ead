// The far patches of a specular terrain: the base map (_MainTex, the splat layers blended by
// their weights into one texture, their alphas too) lit as Specular lights its texture, the base
// map's alpha the gloss and the terrain's legacy specular colour (_SpecColor) and shininess
// (_Shininess) the highlight's, so far patches light as the near ones' splat passes do.
// A terrain with a realtime GI lightmap (DYNAMICLIGHTMAP_ON) adds its bounced light as the near
// patches' first pass does (ForwardBase.glslinc).
Shader "Hidden/TerrainEngine/Splatmap/Specular-Base" {
    Properties {
        _MainTex ("BaseMap (RGB) Gloss (A)", 2D) = "white" {}
        _SpecularMetallicTex ("Specular/Metallic (RGBA)", 2D) = "black" {}
        _Color ("Main Color", Color) = (1, 1, 1, 1)
        _SpecColor ("Specular Color", Color) = (0.5, 0.5, 0.5, 1)
        _Shininess ("Shininess", Range(0.03, 1)) = 0.078125
    }
    SubShader {
        Tags { "Queue" = "Geometry" "IgnoreProjector" = "True" "RenderType" = "Opaque" }
        Pass {
            Name "FORWARD"
            Tags { "LightMode" = "ForwardBase" }
            Program "vp" {
                SubProgram "opengl " { Keywords { "SHADOWS_OFF" } "!!GLSL
#define SHADOWS_OFF
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "SHADOWS_OFF" } "!!GLES
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SHADOWS_OFF" } "!!GLES3
#version 300 es
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SHADOWS_SCREEN" } "!!GLSL
#define SHADOWS_SCREEN
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "SHADOWS_SCREEN" } "!!GLES
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SHADOWS_SCREEN" } "!!GLES3
#version 300 es
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" "SHADOWS_OFF" } "!!GLSL
#define LIGHTMAP_ON
#define SHADOWS_OFF
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "LIGHTMAP_ON" "SHADOWS_OFF" } "!!GLES
#define LIGHTMAP_ON
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "LIGHTMAP_ON" "SHADOWS_OFF" } "!!GLES3
#version 300 es
#define LIGHTMAP_ON
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLSL
#define LIGHTMAP_ON
#define SHADOWS_SCREEN
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "LIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLES
#define LIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "LIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLES3
#version 300 es
#define LIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_OFF" } "!!GLSL
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_OFF
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_OFF" } "!!GLES
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_OFF" } "!!GLES3
#version 300 es
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLSL
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_SCREEN
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLES
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLES3
#version 300 es
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" "SHADOWS_OFF" } "!!GLSL
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_OFF
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" "SHADOWS_OFF" } "!!GLES
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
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
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLSL
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_SCREEN
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLES
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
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
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SHADOWS_DEPTH" } "!!GLSL
#define SHADOWS_DEPTH
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "SHADOWS_DEPTH" } "!!GLES
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SHADOWS_DEPTH" } "!!GLES3
#version 300 es
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLSL
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES3
#version 300 es
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLSL
#define LIGHTMAP_ON
#define SHADOWS_DEPTH
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "LIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLES
#define LIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "LIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLES3
#version 300 es
#define LIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLSL
#define LIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "LIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES
#define LIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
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
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLSL
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLES
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLES3
#version 300 es
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLSL
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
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
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLSL
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLES
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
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
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLSL
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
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
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { "!!GLES
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { "!!GLES3
#version 300 es
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" } "!!GLSL
#define SPOT
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "SPOT" } "!!GLES
#define SPOT
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SPOT" } "!!GLES3
#version 300 es
#define SPOT
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" } "!!GLSL
#define SPOT
#define SHADOWS_DEPTH
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" } "!!GLES
#define SPOT
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" } "!!GLES3
#version 300 es
#define SPOT
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_SOFT" } "!!GLSL
#define SPOT
#define SHADOWS_DEPTH
#define SHADOWS_SOFT
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_SOFT" } "!!GLES
#define SPOT
#define SHADOWS_DEPTH
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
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
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLSL
#define SPOT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES
#define SPOT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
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
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SOFT" } "!!GLSL
#define SPOT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#define SHADOWS_SOFT
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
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
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DIRECTIONAL_COOKIE" } "!!GLSL
#define DIRECTIONAL_COOKIE
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "DIRECTIONAL_COOKIE" } "!!GLES
#define DIRECTIONAL_COOKIE
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DIRECTIONAL_COOKIE" } "!!GLES3
#version 300 es
#define DIRECTIONAL_COOKIE
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "POINT_COOKIE" } "!!GLSL
#define POINT_COOKIE
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "POINT_COOKIE" } "!!GLES
#define POINT_COOKIE
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "POINT_COOKIE" } "!!GLES3
#version 300 es
#define POINT_COOKIE
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "POINT_COOKIE" "SHADOWS_CUBE" } "!!GLSL
#define POINT_COOKIE
#define SHADOWS_CUBE
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "POINT_COOKIE" "SHADOWS_CUBE" } "!!GLES
#define POINT_COOKIE
#define SHADOWS_CUBE
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "POINT_COOKIE" "SHADOWS_CUBE" } "!!GLES3
#version 300 es
#define POINT_COOKIE
#define SHADOWS_CUBE
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "POINT_COOKIE" "SHADOWS_CUBE" "SHADOWS_SOFT" } "!!GLSL
#define POINT_COOKIE
#define SHADOWS_CUBE
#define SHADOWS_SOFT
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "POINT_COOKIE" "SHADOWS_CUBE" "SHADOWS_SOFT" } "!!GLES
#define POINT_COOKIE
#define SHADOWS_CUBE
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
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
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SHADOWS_CUBE" } "!!GLSL
#define SHADOWS_CUBE
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "SHADOWS_CUBE" } "!!GLES
#define SHADOWS_CUBE
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SHADOWS_CUBE" } "!!GLES3
#version 300 es
#define SHADOWS_CUBE
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SHADOWS_CUBE" "SHADOWS_SOFT" } "!!GLSL
#define SHADOWS_CUBE
#define SHADOWS_SOFT
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "SHADOWS_CUBE" "SHADOWS_SOFT" } "!!GLES
#define SHADOWS_CUBE
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SHADOWS_CUBE" "SHADOWS_SOFT" } "!!GLES3
#version 300 es
#define SHADOWS_CUBE
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#define SPECULAR_HIGHLIGHT
#define TERRAIN_SPECULAR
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
    Fallback "Kavri/Specular"
}
