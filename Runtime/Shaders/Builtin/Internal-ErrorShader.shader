// Drawn in place of a shader that failed to build: plain magenta on every renderer, without
// lighting or textures, so that the fault is impossible to miss.
Shader "Hidden/Kavri Error" {
    SubShader {
        Tags { "RenderType" = "Opaque" }
        Pass {
            Name "BASE"
            Lighting Off
            Color (1, 0, 1, 1)
        }
    }
    Fallback Off
}
