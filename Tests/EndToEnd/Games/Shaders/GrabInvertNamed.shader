// Shows the negative of the screen as it was at the camera's first grab named "_Behind": every
// object drawn with this shader during one camera's render shares that one copy.
Shader "Game/Grab Invert Named" {
    SubShader {
        Tags { "Queue" = "Transparent" "RenderType" = "Transparent" }
        GrabPass { "_Behind" }
        Pass {
            ZWrite Off
            ZTest Always
            Cull Off
            Program "vp" {
                SubProgram "opengl " { "!!GLSL
#ifdef VERTEX
void main() {
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _Behind;
uniform vec4 _ScreenParams;
void main() {
    vec4 behind = texture2D(_Behind, gl_FragCoord.xy / _ScreenParams.xy);
    gl_FragColor = vec4(1.0 - behind.rgb, 1.0);
}
#endif
" }
            }
        }
    }
    Fallback Off
}
