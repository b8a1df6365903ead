// Diffuse lighting of the main texture tinted by the material colour.
// The first sub-shader lights per pixel on OpenGL: the base pass adds the ambient light (the
// object's spherical harmonics) to the main directional light, darkened by its shadow (read from
// the screen-space shadow texture the light's shadow was collected into); the additive pass adds
// one further light each; the shadow caster writes depth into shadow maps and into the camera's
// depth texture, and into a point light's cube map the distance from the light. Under the light
// pre-pass path the pre-pass base pass writes the normal (and no gloss) into the normals texture
// and the final pass (PrePassFinal.glslinc) lights the texture with the light buffer (the LDR
// buffer's 2^-light read back with -log2; an HDR camera's buffer, under "KAVRI_HDR_ON", holds
// the light itself) and the flat ambient colour. Elsewhere the second sub-shader lights per
// vertex: the lit colour is doubled so that a fully lit white surface shows the texture at full
// brightness.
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
uniform vec4 _MainTex_ST;
uniform mat4 _World2Object;
varying vec2 v_uv;
varying vec3 v_normal;
#ifdef VERTEX
void main() {
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    v_uv = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    v_normal = (vec4(gl_Normal, 0.0) * _World2Object).xyz;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
uniform vec4 kavri_SHAr;
uniform vec4 kavri_SHAg;
uniform vec4 kavri_SHAb;
void main() {
    vec3 n = normalize(v_normal);
    vec4 n1 = vec4(n, 1.0);
    vec3 ambient = vec3(dot(kavri_SHAr, n1), dot(kavri_SHAg, n1), dot(kavri_SHAb, n1));
    float lit = max(0.0, dot(n, _WorldSpaceLightPos0.xyz));
    vec4 albedo = texture2D(_MainTex, v_uv) * _Color;
    gl_FragColor = vec4(albedo.rgb * (max(ambient, 0.0) + _LightColor0.rgb * lit), albedo.a);
}
#endif
" }
                SubProgram "opengl " { Keywords { "SHADOWS_SCREEN" } "!!GLSL
uniform vec4 _MainTex_ST;
uniform mat4 _World2Object;
uniform vec4 _ProjectionParams;
varying vec2 v_uv;
varying vec3 v_normal;
varying vec4 v_screen;
#ifdef VERTEX
void main() {
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    v_uv = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    v_normal = (vec4(gl_Normal, 0.0) * _World2Object).xyz;
    vec4 h = gl_Position * 0.5;
    v_screen = vec4(h.x + h.w, h.y * _ProjectionParams.x + h.w, gl_Position.zw);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform sampler2D _ShadowMapTexture;
uniform vec4 _Color;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
uniform vec4 kavri_SHAr;
uniform vec4 kavri_SHAg;
uniform vec4 kavri_SHAb;
void main() {
    vec3 n = normalize(v_normal);
    vec4 n1 = vec4(n, 1.0);
    vec3 ambient = vec3(dot(kavri_SHAr, n1), dot(kavri_SHAg, n1), dot(kavri_SHAb, n1));
    float shadow = texture2DProj(_ShadowMapTexture, v_screen).r;
    float lit = max(0.0, dot(n, _WorldSpaceLightPos0.xyz)) * shadow;
    vec4 albedo = texture2D(_MainTex, v_uv) * _Color;
    gl_FragColor = vec4(albedo.rgb * (max(ambient, 0.0) + _LightColor0.rgb * lit), albedo.a);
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
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
uniform mat4 _LightMatrix0;
void main() {
    vec3 n = normalize(v_normal);
    vec3 towards = _WorldSpaceLightPos0.xyz - v_world * _WorldSpaceLightPos0.w;
    float atten = 1.0;
    if (_WorldSpaceLightPos0.w != 0.0) {
        vec3 local = (_LightMatrix0 * vec4(v_world, 1.0)).xyz;
        float d2 = dot(local, local);
        atten = d2 < 1.0 ? 1.0 / (1.0 + 25.0 * d2) : 0.0;
    }
    float lit = max(0.0, dot(n, normalize(towards))) * atten;
    vec4 albedo = texture2D(_MainTex, v_uv) * _Color;
    gl_FragColor = vec4(albedo.rgb * _LightColor0.rgb * lit, 0.0);
}
#endif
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
// A point light's cube faces hold the distance from the light in units of its range (cleared
// to 1: nothing nearer).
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
