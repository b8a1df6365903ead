// Diffuse and specular (Blinn-Phong) lighting; the texture's alpha is the gloss.
// The first sub-shader lights per pixel on OpenGL, as the diffuse shader does (shadows of the
// main directional light from the screen-space shadow texture, one additive pass per further
// light, the diffuse shader's shadow caster); its pre-pass passes are the diffuse shader's with
// the shininess as the gloss in the normals texture and the highlight (the light buffer's alpha)
// in the specular colour, weighted by the texture's alpha (the same final pass body,
// PrePassFinal.glslinc, with its highlight). Elsewhere the second sub-shader lights per vertex:
// the specular highlight is added after the texture (SeparateSpecular), so a dark texture still
// shows it.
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
uniform vec4 _MainTex_ST;
uniform mat4 _Object2World;
uniform mat4 _World2Object;
varying vec2 v_uv;
varying vec3 v_normal;
varying vec3 v_world;
#ifdef VERTEX
void main() {
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    v_uv = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    v_normal = (vec4(gl_Normal, 0.0) * _World2Object).xyz;
    v_world = (_Object2World * gl_Vertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _SpecularColor;
uniform float _Shininess;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightColor0;
uniform vec4 kavri_SHAr;
uniform vec4 kavri_SHAg;
uniform vec4 kavri_SHAb;
void main() {
    vec3 n = normalize(v_normal);
    vec4 n1 = vec4(n, 1.0);
    vec3 ambient = vec3(dot(kavri_SHAr, n1), dot(kavri_SHAg, n1), dot(kavri_SHAb, n1));
    float shadow = 1.0;
    vec3 l = _WorldSpaceLightPos0.xyz;
    vec3 halfway = normalize(l + normalize(_WorldSpaceCameraPos.xyz - v_world));
    vec4 texel = texture2D(_MainTex, v_uv);
    vec4 albedo = texel * _Color;
    float lit = max(0.0, dot(n, l)) * shadow;
    float highlight = pow(max(0.0, dot(n, halfway)), _Shininess * 128.0) * texel.a * shadow;
    vec3 color = albedo.rgb * (max(ambient, 0.0) + _LightColor0.rgb * lit) +
                 _SpecularColor.rgb * _LightColor0.rgb * highlight;
    gl_FragColor = vec4(color, albedo.a);
}
#endif
" }
                SubProgram "opengl " { Keywords { "SHADOWS_SCREEN" } "!!GLSL
uniform vec4 _MainTex_ST;
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _ProjectionParams;
varying vec2 v_uv;
varying vec3 v_normal;
varying vec3 v_world;
varying vec4 v_screen;
#ifdef VERTEX
void main() {
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    v_uv = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    v_normal = (vec4(gl_Normal, 0.0) * _World2Object).xyz;
    v_world = (_Object2World * gl_Vertex).xyz;
    vec4 h = gl_Position * 0.5;
    v_screen = vec4(h.x + h.w, h.y * _ProjectionParams.x + h.w, gl_Position.zw);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform sampler2D _ShadowMapTexture;
uniform vec4 _Color;
uniform vec4 _SpecularColor;
uniform float _Shininess;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightColor0;
uniform vec4 kavri_SHAr;
uniform vec4 kavri_SHAg;
uniform vec4 kavri_SHAb;
void main() {
    vec3 n = normalize(v_normal);
    vec4 n1 = vec4(n, 1.0);
    vec3 ambient = vec3(dot(kavri_SHAr, n1), dot(kavri_SHAg, n1), dot(kavri_SHAb, n1));
    float shadow = texture2DProj(_ShadowMapTexture, v_screen).r;
    vec3 l = _WorldSpaceLightPos0.xyz;
    vec3 halfway = normalize(l + normalize(_WorldSpaceCameraPos.xyz - v_world));
    vec4 texel = texture2D(_MainTex, v_uv);
    vec4 albedo = texel * _Color;
    float lit = max(0.0, dot(n, l)) * shadow;
    float highlight = pow(max(0.0, dot(n, halfway)), _Shininess * 128.0) * texel.a * shadow;
    vec3 color = albedo.rgb * (max(ambient, 0.0) + _LightColor0.rgb * lit) +
                 _SpecularColor.rgb * _LightColor0.rgb * highlight;
    gl_FragColor = vec4(color, albedo.a);
}
#endif
" }
            }
        }
        Pass {
            Name "FORWARDADD"
            Tags { "LightMode" = "ForwardAdd" }
            ZWrite Off
            Blend One One
            Program "vp" {
                SubProgram "opengl " { "!!GLSL
uniform vec4 _MainTex_ST;
uniform mat4 _Object2World;
uniform mat4 _World2Object;
varying vec2 v_uv;
varying vec3 v_normal;
varying vec3 v_world;
#ifdef VERTEX
void main() {
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    v_uv = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    v_normal = (vec4(gl_Normal, 0.0) * _World2Object).xyz;
    v_world = (_Object2World * gl_Vertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _SpecularColor;
uniform float _Shininess;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightColor0;
uniform mat4 _LightMatrix0;
void main() {
    vec3 n = normalize(v_normal);
    vec3 l = normalize(_WorldSpaceLightPos0.xyz - v_world * _WorldSpaceLightPos0.w);
    float atten = 1.0;
    if (_WorldSpaceLightPos0.w != 0.0) {
        vec3 local = (_LightMatrix0 * vec4(v_world, 1.0)).xyz;
        float d2 = dot(local, local);
        atten = d2 < 1.0 ? 1.0 / (1.0 + 25.0 * d2) : 0.0;
    }
    vec3 halfway = normalize(l + normalize(_WorldSpaceCameraPos.xyz - v_world));
    vec4 texel = texture2D(_MainTex, v_uv);
    vec4 albedo = texel * _Color;
    float lit = max(0.0, dot(n, l)) * atten;
    float highlight = pow(max(0.0, dot(n, halfway)), _Shininess * 128.0) * texel.a * atten;
    gl_FragColor = vec4((albedo.rgb * lit + _SpecularColor.rgb * highlight) * _LightColor0.rgb, 0.0);
}
#endif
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
