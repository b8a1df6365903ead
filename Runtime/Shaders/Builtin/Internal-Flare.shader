// Lens flares: the flare's texture times each element's vertex colour, added to the camera's
// image over everything (no depth test or writes), both faces drawn. The flare manager binds
// the texture of the flare being drawn as a global texture (not a property of the shader, so
// the material never hides it with a value of its own).
Shader "Hidden/Internal-Flare" {
    SubShader {
        Tags { "Queue" = "Overlay" "IgnoreProjector" = "True" "RenderType" = "Overlay" }
        Pass {
            ZTest Always
            Cull Off
            ZWrite Off
            Lighting Off
            Fog { Mode Off }
            Blend One One
            BindChannels {
                Bind "vertex", vertex
                Bind "color", color
                Bind "texcoord", texcoord0
            }
            SetTexture [_FlareTexture] { Combine texture * primary }
        }
    }
    Fallback Off
}
