// The GI debug view's coordinate wireframe: each vertex at its realtime lightmap coordinates (its
// second UV set moved by the realtime lightmap scale/offset) in the panel's unit square, in
// "_Color". "_StaticUV1" is taken and unused.
Shader "Hidden/GIDebug/UV1sAsPositions" {
    Properties {
        _Color ("Color", Color) = (1, 1, 1, 1)
        _StaticUV1 ("Static UV1", Float) = 0
    }
    SubShader {
        Pass {
            Cull Off
            ZTest Always
            ZWrite Off
            Program "vp" {
                SubProgram "opengl " { "!!GLSL
#ifdef VERTEX
uniform vec4 kavri_DynamicLightmapST;
void main() {
    vec2 at = gl_MultiTexCoord1.xy * kavri_DynamicLightmapST.xy + kavri_DynamicLightmapST.zw;
    gl_Position = gl_ModelViewProjectionMatrix * vec4(at, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
uniform vec4 _Color;
void main() {
    gl_FragColor = _Color;
}
#endif
" }
                SubProgram "gles " { "!!GLES
#include \"GLESPrelude.glslinc\"
#ifdef VERTEX
uniform vec4 kavri_DynamicLightmapST;
void main() {
    vec2 at = gl_MultiTexCoord1.xy * kavri_DynamicLightmapST.xy + kavri_DynamicLightmapST.zw;
    gl_Position = gl_ModelViewProjectionMatrix * vec4(at, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
uniform vec4 _Color;
void main() {
    gl_FragColor = _Color;
}
#endif
" }
                SubProgram "gles3 " { "!!GLES3
#version 300 es
#include \"GLESPrelude.glslinc\"
#ifdef VERTEX
uniform vec4 kavri_DynamicLightmapST;
void main() {
    vec2 at = gl_MultiTexCoord1.xy * kavri_DynamicLightmapST.xy + kavri_DynamicLightmapST.zw;
    gl_Position = gl_ModelViewProjectionMatrix * vec4(at, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
uniform vec4 _Color;
void main() {
    gl_FragColor = _Color;
}
#endif
" }
            }
        }
    }
    Fallback Off
}
