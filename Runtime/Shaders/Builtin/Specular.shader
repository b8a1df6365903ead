// Diffuse and specular (Blinn-Phong) lighting; the texture's alpha is the gloss.
// The first sub-shader lights per pixel on OpenGL with the diffuse shader's bodies and the
// highlight added (ForwardBase.glslinc, ForwardAdd.glslinc): the main directional light's shadow
// from the screen-space shadow texture, one additive pass per further light with a spot or point
// light's shadow, the diffuse shader's shadow caster; its pre-pass passes are the diffuse
// shader's with the shininess as the gloss in the normals texture and the highlight (the light
// buffer's alpha) in the specular colour, weighted by the texture's alpha (the same final pass
// body, PrePassFinal.glslinc, with its highlight); its deferred pass is the diffuse shader's with
// the specular colour (weighted by the texture's alpha) and the shininess in the G-buffer's
// second target. Elsewhere the second sub-shader lights per vertex: the specular highlight is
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
                SubProgram "opengl " { Keywords { "SHADOWS_SCREEN" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define SHADOWS_SCREEN
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" "SHADOWS_OFF" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define LIGHTMAP_ON
#define SHADOWS_OFF
#include \"ForwardBase.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" "SHADOWS_SCREEN" } "!!GLSL
#define SPECULAR_HIGHLIGHT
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
#define SPECULAR_HIGHLIGHT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define SPOT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define SPOT
#define SHADOWS_DEPTH
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_SOFT" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define SPOT
#define SHADOWS_DEPTH
#define SHADOWS_SOFT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define SPOT
#define SHADOWS_DEPTH
#define SHADOWS_NATIVE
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
                SubProgram "opengl " { Keywords { "DIRECTIONAL_COOKIE" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define DIRECTIONAL_COOKIE
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "POINT_COOKIE" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define POINT_COOKIE
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "POINT_COOKIE" "SHADOWS_CUBE" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define POINT_COOKIE
#define SHADOWS_CUBE
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "POINT_COOKIE" "SHADOWS_CUBE" "SHADOWS_SOFT" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define POINT_COOKIE
#define SHADOWS_CUBE
#define SHADOWS_SOFT
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SHADOWS_CUBE" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define SHADOWS_CUBE
#include \"ForwardAdd.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SHADOWS_CUBE" "SHADOWS_SOFT" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define SHADOWS_CUBE
#define SHADOWS_SOFT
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
uniform mat4 _World2Object;
varying vec3 v_normal;
#ifdef VERTEX
void main() {
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    v_normal = (vec4(gl_Normal, 0.0) * _World2Object).xyz;
}
#endif
#ifdef FRAGMENT
uniform float _Shininess;
void main() { gl_FragColor = vec4(normalize(v_normal) * 0.5 + 0.5, _Shininess); }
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
#define SPECULAR_HIGHLIGHT
#include \"PrePassFinal.glslinc\"
" }
                SubProgram "opengl " { Keywords { "KAVRI_HDR_ON" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define KAVRI_HDR_ON
#include \"PrePassFinal.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" } "!!GLSL
#define SPECULAR_HIGHLIGHT
#define LIGHTMAP_ON
#include \"PrePassFinal.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" "KAVRI_HDR_ON" } "!!GLSL
#define SPECULAR_HIGHLIGHT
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
#define GBUFFER_SPECULAR
#include \"GBufferPass.glslinc\"
" }
                SubProgram "opengl " { Keywords { "KAVRI_HDR_ON" } "!!GLSL
#define GBUFFER_SPECULAR
#define GBUFFER_HDR
#include \"GBufferPass.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" } "!!GLSL
#define GBUFFER_SPECULAR
#define LIGHTMAP_ON
#include \"GBufferPass.glslinc\"
" }
                SubProgram "opengl " { Keywords { "LIGHTMAP_ON" "KAVRI_HDR_ON" } "!!GLSL
#define GBUFFER_SPECULAR
#define GBUFFER_HDR
#define LIGHTMAP_ON
#include \"GBufferPass.glslinc\"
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
