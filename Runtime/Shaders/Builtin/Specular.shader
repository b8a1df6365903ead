// Diffuse and specular (Blinn-Phong) lighting; the texture's alpha is the gloss.
// The first sub-shader lights per pixel on OpenGL and OpenGL ES (2.0 and 3.0; the ES
// programs read the same bodies through GLESPrelude.glslinc) with the diffuse shader's bodies and the
// highlight added (ForwardBase.glslinc, ForwardAdd.glslinc): the main directional light's shadow
// from the screen-space shadow texture, one additive pass per further light with a spot or point
// light's shadow, the diffuse shader's shadow caster; its pre-pass passes are the diffuse
// shader's with the shininess as the gloss in the normals texture and the highlight (the light
// buffer's alpha) in the specular colour, weighted by the texture's alpha (the same final pass
// body, PrePassFinal.glslinc, with its highlight); its deferred pass is the diffuse shader's with
// the specular colour (weighted by the texture's alpha) and the shininess in the G-buffer's
// second target; its meta pass is the diffuse shader's (Meta.glslinc). Elsewhere the second sub-shader lights per vertex: the specular highlight is
// added after the texture (SeparateSpecular), so a dark texture still shows it.
Shader "Kavri/Specular" {
    Properties {
        _Color ("Main Color", Color) = (1, 1, 1, 1)
        _SpecularColor ("Specular Color", Color) = (0.5, 0.5, 0.5, 1)
        _Shininess ("Shininess", Range(0.01, 1)) = 0.08
        _MainTex ("Base (RGB) Gloss (A)", 2D) = "white" {}
    }
    SubShader {
        Tags { "RenderType" = "Opaque" }
        LOD 300
        Pass {
            Name "FORWARD"
            Tags { "LightMode" = "ForwardBase" }
            Program "vp" {
                SubProgram "opengl " { Keywords { "SHADOWS_OFF" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define SHADOWS_OFF
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "SHADOWS_OFF" } "!!GLES
#define SPECULAR_HIGHLIGHT
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SHADOWS_OFF" } "!!GLES3
#version 300 es
#define SPECULAR_HIGHLIGHT
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SHADOWS_SCREEN" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define SHADOWS_SCREEN
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "SHADOWS_SCREEN" } "!!GLES
#define SPECULAR_HIGHLIGHT
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SHADOWS_SCREEN" } "!!GLES3
#version 300 es
#define SPECULAR_HIGHLIGHT
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" "SHADOWS_OFF" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define LIGHTMAP_ON
#define SHADOWS_OFF
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "LIGHTMAP_ON" "SHADOWS_OFF" } "!!GLES
#define SPECULAR_HIGHLIGHT
#define LIGHTMAP_ON
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "LIGHTMAP_ON" "SHADOWS_OFF" } "!!GLES3
#version 300 es
#define SPECULAR_HIGHLIGHT
#define LIGHTMAP_ON
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define LIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "LIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLES
#define SPECULAR_HIGHLIGHT
#define LIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "LIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLES3
#version 300 es
#define SPECULAR_HIGHLIGHT
#define LIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_OFF" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_OFF
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_OFF" } "!!GLES
#define SPECULAR_HIGHLIGHT
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_OFF" } "!!GLES3
#version 300 es
#define SPECULAR_HIGHLIGHT
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLES
#define SPECULAR_HIGHLIGHT
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLES3
#version 300 es
#define SPECULAR_HIGHLIGHT
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DIRLIGHTMAP_COMBINED" "DYNAMICLIGHTMAP_ON" "SHADOWS_OFF" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define DIRLIGHTMAP_COMBINED
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_OFF
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DIRLIGHTMAP_COMBINED" "DYNAMICLIGHTMAP_ON" "SHADOWS_OFF" } "!!GLES
#define SPECULAR_HIGHLIGHT
#define DIRLIGHTMAP_COMBINED
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DIRLIGHTMAP_COMBINED" "DYNAMICLIGHTMAP_ON" "SHADOWS_OFF" } "!!GLES3
#version 300 es
#define SPECULAR_HIGHLIGHT
#define DIRLIGHTMAP_COMBINED
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DIRLIGHTMAP_COMBINED" "DYNAMICLIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define DIRLIGHTMAP_COMBINED
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DIRLIGHTMAP_COMBINED" "DYNAMICLIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLES
#define SPECULAR_HIGHLIGHT
#define DIRLIGHTMAP_COMBINED
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DIRLIGHTMAP_COMBINED" "DYNAMICLIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLES3
#version 300 es
#define SPECULAR_HIGHLIGHT
#define DIRLIGHTMAP_COMBINED
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DIRLIGHTMAP_SEPARATE" "DYNAMICLIGHTMAP_ON" "SHADOWS_OFF" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define DIRLIGHTMAP_SEPARATE
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_OFF
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DIRLIGHTMAP_SEPARATE" "DYNAMICLIGHTMAP_ON" "SHADOWS_OFF" } "!!GLES
#define SPECULAR_HIGHLIGHT
#define DIRLIGHTMAP_SEPARATE
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DIRLIGHTMAP_SEPARATE" "DYNAMICLIGHTMAP_ON" "SHADOWS_OFF" } "!!GLES3
#version 300 es
#define SPECULAR_HIGHLIGHT
#define DIRLIGHTMAP_SEPARATE
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DIRLIGHTMAP_SEPARATE" "DYNAMICLIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define DIRLIGHTMAP_SEPARATE
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DIRLIGHTMAP_SEPARATE" "DYNAMICLIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLES
#define SPECULAR_HIGHLIGHT
#define DIRLIGHTMAP_SEPARATE
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DIRLIGHTMAP_SEPARATE" "DYNAMICLIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLES3
#version 300 es
#define SPECULAR_HIGHLIGHT
#define DIRLIGHTMAP_SEPARATE
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_OFF" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_OFF
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_OFF" } "!!GLES
#define SPECULAR_HIGHLIGHT
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_OFF" } "!!GLES3
#version 300 es
#define SPECULAR_HIGHLIGHT
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLES
#define SPECULAR_HIGHLIGHT
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLES3
#version 300 es
#define SPECULAR_HIGHLIGHT
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DIRLIGHTMAP_COMBINED" "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_OFF" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define DIRLIGHTMAP_COMBINED
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_OFF
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DIRLIGHTMAP_COMBINED" "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_OFF" } "!!GLES
#define SPECULAR_HIGHLIGHT
#define DIRLIGHTMAP_COMBINED
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DIRLIGHTMAP_COMBINED" "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_OFF" } "!!GLES3
#version 300 es
#define SPECULAR_HIGHLIGHT
#define DIRLIGHTMAP_COMBINED
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DIRLIGHTMAP_COMBINED" "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define DIRLIGHTMAP_COMBINED
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DIRLIGHTMAP_COMBINED" "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLES
#define SPECULAR_HIGHLIGHT
#define DIRLIGHTMAP_COMBINED
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DIRLIGHTMAP_COMBINED" "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLES3
#version 300 es
#define SPECULAR_HIGHLIGHT
#define DIRLIGHTMAP_COMBINED
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DIRLIGHTMAP_SEPARATE" "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_OFF" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define DIRLIGHTMAP_SEPARATE
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_OFF
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DIRLIGHTMAP_SEPARATE" "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_OFF" } "!!GLES
#define SPECULAR_HIGHLIGHT
#define DIRLIGHTMAP_SEPARATE
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DIRLIGHTMAP_SEPARATE" "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_OFF" } "!!GLES3
#version 300 es
#define SPECULAR_HIGHLIGHT
#define DIRLIGHTMAP_SEPARATE
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_OFF
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DIRLIGHTMAP_SEPARATE" "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define DIRLIGHTMAP_SEPARATE
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DIRLIGHTMAP_SEPARATE" "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLES
#define SPECULAR_HIGHLIGHT
#define DIRLIGHTMAP_SEPARATE
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DIRLIGHTMAP_SEPARATE" "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLES3
#version 300 es
#define SPECULAR_HIGHLIGHT
#define DIRLIGHTMAP_SEPARATE
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_SCREEN
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SHADOWS_DEPTH" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define SHADOWS_DEPTH
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "SHADOWS_DEPTH" } "!!GLES
#define SPECULAR_HIGHLIGHT
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SHADOWS_DEPTH" } "!!GLES3
#version 300 es
#define SPECULAR_HIGHLIGHT
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES
#define SPECULAR_HIGHLIGHT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES3
#version 300 es
#define SPECULAR_HIGHLIGHT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define LIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "LIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLES
#define SPECULAR_HIGHLIGHT
#define LIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "LIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLES3
#version 300 es
#define SPECULAR_HIGHLIGHT
#define LIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define LIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "LIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES
#define SPECULAR_HIGHLIGHT
#define LIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "LIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES3
#version 300 es
#define SPECULAR_HIGHLIGHT
#define LIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLES
#define SPECULAR_HIGHLIGHT
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLES3
#version 300 es
#define SPECULAR_HIGHLIGHT
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES
#define SPECULAR_HIGHLIGHT
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES3
#version 300 es
#define SPECULAR_HIGHLIGHT
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DIRLIGHTMAP_COMBINED" "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define DIRLIGHTMAP_COMBINED
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DIRLIGHTMAP_COMBINED" "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLES
#define SPECULAR_HIGHLIGHT
#define DIRLIGHTMAP_COMBINED
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DIRLIGHTMAP_COMBINED" "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLES3
#version 300 es
#define SPECULAR_HIGHLIGHT
#define DIRLIGHTMAP_COMBINED
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DIRLIGHTMAP_COMBINED" "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define DIRLIGHTMAP_COMBINED
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DIRLIGHTMAP_COMBINED" "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES
#define SPECULAR_HIGHLIGHT
#define DIRLIGHTMAP_COMBINED
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DIRLIGHTMAP_COMBINED" "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES3
#version 300 es
#define SPECULAR_HIGHLIGHT
#define DIRLIGHTMAP_COMBINED
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DIRLIGHTMAP_SEPARATE" "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define DIRLIGHTMAP_SEPARATE
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DIRLIGHTMAP_SEPARATE" "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLES
#define SPECULAR_HIGHLIGHT
#define DIRLIGHTMAP_SEPARATE
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DIRLIGHTMAP_SEPARATE" "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLES3
#version 300 es
#define SPECULAR_HIGHLIGHT
#define DIRLIGHTMAP_SEPARATE
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DIRLIGHTMAP_SEPARATE" "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define DIRLIGHTMAP_SEPARATE
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DIRLIGHTMAP_SEPARATE" "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES
#define SPECULAR_HIGHLIGHT
#define DIRLIGHTMAP_SEPARATE
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DIRLIGHTMAP_SEPARATE" "DYNAMICLIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES3
#version 300 es
#define SPECULAR_HIGHLIGHT
#define DIRLIGHTMAP_SEPARATE
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLES
#define SPECULAR_HIGHLIGHT
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLES3
#version 300 es
#define SPECULAR_HIGHLIGHT
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES
#define SPECULAR_HIGHLIGHT
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES3
#version 300 es
#define SPECULAR_HIGHLIGHT
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DIRLIGHTMAP_COMBINED" "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define DIRLIGHTMAP_COMBINED
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DIRLIGHTMAP_COMBINED" "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLES
#define SPECULAR_HIGHLIGHT
#define DIRLIGHTMAP_COMBINED
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DIRLIGHTMAP_COMBINED" "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLES3
#version 300 es
#define SPECULAR_HIGHLIGHT
#define DIRLIGHTMAP_COMBINED
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DIRLIGHTMAP_COMBINED" "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define DIRLIGHTMAP_COMBINED
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DIRLIGHTMAP_COMBINED" "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES
#define SPECULAR_HIGHLIGHT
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
#define SPECULAR_HIGHLIGHT
#define DIRLIGHTMAP_COMBINED
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DIRLIGHTMAP_SEPARATE" "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define DIRLIGHTMAP_SEPARATE
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DIRLIGHTMAP_SEPARATE" "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLES
#define SPECULAR_HIGHLIGHT
#define DIRLIGHTMAP_SEPARATE
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DIRLIGHTMAP_SEPARATE" "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_DEPTH" } "!!GLES3
#version 300 es
#define SPECULAR_HIGHLIGHT
#define DIRLIGHTMAP_SEPARATE
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DIRLIGHTMAP_SEPARATE" "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define DIRLIGHTMAP_SEPARATE
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"ForwardBase.glslinc\"
" }
                SubProgram "gles " { Keywords { "DIRLIGHTMAP_SEPARATE" "DYNAMICLIGHTMAP_ON" "LIGHTMAP_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES
#define SPECULAR_HIGHLIGHT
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
#define SPECULAR_HIGHLIGHT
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
#define SPECULAR_HIGHLIGHT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { "!!GLES
#define SPECULAR_HIGHLIGHT
#include \"GLESPrelude.glslinc\"
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { "!!GLES3
#version 300 es
#define SPECULAR_HIGHLIGHT
#include \"GLESPrelude.glslinc\"
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define SPOT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "SPOT" } "!!GLES
#define SPECULAR_HIGHLIGHT
#define SPOT
#include \"GLESPrelude.glslinc\"
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SPOT" } "!!GLES3
#version 300 es
#define SPECULAR_HIGHLIGHT
#define SPOT
#include \"GLESPrelude.glslinc\"
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define SPOT
#define SHADOWS_DEPTH
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" } "!!GLES
#define SPECULAR_HIGHLIGHT
#define SPOT
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" } "!!GLES3
#version 300 es
#define SPECULAR_HIGHLIGHT
#define SPOT
#define SHADOWS_DEPTH
#include \"GLESPrelude.glslinc\"
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_SOFT" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define SPOT
#define SHADOWS_DEPTH
#define SHADOWS_SOFT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_SOFT" } "!!GLES
#define SPECULAR_HIGHLIGHT
#define SPOT
#define SHADOWS_DEPTH
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_SOFT" } "!!GLES3
#version 300 es
#define SPECULAR_HIGHLIGHT
#define SPOT
#define SHADOWS_DEPTH
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define SPOT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES
#define SPECULAR_HIGHLIGHT
#define SPOT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES3
#version 300 es
#define SPECULAR_HIGHLIGHT
#define SPOT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#include \"GLESPrelude.glslinc\"
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SOFT" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define SPOT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#define SHADOWS_SOFT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SOFT" } "!!GLES
#define SPECULAR_HIGHLIGHT
#define SPOT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SOFT" } "!!GLES3
#version 300 es
#define SPECULAR_HIGHLIGHT
#define SPOT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DIRECTIONAL_COOKIE" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define DIRECTIONAL_COOKIE
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "DIRECTIONAL_COOKIE" } "!!GLES
#define SPECULAR_HIGHLIGHT
#define DIRECTIONAL_COOKIE
#include \"GLESPrelude.glslinc\"
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DIRECTIONAL_COOKIE" } "!!GLES3
#version 300 es
#define SPECULAR_HIGHLIGHT
#define DIRECTIONAL_COOKIE
#include \"GLESPrelude.glslinc\"
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "POINT_COOKIE" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define POINT_COOKIE
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "POINT_COOKIE" } "!!GLES
#define SPECULAR_HIGHLIGHT
#define POINT_COOKIE
#include \"GLESPrelude.glslinc\"
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "POINT_COOKIE" } "!!GLES3
#version 300 es
#define SPECULAR_HIGHLIGHT
#define POINT_COOKIE
#include \"GLESPrelude.glslinc\"
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "POINT_COOKIE" "SHADOWS_CUBE" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define POINT_COOKIE
#define SHADOWS_CUBE
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "POINT_COOKIE" "SHADOWS_CUBE" } "!!GLES
#define SPECULAR_HIGHLIGHT
#define POINT_COOKIE
#define SHADOWS_CUBE
#include \"GLESPrelude.glslinc\"
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "POINT_COOKIE" "SHADOWS_CUBE" } "!!GLES3
#version 300 es
#define SPECULAR_HIGHLIGHT
#define POINT_COOKIE
#define SHADOWS_CUBE
#include \"GLESPrelude.glslinc\"
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "POINT_COOKIE" "SHADOWS_CUBE" "SHADOWS_SOFT" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define POINT_COOKIE
#define SHADOWS_CUBE
#define SHADOWS_SOFT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "POINT_COOKIE" "SHADOWS_CUBE" "SHADOWS_SOFT" } "!!GLES
#define SPECULAR_HIGHLIGHT
#define POINT_COOKIE
#define SHADOWS_CUBE
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "POINT_COOKIE" "SHADOWS_CUBE" "SHADOWS_SOFT" } "!!GLES3
#version 300 es
#define SPECULAR_HIGHLIGHT
#define POINT_COOKIE
#define SHADOWS_CUBE
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SHADOWS_CUBE" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define SHADOWS_CUBE
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "SHADOWS_CUBE" } "!!GLES
#define SPECULAR_HIGHLIGHT
#define SHADOWS_CUBE
#include \"GLESPrelude.glslinc\"
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SHADOWS_CUBE" } "!!GLES3
#version 300 es
#define SPECULAR_HIGHLIGHT
#define SHADOWS_CUBE
#include \"GLESPrelude.glslinc\"
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SHADOWS_CUBE" "SHADOWS_SOFT" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define SHADOWS_CUBE
#define SHADOWS_SOFT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles " { Keywords { "SHADOWS_CUBE" "SHADOWS_SOFT" } "!!GLES
#define SPECULAR_HIGHLIGHT
#define SHADOWS_CUBE
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SHADOWS_CUBE" "SHADOWS_SOFT" } "!!GLES3
#version 300 es
#define SPECULAR_HIGHLIGHT
#define SHADOWS_CUBE
#define SHADOWS_SOFT
#include \"GLESPrelude.glslinc\"
#include \"ForwardAdd.glslinc\"
" }
            }
        }
        UsePass "Kavri/Diffuse/SHADOWCASTER"
        Pass {
            Name "PREPASS"
            Tags { "LightMode" = "PrePassBase" }
            Program "vp" {
                SubProgram "opengl " { "!!GLSL
#define SPECULAR_HIGHLIGHT
#include \"PrePassBase.glslinc\"
" }
                SubProgram "gles " { "!!GLES
#define SPECULAR_HIGHLIGHT
#include \"GLESPrelude.glslinc\"
#include \"PrePassBase.glslinc\"
" }
                SubProgram "gles3 " { "!!GLES3
#version 300 es
#define SPECULAR_HIGHLIGHT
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
#define SPECULAR_HIGHLIGHT
#include \"PrePassFinal.glslinc\"
" }
                SubProgram "gles " { "!!GLES
#define SPECULAR_HIGHLIGHT
#include \"GLESPrelude.glslinc\"
#include \"PrePassFinal.glslinc\"
" }
                SubProgram "gles3 " { "!!GLES3
#version 300 es
#define SPECULAR_HIGHLIGHT
#include \"GLESPrelude.glslinc\"
#include \"PrePassFinal.glslinc\"
" }
                SubProgram "opengl " { Keywords { "KAVRI_HDR_ON" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define KAVRI_HDR_ON
#include \"PrePassFinal.glslinc\"
" }
                SubProgram "gles " { Keywords { "KAVRI_HDR_ON" } "!!GLES
#define SPECULAR_HIGHLIGHT
#define KAVRI_HDR_ON
#include \"GLESPrelude.glslinc\"
#include \"PrePassFinal.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "KAVRI_HDR_ON" } "!!GLES3
#version 300 es
#define SPECULAR_HIGHLIGHT
#define KAVRI_HDR_ON
#include \"GLESPrelude.glslinc\"
#include \"PrePassFinal.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define LIGHTMAP_ON
#include \"PrePassFinal.glslinc\"
" }
                SubProgram "gles " { Keywords { "LIGHTMAP_ON" } "!!GLES
#define SPECULAR_HIGHLIGHT
#define LIGHTMAP_ON
#include \"GLESPrelude.glslinc\"
#include \"PrePassFinal.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "LIGHTMAP_ON" } "!!GLES3
#version 300 es
#define SPECULAR_HIGHLIGHT
#define LIGHTMAP_ON
#include \"GLESPrelude.glslinc\"
#include \"PrePassFinal.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" "KAVRI_HDR_ON" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define KAVRI_HDR_ON
#define LIGHTMAP_ON
#include \"PrePassFinal.glslinc\"
" }
                SubProgram "gles " { Keywords { "LIGHTMAP_ON" "KAVRI_HDR_ON" } "!!GLES
#define SPECULAR_HIGHLIGHT
#define KAVRI_HDR_ON
#define LIGHTMAP_ON
#include \"GLESPrelude.glslinc\"
#include \"PrePassFinal.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "LIGHTMAP_ON" "KAVRI_HDR_ON" } "!!GLES3
#version 300 es
#define SPECULAR_HIGHLIGHT
#define KAVRI_HDR_ON
#define LIGHTMAP_ON
#include \"GLESPrelude.glslinc\"
#include \"PrePassFinal.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DYNAMICLIGHTMAP_ON" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define DYNAMICLIGHTMAP_ON
#include \"PrePassFinal.glslinc\"
" }
                SubProgram "gles " { Keywords { "DYNAMICLIGHTMAP_ON" } "!!GLES
#define SPECULAR_HIGHLIGHT
#define DYNAMICLIGHTMAP_ON
#include \"GLESPrelude.glslinc\"
#include \"PrePassFinal.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DYNAMICLIGHTMAP_ON" } "!!GLES3
#version 300 es
#define SPECULAR_HIGHLIGHT
#define DYNAMICLIGHTMAP_ON
#include \"GLESPrelude.glslinc\"
#include \"PrePassFinal.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DYNAMICLIGHTMAP_ON" "KAVRI_HDR_ON" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define KAVRI_HDR_ON
#define DYNAMICLIGHTMAP_ON
#include \"PrePassFinal.glslinc\"
" }
                SubProgram "gles " { Keywords { "DYNAMICLIGHTMAP_ON" "KAVRI_HDR_ON" } "!!GLES
#define SPECULAR_HIGHLIGHT
#define KAVRI_HDR_ON
#define DYNAMICLIGHTMAP_ON
#include \"GLESPrelude.glslinc\"
#include \"PrePassFinal.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DYNAMICLIGHTMAP_ON" "KAVRI_HDR_ON" } "!!GLES3
#version 300 es
#define SPECULAR_HIGHLIGHT
#define KAVRI_HDR_ON
#define DYNAMICLIGHTMAP_ON
#include \"GLESPrelude.glslinc\"
#include \"PrePassFinal.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#include \"PrePassFinal.glslinc\"
" }
                SubProgram "gles " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" } "!!GLES
#define SPECULAR_HIGHLIGHT
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#include \"GLESPrelude.glslinc\"
#include \"PrePassFinal.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" } "!!GLES3
#version 300 es
#define SPECULAR_HIGHLIGHT
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#include \"GLESPrelude.glslinc\"
#include \"PrePassFinal.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" "KAVRI_HDR_ON" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define KAVRI_HDR_ON
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#include \"PrePassFinal.glslinc\"
" }
                SubProgram "gles " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" "KAVRI_HDR_ON" } "!!GLES
#define SPECULAR_HIGHLIGHT
#define KAVRI_HDR_ON
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#include \"GLESPrelude.glslinc\"
#include \"PrePassFinal.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" "KAVRI_HDR_ON" } "!!GLES3
#version 300 es
#define SPECULAR_HIGHLIGHT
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
#define GBUFFER_SPECULAR
#include \"GBufferPass.glslinc\"
" }
                SubProgram "gles " { "!!GLES
#define GBUFFER_SPECULAR
#include \"GLESPrelude.glslinc\"
#include \"GBufferPass.glslinc\"
" }
                SubProgram "gles3 " { "!!GLES3
#version 300 es
#define GBUFFER_SPECULAR
#include \"GLESPrelude.glslinc\"
#include \"GBufferPass.glslinc\"
" }
                SubProgram "opengl " { Keywords { "KAVRI_HDR_ON" } "!!GLSL
#define GBUFFER_SPECULAR
#define GBUFFER_HDR
#include \"GBufferPass.glslinc\"
" }
                SubProgram "gles " { Keywords { "KAVRI_HDR_ON" } "!!GLES
#define GBUFFER_SPECULAR
#define GBUFFER_HDR
#include \"GLESPrelude.glslinc\"
#include \"GBufferPass.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "KAVRI_HDR_ON" } "!!GLES3
#version 300 es
#define GBUFFER_SPECULAR
#define GBUFFER_HDR
#include \"GLESPrelude.glslinc\"
#include \"GBufferPass.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" } "!!GLSL
#define GBUFFER_SPECULAR
#define LIGHTMAP_ON
#include \"GBufferPass.glslinc\"
" }
                SubProgram "gles " { Keywords { "LIGHTMAP_ON" } "!!GLES
#define GBUFFER_SPECULAR
#define LIGHTMAP_ON
#include \"GLESPrelude.glslinc\"
#include \"GBufferPass.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "LIGHTMAP_ON" } "!!GLES3
#version 300 es
#define GBUFFER_SPECULAR
#define LIGHTMAP_ON
#include \"GLESPrelude.glslinc\"
#include \"GBufferPass.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" "KAVRI_HDR_ON" } "!!GLSL
#define GBUFFER_SPECULAR
#define GBUFFER_HDR
#define LIGHTMAP_ON
#include \"GBufferPass.glslinc\"
" }
                SubProgram "gles " { Keywords { "LIGHTMAP_ON" "KAVRI_HDR_ON" } "!!GLES
#define GBUFFER_SPECULAR
#define GBUFFER_HDR
#define LIGHTMAP_ON
#include \"GLESPrelude.glslinc\"
#include \"GBufferPass.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "LIGHTMAP_ON" "KAVRI_HDR_ON" } "!!GLES3
#version 300 es
#define GBUFFER_SPECULAR
#define GBUFFER_HDR
#define LIGHTMAP_ON
#include \"GLESPrelude.glslinc\"
#include \"GBufferPass.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DYNAMICLIGHTMAP_ON" } "!!GLSL
#define GBUFFER_SPECULAR
#define DYNAMICLIGHTMAP_ON
#include \"GBufferPass.glslinc\"
" }
                SubProgram "gles " { Keywords { "DYNAMICLIGHTMAP_ON" } "!!GLES
#define GBUFFER_SPECULAR
#define DYNAMICLIGHTMAP_ON
#include \"GLESPrelude.glslinc\"
#include \"GBufferPass.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DYNAMICLIGHTMAP_ON" } "!!GLES3
#version 300 es
#define GBUFFER_SPECULAR
#define DYNAMICLIGHTMAP_ON
#include \"GLESPrelude.glslinc\"
#include \"GBufferPass.glslinc\"
" }
                SubProgram "opengl " { Keywords { "DYNAMICLIGHTMAP_ON" "KAVRI_HDR_ON" } "!!GLSL
#define GBUFFER_SPECULAR
#define GBUFFER_HDR
#define DYNAMICLIGHTMAP_ON
#include \"GBufferPass.glslinc\"
" }
                SubProgram "gles " { Keywords { "DYNAMICLIGHTMAP_ON" "KAVRI_HDR_ON" } "!!GLES
#define GBUFFER_SPECULAR
#define GBUFFER_HDR
#define DYNAMICLIGHTMAP_ON
#include \"GLESPrelude.glslinc\"
#include \"GBufferPass.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "DYNAMICLIGHTMAP_ON" "KAVRI_HDR_ON" } "!!GLES3
#version 300 es
#define GBUFFER_SPECULAR
#define GBUFFER_HDR
#define DYNAMICLIGHTMAP_ON
#include \"GLESPrelude.glslinc\"
#include \"GBufferPass.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" } "!!GLSL
#define GBUFFER_SPECULAR
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#include \"GBufferPass.glslinc\"
" }
                SubProgram "gles " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" } "!!GLES
#define GBUFFER_SPECULAR
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#include \"GLESPrelude.glslinc\"
#include \"GBufferPass.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" } "!!GLES3
#version 300 es
#define GBUFFER_SPECULAR
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#include \"GLESPrelude.glslinc\"
#include \"GBufferPass.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" "KAVRI_HDR_ON" } "!!GLSL
#define GBUFFER_SPECULAR
#define GBUFFER_HDR
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#include \"GBufferPass.glslinc\"
" }
                SubProgram "gles " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" "KAVRI_HDR_ON" } "!!GLES
#define GBUFFER_SPECULAR
#define GBUFFER_HDR
#define LIGHTMAP_ON
#define DYNAMICLIGHTMAP_ON
#include \"GLESPrelude.glslinc\"
#include \"GBufferPass.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "LIGHTMAP_ON" "DYNAMICLIGHTMAP_ON" "KAVRI_HDR_ON" } "!!GLES3
#version 300 es
#define GBUFFER_SPECULAR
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
        LOD 300
        Pass {
            Name "BASE"
            Tags { "LightMode" = "Vertex" }
            Material {
                Diffuse [_Color]
                Ambient [_Color]
                Specular [_SpecularColor]
                Shininess [_Shininess]
            }
            Lighting On
            SeparateSpecular On
            SetTexture [_MainTex] { Combine texture * primary Double, texture * primary }
        }
    }
    Fallback "Kavri/Diffuse"
}
