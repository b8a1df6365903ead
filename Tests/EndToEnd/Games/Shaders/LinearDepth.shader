// Shows the camera's depth texture behind each pixel as grey: the distance along the view over the
// far plane's (0 at the camera, 1 at the far plane and where nothing was drawn). Drawn after the
// opaque objects without depth test, over whatever it covers.
Shader "Game/Linear Depth" {
    SubShader {
        Tags { "Queue" = "Transparent" "RenderType" = "Transparent" }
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
uniform sampler2D _CameraDepthTexture;
uniform vec4 _ZBufferParams;
uniform vec4 _ScreenParams;
void main() {
    float depth = texture2D(_CameraDepthTexture, gl_FragCoord.xy / _ScreenParams.xy).r;
    gl_FragColor = vec4(vec3(1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y)), 1.0);
}
#endif
" }
            }
        }
    }
    Fallback Off
}
