// Copies the screen behind it each time it is drawn (the unnamed grab, "_GrabTexture") and shows
// that copy's negative: each channel one minus the grabbed one.
Shader "Game/Grab Invert" {
    SubShader {
        Tags { "Queue" = "Transparent" "RenderType" = "Transparent" }
        GrabPass { }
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
uniform sampler2D _GrabTexture;
uniform vec4 _ScreenParams;
void main() {
    vec4 behind = texture2D(_GrabTexture, gl_FragCoord.xy / _ScreenParams.xy);
    gl_FragColor = vec4(1.0 - behind.rgb, 1.0);
}
#endif
" }
            }
        }
    }
    Fallback Off
}
