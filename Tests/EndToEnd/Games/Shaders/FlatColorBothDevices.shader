// One flat colour, _Color, from programs of either device: Direct3D 9 assembly in the first
// sub-shader, GLSL in the second (each device skips the sub-shader whose programs it lacks).
Shader "Game/Flat Color Both Devices" {
    Properties {
        _Color ("Color", Color) = (1, 1, 1, 1)
    }
    SubShader {
        Tags { "Queue" = "Geometry" "RenderType" = "Opaque" }
        Pass {
            Program "vp" {
                SubProgram "d3d9 " { Bind "vertex" Vertex Matrix 0 [glstate_matrix_mvp] "vs_2_0
dcl_position v0
dp4 oPos.x, v0, c0
dp4 oPos.y, v0, c1
dp4 oPos.z, v0, c2
dp4 oPos.w, v0, c3
" }
            }
            Program "fp" {
                SubProgram "d3d9 " { Vector 0 [_Color] "ps_2_0
mov oC0, c0
" }
            }
        }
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
