// Styles' backgrounds, images, cursors and selections of the immediate-mode GUI: the texture times the
// vertex colour, times the alpha of the clip texture "_GUIClipTexture" read through
// "_GUIClipTextureMatrix" at the vertex's GUI position (the GUI clip stack maps the visible
// rectangle onto the texture's opaque inner texels), so nothing shows outside the current clip.
// Alpha blended, both faces drawn, no depth test or writes. The same program is written for
// OpenGL, OpenGL ES 2.0 and OpenGL ES 3.0.
Shader "Hidden/Internal-GUITextureClip" {
    Properties {
        _MainTex ("Texture", 2D) = "white" {}
    }
    SubShader {
        Tags { "ForceSupported" = "True" "RenderType" = "Overlay" }
        Pass {
            Cull Off
            ZWrite Off
            ZTest Always
            Lighting Off
            Fog { Mode Off }
            Blend SrcAlpha OneMinusSrcAlpha
            BindChannels {
                Bind "vertex", vertex
                Bind "color", color
                Bind "texcoord", texcoord0
            }
            Program "vp" {
                SubProgram "gles " { "!!GLES
uniform sampler2D _MainTex;
uniform sampler2D _GUIClipTexture;
uniform highp vec4 _MainTex_ST;
uniform highp mat4 _GUIClipTextureMatrix;
varying highp vec2 v_uv;
varying highp vec2 v_clipUV;
varying lowp vec4 v_color;
#ifdef VERTEX
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
attribute highp vec4 _glesVertex;
attribute lowp vec4 _glesColor;
attribute highp vec4 _glesMultiTexCoord0;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    v_uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    v_clipUV = (_GUIClipTextureMatrix * (glstate_matrix_modelview0 * _glesVertex)).xy;
    v_color = _glesColor;
}
#endif
#ifdef FRAGMENT
void main() {
    lowp vec4 color = texture2D(_MainTex, v_uv) * v_color;
    color.a *= texture2D(_GUIClipTexture, v_clipUV).a;
    gl_FragColor = color;
}
#endif
" }
                SubProgram "gles3 " { "!!GLES3
#version 300 es
uniform sampler2D _MainTex;
uniform sampler2D _GUIClipTexture;
uniform highp vec4 _MainTex_ST;
uniform highp mat4 _GUIClipTextureMatrix;
#ifdef VERTEX
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
in highp vec4 _glesMultiTexCoord0;
out highp vec2 v_uv;
out highp vec2 v_clipUV;
out lowp vec4 v_color;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    v_uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    v_clipUV = (_GUIClipTextureMatrix * (glstate_matrix_modelview0 * _glesVertex)).xy;
    v_color = _glesColor;
}
#endif
#ifdef FRAGMENT
in highp vec2 v_uv;
in highp vec2 v_clipUV;
in lowp vec4 v_color;
out lowp vec4 fragColor;
void main() {
    lowp vec4 color = texture(_MainTex, v_uv) * v_color;
    color.a *= texture(_GUIClipTexture, v_clipUV).a;
    fragColor = color;
}
#endif
" }
                SubProgram "opengl " { "!!GLSL
uniform sampler2D _MainTex;
uniform sampler2D _GUIClipTexture;
uniform vec4 _MainTex_ST;
uniform mat4 _GUIClipTextureMatrix;
varying vec2 v_uv;
varying vec2 v_clipUV;
varying vec4 v_color;
#ifdef VERTEX
void main() {
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    v_uv = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    v_clipUV = (_GUIClipTextureMatrix * (gl_ModelViewMatrix * gl_Vertex)).xy;
    v_color = gl_Color;
}
#endif
#ifdef FRAGMENT
void main() {
    vec4 color = texture2D(_MainTex, v_uv) * v_color;
    color.a *= texture2D(_GUIClipTexture, v_clipUV).a;
    gl_FragColor = color;
}
#endif
" }
            }
        }
    }
    Fallback Off
}
