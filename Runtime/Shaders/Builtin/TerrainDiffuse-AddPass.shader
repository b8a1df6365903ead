// The passes added on top of a terrain's first pass for every further four splat layers: the
// same lighting of the layers' blend, added (Blend One One) without writing depth, so the sum
// over the passes is the lit blend of all layers.
// With a realtime GI lightmap (DYNAMICLIGHTMAP_ON) each pass adds the bounced light under its
// layers' weights, as the first pass does, so the sum takes it once.
Shader "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass" {
    Properties {
        _Control ("Control (RGBA)", 2D) = "red" {}
        _Splat3 ("Layer 3 (A)", 2D) = "white" {}
        _Splat2 ("Layer 2 (B)", 2D) = "white" {}
        _Splat1 ("Layer 1 (G)", 2D) = "white" {}
        _Splat0 ("Layer 0 (R)", 2D) = "white" {}
        _MainTex ("BaseMap (RGB)", 2D) = "white" {}
        _Color ("Main Color", Color) = (1, 1, 1, 1)
    }
    SubShader {
        Tags { "Queue" = "Geometry" "IgnoreProjector" = "True" "RenderType" = "Opaque" "SplatCount" = "4" }
        Pass {
            Name "FORWARD"
            Tags { "LightMode" = "ForwardBase" }
            ZWrite Off
            Blend One One
            Program "vp" {
                SubProgram "opengl " { Keywords { "SHADOWS_OFF" } "!!GLSL
#define SHADOWS_OFF
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "SHADOWS_OFF" } "!!GLES
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SHADOWS_OFF" } "!!GLES3
#version 300 es
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SHADOWS_SCREEN" } "!!GLSL
#define SHADOWS_SCREEN
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "SHADOWS_SCREEN" } "!!GLES
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SHADOWS_SCREEN" } "!!GLES3
#version 300 es
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" "SHADOWS_OFF" } "!!GLSL
#define LIGHTMAP_ON
#define SHADOWS_OFF
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "LIGHTMAP_ON" "SHADOWS_OFF" } "!!GLES
#define LIGHTMAP_ON
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "LIGHTMAP_ON" "SHADOWS_OFF" } "!!GLES3
#version 300 es
#define LIGHTMAP_ON
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLSL
#define LIGHTMAP_ON
#define SHADOWS_SCREEN
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "LIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLES
#define LIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "LIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLES3
#version 300 es
#define LIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_OFF" } "!!GLSL
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_OFF
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_OFF" } "!!GLES
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_OFF" } "!!GLES3
#version 300 es
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLSL
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_SCREEN
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLES
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLES3
#version 300 es
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" "SHADOWS_OFF" } "!!GLSL
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_OFF
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" "SHADOWS_OFF" } "!!GLES
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" "SHADOWS_OFF" } "!!GLES3
#version 300 es
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLSL
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_SCREEN
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLES
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLES3
#version 300 es
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SHADOWS_DEPTH" } "!!GLSL
#define SHADOWS_DEPTH
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "SHADOWS_DEPTH" } "!!GLES
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SHADOWS_DEPTH" } "!!GLES3
#version 300 es
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLSL
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES3
#version 300 es
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLSL
#define LIGHTMAP_ON
#define SHADOWS_DEPTH
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "LIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLES
#define LIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "LIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLES3
#version 300 es
#define LIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLSL
#define LIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "LIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES
#define LIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "LIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES3
#version 300 es
#define LIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLSL
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLES
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLES3
#version 300 es
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLSL
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES3
#version 300 es
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLSL
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLES
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLES3
#version 300 es
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLSL
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#define TERRAIN_SPLAT
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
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
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { "!!GLES
#include \"GLESPrelude.glslinc\"
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { "!!GLES3
#version 300 es
#include \"GLESPrelude.glslinc\"
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" } "!!GLSL
#define SPOT
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "SPOT" } "!!GLES
#define SPOT
#include \"GLESPrelude.glslinc\"
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SPOT" } "!!GLES3
#version 300 es
#define SPOT
#include \"GLESPrelude.glslinc\"
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" } "!!GLSL
#define SPOT
#define SHADOWS_DEPTH
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" } "!!GLES
#define SPOT
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" } "!!GLES3
#version 300 es
#define SPOT
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_SOFT" } "!!GLSL
#define SPOT
#define SHADOWS_DEPTH
#define SHADOWS_SOFT
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_SOFT" } "!!GLES
#define SPOT
#define SHADOWS_DEPTH
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_SOFT" } "!!GLES3
#version 300 es
#define SPOT
#define SHADOWS_DEPTH
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLSL
#define SPOT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES
#define SPOT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES3
#version 300 es
#define SPOT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SOFT" } "!!GLSL
#define SPOT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#define SHADOWS_SOFT
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SOFT" } "!!GLES
#define SPOT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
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
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DIRECTIONAL_COOKIE" } "!!GLSL
#define DIRECTIONAL_COOKIE
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "DIRECTIONAL_COOKIE" } "!!GLES
#define DIRECTIONAL_COOKIE
#include \"GLESPrelude.glslinc\"
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DIRECTIONAL_COOKIE" } "!!GLES3
#version 300 es
#define DIRECTIONAL_COOKIE
#include \"GLESPrelude.glslinc\"
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "POINT_COOKIE" } "!!GLSL
#define POINT_COOKIE
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "POINT_COOKIE" } "!!GLES
#define POINT_COOKIE
#include \"GLESPrelude.glslinc\"
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "POINT_COOKIE" } "!!GLES3
#version 300 es
#define POINT_COOKIE
#include \"GLESPrelude.glslinc\"
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "POINT_COOKIE" "SHADOWS_CUBE" } "!!GLSL
#define POINT_COOKIE
#define SHADOWS_CUBE
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "POINT_COOKIE" "SHADOWS_CUBE" } "!!GLES
#define POINT_COOKIE
#define SHADOWS_CUBE
#include \"GLESPrelude.glslinc\"
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "POINT_COOKIE" "SHADOWS_CUBE" } "!!GLES3
#version 300 es
#define POINT_COOKIE
#define SHADOWS_CUBE
#include \"GLESPrelude.glslinc\"
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "POINT_COOKIE" "SHADOWS_CUBE" "SHADOWS_SOFT" } "!!GLSL
#define POINT_COOKIE
#define SHADOWS_CUBE
#define SHADOWS_SOFT
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "POINT_COOKIE" "SHADOWS_CUBE" "SHADOWS_SOFT" } "!!GLES
#define POINT_COOKIE
#define SHADOWS_CUBE
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "POINT_COOKIE" "SHADOWS_CUBE" "SHADOWS_SOFT" } "!!GLES3
#version 300 es
#define POINT_COOKIE
#define SHADOWS_CUBE
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SHADOWS_CUBE" } "!!GLSL
#define SHADOWS_CUBE
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "SHADOWS_CUBE" } "!!GLES
#define SHADOWS_CUBE
#include \"GLESPrelude.glslinc\"
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SHADOWS_CUBE" } "!!GLES3
#version 300 es
#define SHADOWS_CUBE
#include \"GLESPrelude.glslinc\"
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SHADOWS_CUBE" "SHADOWS_SOFT" } "!!GLSL
#define SHADOWS_CUBE
#define SHADOWS_SOFT
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "SHADOWS_CUBE" "SHADOWS_SOFT" } "!!GLES
#define SHADOWS_CUBE
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SHADOWS_CUBE" "SHADOWS_SOFT" } "!!GLES3
#version 300 es
#define SHADOWS_CUBE
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#define TERRAIN_SPLAT
#include \"ForwardAdd.glslinc\"
" }
            }
        }
    }
    Fallback Off
}
