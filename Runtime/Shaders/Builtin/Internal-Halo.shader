// Halos: the falloff texture's alpha (a round glow, opaque in the middle) times the halo's
// vertex colour, added to what is behind, both faces drawn, no depth writes. The render
// settings publish the falloff texture as a global texture (not a property of the shader, so
// the material never hides it with a value of its own).
Shader "Hidden/Internal-Halo" {
    SubShader {
        Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Overlay" }
        Pass {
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
            SetTexture [_HaloFalloff] { Combine primary * texture alpha, primary * texture alpha }
        }
    }
    Fallback Off
}
