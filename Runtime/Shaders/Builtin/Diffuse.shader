// Diffuse lighting of the main texture tinted by the material colour.
// The first sub-shader lights per pixel on OpenGL and OpenGL ES (2.0 and 3.0; the ES
// programs read the same bodies through GLESPrelude.glslinc): the base pass adds the ambient light (the
// object's spherical harmonics, or its baked lightmap under LIGHTMAP_ON, plus its realtime GI
// lightmap under DYNAMICLIGHTMAP_ON, shaped by the direction its bounce comes from in the
// directional lightmap modes, DIRLIGHTMAP_COMBINED and DIRLIGHTMAP_SEPARATE) to the main directional light, darkened by its shadow (read from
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
// object ("LIGHTMAP_ON") takes its baked lightmap in place of the ambient colour, and one in a
// realtime GI system ("DYNAMICLIGHTMAP_ON") adds its realtime lightmap, shaped by its directions
// in the directional modes as the forward base pass shapes it. Elsewhere the second
// sub-shader lights per vertex: the lit colour is doubled so that a fully lit white surface shows
// the texture at full brightness. The meta pass (Meta.glslinc) draws the albedo (texture times
// colour) in the object's lightmap layout for realtime GI.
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
                SubProgram "gles " { Keywords { "SHADOWS_OFF" } "!!GLES
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SHADOWS_OFF" } "!!GLES3
#version 300 es
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SHADOWS_SCREEN" } "!!GLSL
#define SHADOWS_SCREEN
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "SHADOWS_SCREEN" } "!!GLES
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SHADOWS_SCREEN" } "!!GLES3
#version 300 es
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" "SHADOWS_OFF" } "!!GLSL
#define LIGHTMAP_ON
#define SHADOWS_OFF
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "LIGHTMAP_ON" "SHADOWS_OFF" } "!!GLES
#define LIGHTMAP_ON
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "LIGHTMAP_ON" "SHADOWS_OFF" } "!!GLES3
#version 300 es
#define LIGHTMAP_ON
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLSL
#define LIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "LIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLES
#define LIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "LIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLES3
#version 300 es
#define LIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_OFF" } "!!GLSL
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_OFF
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_OFF" } "!!GLES
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_OFF" } "!!GLES3
#version 300 es
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLSL
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLES
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLES3
#version 300 es
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DIRLIGHTMAP_COMBINED" "DYNAMICLIGHTMAP_ON" "SHADOWS_OFF" } "!!GLSL
#define DIRLIGHTMAP_COMBINED
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_OFF
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DIRLIGHTMAP_COMBINED" "DYNAMICLIGHTMAP_ON" "SHADOWS_OFF" } "!!GLES
#define DIRLIGHTMAP_COMBINED
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DIRLIGHTMAP_COMBINED" "DYNAMICLIGHTMAP_ON" "SHADOWS_OFF" } "!!GLES3
#version 300 es
#define DIRLIGHTMAP_COMBINED
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DIRLIGHTMAP_COMBINED" "DYNAMICLIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLSL
#define DIRLIGHTMAP_COMBINED
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DIRLIGHTMAP_COMBINED" "DYNAMICLIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLES
#define DIRLIGHTMAP_COMBINED
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DIRLIGHTMAP_COMBINED" "DYNAMICLIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLES3
#version 300 es
#define DIRLIGHTMAP_COMBINED
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DIRLIGHTMAP_SEPARATE" "DYNAMICLIGHTMAP_ON" "SHADOWS_OFF" } "!!GLSL
#define DIRLIGHTMAP_SEPARATE
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_OFF
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DIRLIGHTMAP_SEPARATE" "DYNAMICLIGHTMAP_ON" "SHADOWS_OFF" } "!!GLES
#define DIRLIGHTMAP_SEPARATE
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DIRLIGHTMAP_SEPARATE" "DYNAMICLIGHTMAP_ON" "SHADOWS_OFF" } "!!GLES3
#version 300 es
#define DIRLIGHTMAP_SEPARATE
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DIRLIGHTMAP_SEPARATE" "DYNAMICLIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLSL
#define DIRLIGHTMAP_SEPARATE
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DIRLIGHTMAP_SEPARATE" "DYNAMICLIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLES
#define DIRLIGHTMAP_SEPARATE
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DIRLIGHTMAP_SEPARATE" "DYNAMICLIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLES3
#version 300 es
#define DIRLIGHTMAP_SEPARATE
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_OFF" } "!!GLSL
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_OFF
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_OFF" } "!!GLES
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_OFF" } "!!GLES3
#version 300 es
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLSL
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLES
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLES3
#version 300 es
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DIRLIGHTMAP_COMBINED" "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_OFF" } "!!GLSL
#define DIRLIGHTMAP_COMBINED
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_OFF
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DIRLIGHTMAP_COMBINED" "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_OFF" } "!!GLES
#define DIRLIGHTMAP_COMBINED
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DIRLIGHTMAP_COMBINED" "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_OFF" } "!!GLES3
#version 300 es
#define DIRLIGHTMAP_COMBINED
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DIRLIGHTMAP_COMBINED" "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLSL
#define DIRLIGHTMAP_COMBINED
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DIRLIGHTMAP_COMBINED" "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLES
#define DIRLIGHTMAP_COMBINED
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DIRLIGHTMAP_COMBINED" "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLES3
#version 300 es
#define DIRLIGHTMAP_COMBINED
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DIRLIGHTMAP_SEPARATE" "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_OFF" } "!!GLSL
#define DIRLIGHTMAP_SEPARATE
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_OFF
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DIRLIGHTMAP_SEPARATE" "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_OFF" } "!!GLES
#define DIRLIGHTMAP_SEPARATE
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DIRLIGHTMAP_SEPARATE" "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_OFF" } "!!GLES3
#version 300 es
#define DIRLIGHTMAP_SEPARATE
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DIRLIGHTMAP_SEPARATE" "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLSL
#define DIRLIGHTMAP_SEPARATE
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DIRLIGHTMAP_SEPARATE" "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLES
#define DIRLIGHTMAP_SEPARATE
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DIRLIGHTMAP_SEPARATE" "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLES3
#version 300 es
#define DIRLIGHTMAP_SEPARATE
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SHADOWS_DEPTH" } "!!GLSL
#define SHADOWS_DEPTH
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "SHADOWS_DEPTH" } "!!GLES
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SHADOWS_DEPTH" } "!!GLES3
#version 300 es
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLSL
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES3
#version 300 es
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLSL
#define LIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "LIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLES
#define LIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "LIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLES3
#version 300 es
#define LIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLSL
#define LIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "LIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES
#define LIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "LIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES3
#version 300 es
#define LIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLSL
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLES
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLES3
#version 300 es
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLSL
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES3
#version 300 es
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DIRLIGHTMAP_COMBINED" "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLSL
#define DIRLIGHTMAP_COMBINED
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DIRLIGHTMAP_COMBINED" "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLES
#define DIRLIGHTMAP_COMBINED
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DIRLIGHTMAP_COMBINED" "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLES3
#version 300 es
#define DIRLIGHTMAP_COMBINED
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DIRLIGHTMAP_COMBINED" "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLSL
#define DIRLIGHTMAP_COMBINED
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DIRLIGHTMAP_COMBINED" "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES
#define DIRLIGHTMAP_COMBINED
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DIRLIGHTMAP_COMBINED" "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES3
#version 300 es
#define DIRLIGHTMAP_COMBINED
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DIRLIGHTMAP_SEPARATE" "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLSL
#define DIRLIGHTMAP_SEPARATE
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DIRLIGHTMAP_SEPARATE" "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLES
#define DIRLIGHTMAP_SEPARATE
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DIRLIGHTMAP_SEPARATE" "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLES3
#version 300 es
#define DIRLIGHTMAP_SEPARATE
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DIRLIGHTMAP_SEPARATE" "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLSL
#define DIRLIGHTMAP_SEPARATE
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DIRLIGHTMAP_SEPARATE" "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES
#define DIRLIGHTMAP_SEPARATE
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DIRLIGHTMAP_SEPARATE" "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES3
#version 300 es
#define DIRLIGHTMAP_SEPARATE
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLSL
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLES
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLES3
#version 300 es
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLSL
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES3
#version 300 es
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DIRLIGHTMAP_COMBINED" "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLSL
#define DIRLIGHTMAP_COMBINED
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DIRLIGHTMAP_COMBINED" "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLES
#define DIRLIGHTMAP_COMBINED
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DIRLIGHTMAP_COMBINED" "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLES3
#version 300 es
#define DIRLIGHTMAP_COMBINED
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DIRLIGHTMAP_COMBINED" "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLSL
#define DIRLIGHTMAP_COMBINED
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DIRLIGHTMAP_COMBINED" "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES
#define DIRLIGHTMAP_COMBINED
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DIRLIGHTMAP_COMBINED" "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES3
#version 300 es
#define DIRLIGHTMAP_COMBINED
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DIRLIGHTMAP_SEPARATE" "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLSL
#define DIRLIGHTMAP_SEPARATE
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DIRLIGHTMAP_SEPARATE" "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLES
#define DIRLIGHTMAP_SEPARATE
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DIRLIGHTMAP_SEPARATE" "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLES3
#version 300 es
#define DIRLIGHTMAP_SEPARATE
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DIRLIGHTMAP_SEPARATE" "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLSL
#define DIRLIGHTMAP_SEPARATE
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DIRLIGHTMAP_SEPARATE" "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES
#define DIRLIGHTMAP_SEPARATE
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DIRLIGHTMAP_SEPARATE" "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES3
#version 300 es
#define DIRLIGHTMAP_SEPARATE
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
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
                SubProgram "gles " { "!!GLES
#include \"GLESPrelude.glslinc\"
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { "!!GLES3
#version 300 es
#include \"GLESPrelude.glslinc\"
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" } "!!GLSL
#define SPOT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "SPOT" } "!!GLES
#define SPOT
#include \"GLESPrelude.glslinc\"
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SPOT" } "!!GLES3
#version 300 es
#define SPOT
#include \"GLESPrelude.glslinc\"
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" } "!!GLSL
#define SPOT
#define SHADOWS_DEPTH
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" } "!!GLES
#define SPOT
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" } "!!GLES3
#version 300 es
#define SPOT
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_SOFT" } "!!GLSL
#define SPOT
#define SHADOWS_DEPTH
#define SHADOWS_SOFT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_SOFT" } "!!GLES
#define SPOT
#define SHADOWS_DEPTH
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_SOFT" } "!!GLES3
#version 300 es
#define SPOT
#define SHADOWS_DEPTH
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLSL
#define SPOT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES
#define SPOT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES3
#version 300 es
#define SPOT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SOFT" } "!!GLSL
#define SPOT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#define SHADOWS_SOFT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SOFT" } "!!GLES
#define SPOT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SOFT" } "!!GLES3
#version 300 es
#define SPOT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DIRECTIONAL_COOKIE" } "!!GLSL
#define DIRECTIONAL_COOKIE
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "DIRECTIONAL_COOKIE" } "!!GLES
#define DIRECTIONAL_COOKIE
#include \"GLESPrelude.glslinc\"
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DIRECTIONAL_COOKIE" } "!!GLES3
#version 300 es
#define DIRECTIONAL_COOKIE
#include \"GLESPrelude.glslinc\"
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "POINT_COOKIE" } "!!GLSL
#define POINT_COOKIE
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "POINT_COOKIE" } "!!GLES
#define POINT_COOKIE
#include \"GLESPrelude.glslinc\"
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "POINT_COOKIE" } "!!GLES3
#version 300 es
#define POINT_COOKIE
#include \"GLESPrelude.glslinc\"
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "POINT_COOKIE" "SHADOWS_CUBE" } "!!GLSL
#define POINT_COOKIE
#define SHADOWS_CUBE
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "POINT_COOKIE" "SHADOWS_CUBE" } "!!GLES
#define POINT_COOKIE
#define SHADOWS_CUBE
#include \"GLESPrelude.glslinc\"
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "POINT_COOKIE" "SHADOWS_CUBE" } "!!GLES3
#version 300 es
#define POINT_COOKIE
#define SHADOWS_CUBE
#include \"GLESPrelude.glslinc\"
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "POINT_COOKIE" "SHADOWS_CUBE" "SHADOWS_SOFT" } "!!GLSL
#define POINT_COOKIE
#define SHADOWS_CUBE
#define SHADOWS_SOFT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "POINT_COOKIE" "SHADOWS_CUBE" "SHADOWS_SOFT" } "!!GLES
#define POINT_COOKIE
#define SHADOWS_CUBE
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "POINT_COOKIE" "SHADOWS_CUBE" "SHADOWS_SOFT" } "!!GLES3
#version 300 es
#define POINT_COOKIE
#define SHADOWS_CUBE
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SHADOWS_CUBE" } "!!GLSL
#define SHADOWS_CUBE
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "SHADOWS_CUBE" } "!!GLES
#define SHADOWS_CUBE
#include \"GLESPrelude.glslinc\"
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SHADOWS_CUBE" } "!!GLES3
#version 300 es
#define SHADOWS_CUBE
#include \"GLESPrelude.glslinc\"
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SHADOWS_CUBE" "SHADOWS_SOFT" } "!!GLSL
#define SHADOWS_CUBE
#define SHADOWS_SOFT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "SHADOWS_CUBE" "SHADOWS_SOFT" } "!!GLES
#define SHADOWS_CUBE
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SHADOWS_CUBE" "SHADOWS_SOFT" } "!!GLES3
#version 300 es
#define SHADOWS_CUBE
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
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
        Pass {
            Name "PREPASS"
            Tags { "LightMode" = "PrePassBase" }
            Program "vp" {
                SubProgram "opengl " { "!!GLSL
#include \"PrePassBase.glslinc\"
" }
                SubProgram "gles " { "!!GLES
#include \"GLESPrelude.glslinc\"
#include \"PrePassBase.glslinc\"
" }
                SubProgram "gles3 " { "!!GLES3
#version 300 es
#include \"GLESPrelude.glslinc\"
#include \"PrePassBase.glslinc\"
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
                SubProgram "gles " { "!!GLES
#include \"GLESPrelude.glslinc\"
#include \"PrePassFinal.glslinc\"
" }
                SubProgram "gles3 " { "!!GLES3
#version 300 es
#include \"GLESPrelude.glslinc\"
#include \"PrePassFinal.glslinc\"
" }
                SubProgram "opengl " { Keywords { "KAVRI_HDR_ON" } "!!GLSL
#define KAVRI_HDR_ON
#include \"PrePassFinal.glslinc\"
" }
                SubProgram "gles " { Keywords { "KAVRI_HDR_ON" } "!!GLES
#define KAVRI_HDR_ON
#include \"GLESPrelude.glslinc\"
#include \"PrePassFinal.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "KAVRI_HDR_ON" } "!!GLES3
#version 300 es
#define KAVRI_HDR_ON
#include \"GLESPrelude.glslinc\"
#include \"PrePassFinal.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" } "!!GLSL
#define LIGHTMAP_ON
#include \"PrePassFinal.glslinc\"
" }
                SubProgram "gles " { Keywords { "LIGHTMAP_ON" } "!!GLES
#define LIGHTMAP_ON
#include \"GLESPrelude.glslinc\"
#include \"PrePassFinal.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "LIGHTMAP_ON" } "!!GLES3
#version 300 es
#define LIGHTMAP_ON
#include \"GLESPrelude.glslinc\"
#include \"PrePassFinal.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" "KAVRI_HDR_ON" } "!!GLSL
#define KAVRI_HDR_ON
#define LIGHTMAP_ON
#include \"PrePassFinal.glslinc\"
" }
                SubProgram "gles " { Keywords { "LIGHTMAP_ON" "KAVRI_HDR_ON" } "!!GLES
#define KAVRI_HDR_ON
#define LIGHTMAP_ON
#include \"GLESPrelude.glslinc\"
#include \"PrePassFinal.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "LIGHTMAP_ON" "KAVRI_HDR_ON" } "!!GLES3
#version 300 es
#define KAVRI_HDR_ON
#define LIGHTMAP_ON
#include \"GLESPrelude.glslinc\"
#include \"PrePassFinal.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DYNAMICLIGHTMAP_ON" } "!!GLSL
#define DYNAMICLIGHTMAP_ON
#include \"PrePassFinal.glslinc\"
" }
                SubProgram "gles " { Keywords { "DYNAMICLIGHTMAP_ON" } "!!GLES
#define DYNAMICLIGHTMAP_ON
#include \"GLESPrelude.glslinc\"
#include \"PrePassFinal.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DYNAMICLIGHTMAP_ON" } "!!GLES3
#version 300 es
#define DYNAMICLIGHTMAP_ON
#include \"GLESPrelude.glslinc\"
#include \"PrePassFinal.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DYNAMICLIGHTMAP_ON" "KAVRI_HDR_ON" } "!!GLSL
#define KAVRI_HDR_ON
#define DYNAMICLIGHTMAP_ON
#include \"PrePassFinal.glslinc\"
" }
                SubProgram "gles " { Keywords { "DYNAMICLIGHTMAP_ON" "KAVRI_HDR_ON" } "!!GLES
#define KAVRI_HDR_ON
#define DYNAMICLIGHTMAP_ON
#include \"GLESPrelude.glslinc\"
#include \"PrePassFinal.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DYNAMICLIGHTMAP_ON" "KAVRI_HDR_ON" } "!!GLES3
#version 300 es
#define KAVRI_HDR_ON
#define DYNAMICLIGHTMAP_ON
#include \"GLESPrelude.glslinc\"
#include \"PrePassFinal.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" } "!!GLSL
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#include \"PrePassFinal.glslinc\"
" }
                SubProgram "gles " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" } "!!GLES
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#include \"GLESPrelude.glslinc\"
#include \"PrePassFinal.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" } "!!GLES3
#version 300 es
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#include \"GLESPrelude.glslinc\"
#include \"PrePassFinal.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" "KAVRI_HDR_ON" } "!!GLSL
#define KAVRI_HDR_ON
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#include \"PrePassFinal.glslinc\"
" }
                SubProgram "gles " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" "KAVRI_HDR_ON" } "!!GLES
#define KAVRI_HDR_ON
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#include \"GLESPrelude.glslinc\"
#include \"PrePassFinal.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" "KAVRI_HDR_ON" } "!!GLES3
#version 300 es
#define KAVRI_HDR_ON
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#include \"GLESPrelude.glslinc\"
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
                SubProgram "gles " { "!!GLES
#include \"GLESPrelude.glslinc\"
#include \"GBufferPass.glslinc\"
" }
                SubProgram "gles3 " { "!!GLES3
#version 300 es
#include \"GLESPrelude.glslinc\"
#include \"GBufferPass.glslinc\"
" }
                SubProgram "opengl " { Keywords { "KAVRI_HDR_ON" } "!!GLSL
#define GBUFFER_HDR
#include \"GBufferPass.glslinc\"
" }
                SubProgram "gles " { Keywords { "KAVRI_HDR_ON" } "!!GLES
#define GBUFFER_HDR
#include \"GLESPrelude.glslinc\"
#include \"GBufferPass.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "KAVRI_HDR_ON" } "!!GLES3
#version 300 es
#define GBUFFER_HDR
#include \"GLESPrelude.glslinc\"
#include \"GBufferPass.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" } "!!GLSL
#define LIGHTMAP_ON
#include \"GBufferPass.glslinc\"
" }
                SubProgram "gles " { Keywords { "LIGHTMAP_ON" } "!!GLES
#define LIGHTMAP_ON
#include \"GLESPrelude.glslinc\"
#include \"GBufferPass.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "LIGHTMAP_ON" } "!!GLES3
#version 300 es
#define LIGHTMAP_ON
#include \"GLESPrelude.glslinc\"
#include \"GBufferPass.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" "KAVRI_HDR_ON" } "!!GLSL
#define GBUFFER_HDR
#define LIGHTMAP_ON
#include \"GBufferPass.glslinc\"
" }
                SubProgram "gles " { Keywords { "LIGHTMAP_ON" "KAVRI_HDR_ON" } "!!GLES
#define GBUFFER_HDR
#define LIGHTMAP_ON
#include \"GLESPrelude.glslinc\"
#include \"GBufferPass.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "LIGHTMAP_ON" "KAVRI_HDR_ON" } "!!GLES3
#version 300 es
#define GBUFFER_HDR
#define LIGHTMAP_ON
#include \"GLESPrelude.glslinc\"
#include \"GBufferPass.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DYNAMICLIGHTMAP_ON" } "!!GLSL
#define DYNAMICLIGHTMAP_ON
#include \"GBufferPass.glslinc\"
" }
                SubProgram "gles " { Keywords { "DYNAMICLIGHTMAP_ON" } "!!GLES
#define DYNAMICLIGHTMAP_ON
#include \"GLESPrelude.glslinc\"
#include \"GBufferPass.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DYNAMICLIGHTMAP_ON" } "!!GLES3
#version 300 es
#define DYNAMICLIGHTMAP_ON
#include \"GLESPrelude.glslinc\"
#include \"GBufferPass.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DYNAMICLIGHTMAP_ON" "KAVRI_HDR_ON" } "!!GLSL
#define GBUFFER_HDR
#define DYNAMICLIGHTMAP_ON
#include \"GBufferPass.glslinc\"
" }
                SubProgram "gles " { Keywords { "DYNAMICLIGHTMAP_ON" "KAVRI_HDR_ON" } "!!GLES
#define GBUFFER_HDR
#define DYNAMICLIGHTMAP_ON
#include \"GLESPrelude.glslinc\"
#include \"GBufferPass.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DYNAMICLIGHTMAP_ON" "KAVRI_HDR_ON" } "!!GLES3
#version 300 es
#define GBUFFER_HDR
#define DYNAMICLIGHTMAP_ON
#include \"GLESPrelude.glslinc\"
#include \"GBufferPass.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" } "!!GLSL
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#include \"GBufferPass.glslinc\"
" }
                SubProgram "gles " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" } "!!GLES
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#include \"GLESPrelude.glslinc\"
#include \"GBufferPass.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" } "!!GLES3
#version 300 es
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#include \"GLESPrelude.glslinc\"
#include \"GBufferPass.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" "KAVRI_HDR_ON" } "!!GLSL
#define GBUFFER_HDR
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#include \"GBufferPass.glslinc\"
" }
                SubProgram "gles " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" "KAVRI_HDR_ON" } "!!GLES
#define GBUFFER_HDR
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#include \"GLESPrelude.glslinc\"
#include \"GBufferPass.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" "KAVRI_HDR_ON" } "!!GLES3
#version 300 es
#define GBUFFER_HDR
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#include \"GLESPrelude.glslinc\"
#include \"GBufferPass.glslinc\"
" }
            }
        }
        Pass {
            Name "META"
            Tags { "LightMode" = "Meta" }
            Cull Off
            Program "vp" {
                SubProgram "opengl " { "!!GLSL
#include \"Meta.glslinc\"
" }
                SubProgram "gles " { "!!GLES
#include \"GLESPrelude.glslinc\"
#include \"Meta.glslinc\"
" }
                SubProgram "gles3 " { "!!GLES3
#version 300 es
#include \"GLESPrelude.glslinc\"
#include \"Meta.glslinc\"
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
