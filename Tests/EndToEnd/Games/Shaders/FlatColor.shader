// One flat colour, _Color, from a program (a renderer's property block overrides it), without
// lighting.
Shader "Game/Flat Color" {
    Properties {
        _Color ("Color", Color) = (1, 1, 1, 1)
    }
    SubShader {
        Tags { "Queue" = "Geometry" "RenderType" = "Opaque" }
        Pass {
            Program "vp" {
                SubProgram "opengl " { "!!GLSL
#ifdef VERTEX
void main() {
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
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
