// The light material of the light pre-pass path: each light drawn into the light buffer, over
// the pixels the loop's stencil test lets through. Pass 0 for LDR buffers (cleared to white,
// each light multiplies), pass 1 for HDR buffers (cleared to black, each light adds). Both are
// fixed-function: a light gives its colour evenly to its pixels, without per-pixel falloff or
// normals.
Shader "Hidden/Internal-PrePassLighting" {
    Properties {
        _LightTexture0 ("", any) = "" {}
        _LightTextureB0 ("", 2D) = "" {}
        _ShadowMapTexture ("", any) = "" {}
    }
    SubShader {
        Pass {
            ZWrite Off
            Blend DstColor Zero
            Color [_LightColor]
        }
        Pass {
            ZWrite Off
            Blend One One
            Color [_LightColor]
        }
    }
    Fallback Off
}
