// Draws a projector's texture where its projection puts it on the renderers it reaches: the
// texture coordinates are the projector's _Projector matrix applied to the object's vertices;
// outside the projection's square nothing is drawn. Drawn over the receivers at their depth.
Shader "Game/Projected Texture" {
    Properties {
        _ShadowTex ("Projected texture", 2D) = "white" {}
    }
    SubShader {
        Tags { "Queue" = "Transparent" }
        Pass {
            ZWrite Off
            ZTest LEqual
            Offset -1, -1
            Program "vp" {
                SubProgram "opengl " { "!!GLSL
#ifdef VERTEX
uniform mat4 _Projector;
varying vec4 projected;
void main() {
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    projected = _Projector * gl_Vertex;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _ShadowTex;
varying vec4 projected;
void main() {
    vec2 uv = projected.xy / projected.w;
    if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0)
        discard;
    gl_FragColor = texture2D(_ShadowTex, uv);
}
#endif
" }
            }
        }
    }
    Fallback Off
}
