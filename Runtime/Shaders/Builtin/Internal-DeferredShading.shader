// The light material of the G-buffer path. Pass 0 adds one light into the light accumulation
// target, over the pixels the loop's stencil test lets through, with the blend factors the loop
// sets per camera (One One in HDR, DstColor Zero in LDR); pass 1 copies the accumulation into
// the camera target. Both passes are fixed-function: a light adds its colour evenly over its
// pixels, without per-pixel falloff or normals.
Shader "Hidden/Internal-DeferredShading" {
    Properties {
        _LightTexture0 ("", any) = "" {}
        _LightTextureB0 ("", 2D) = "" {}
        _ShadowMapTexture ("", any) = "" {}
        _SrcBlend ("", Float) = 1
        _DstBlend ("", Float) = 1
    }
    SubShader {
        Pass {
            ZWrite Off
            Blend [_SrcBlend] [_DstBlend]
            Color [_LightColor]
        }
        Pass {
            ZTest Always
            Cull Off
            ZWrite Off
            SetTexture [_LightBuffer] { Combine texture }
        }
    }
    Fallback Off
}
