// The GI debug view's panel: "_MainTex" on the unit quad, decoded as RGBM with "_Decode_HDR"
// (value = x alpha^y rgb) when its x is above 0 (as it is for irradiance and emission), else as it
// is, and raised to 2.2 when "_ConvertToLinearSpace" is 1. "_StaticUV1" is taken and unused.
Shader "Hidden/GIDebug/TextureUV" {
    Properties {
        _MainTex ("Texture", 2D) = "white" {}
        _Decode_HDR ("Decode", Vector) = (-1, 1, 0, 0)
        _ConvertToLinearSpace ("Convert to linear", Float) = 0
        _StaticUV1 ("Static UV1", Float) = 0
    }
    SubShader {
        Pass {
            Cull Off
            ZTest Always
            ZWrite Off
            Program "vp" {
                SubProgram "opengl " { "!!GLSL
varying vec2 v_uv;
#ifdef VERTEX
void main() {
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    v_uv = gl_MultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform vec4 _Decode_HDR;
uniform float _ConvertToLinearSpace;
void main() {
    vec4 texel = texture2D(_MainTex, v_uv);
    vec3 color = _Decode_HDR.x > 0.0 ? _Decode_HDR.x * pow(texel.a, _Decode_HDR.y) * texel.rgb : texel.rgb;
    if (_ConvertToLinearSpace > 0.5)
        color = pow(max(color, vec3(0.0)), vec3(2.2));
    gl_FragColor = vec4(color, 1.0);
}
#endif
" }
                SubProgram "gles " { "!!GLES
#include \"GLESPrelude.glslinc\"
varying vec2 v_uv;
#ifdef VERTEX
void main() {
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    v_uv = gl_MultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform vec4 _Decode_HDR;
uniform float _ConvertToLinearSpace;
void main() {
    vec4 texel = texture2D(_MainTex, v_uv);
    vec3 color = _Decode_HDR.x > 0.0 ? _Decode_HDR.x * pow(texel.a, _Decode_HDR.y) * texel.rgb : texel.rgb;
    if (_ConvertToLinearSpace > 0.5)
        color = pow(max(color, vec3(0.0)), vec3(2.2));
    gl_FragColor = vec4(color, 1.0);
}
#endif
" }
                SubProgram "gles3 " { "!!GLES3
#version 300 es
#include \"GLESPrelude.glslinc\"
varying vec2 v_uv;
#ifdef VERTEX
void main() {
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    v_uv = gl_MultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform vec4 _Decode_HDR;
uniform float _ConvertToLinearSpace;
void main() {
    vec4 texel = texture2D(_MainTex, v_uv);
    vec3 color = _Decode_HDR.x > 0.0 ? _Decode_HDR.x * pow(texel.a, _Decode_HDR.y) * texel.rgb : texel.rgb;
    if (_ConvertToLinearSpace > 0.5)
        color = pow(max(color, vec3(0.0)), vec3(2.2));
    gl_FragColor = vec4(color, 1.0);
}
#endif
" }
            }
        }
    }
    Fallback Off
}
