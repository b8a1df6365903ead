namespace KavriEngine.Rendering
{
    /// <summary>The points of a camera's render where its command buffers run.</summary>
    public enum CameraEvent
    {
        /// <summary>Before the depth texture is rendered.</summary>
        BeforeDepthTexture = 0,
        /// <summary>After the depth texture is rendered.</summary>
        AfterDepthTexture = 1,
        /// <summary>Before the depth-and-normals texture is rendered.</summary>
        BeforeDepthNormalsTexture = 2,
        /// <summary>After the depth-and-normals texture is rendered.</summary>
        AfterDepthNormalsTexture = 3,
        /// <summary>Before the deferred path fills its G-buffer.</summary>
        BeforeGBuffer = 4,
        /// <summary>After the deferred path fills its G-buffer.</summary>
        AfterGBuffer = 5,
        /// <summary>Before the deferred lights are drawn.</summary>
        BeforeLighting = 6,
        /// <summary>After the deferred lights are drawn.</summary>
        AfterLighting = 7,
        /// <summary>Before the deferred final pass.</summary>
        BeforeFinalPass = 8,
        /// <summary>After the deferred final pass.</summary>
        AfterFinalPass = 9,
        /// <summary>Before the opaque objects are drawn.</summary>
        BeforeForwardOpaque = 10,
        /// <summary>After the opaque objects are drawn.</summary>
        AfterForwardOpaque = 11,
        /// <summary>Before the image filters that run after opaque objects.</summary>
        BeforeImageEffectsOpaque = 12,
        /// <summary>After the image filters that run after opaque objects.</summary>
        AfterImageEffectsOpaque = 13,
        /// <summary>Before the sky is drawn.</summary>
        BeforeSkybox = 14,
        /// <summary>After the sky is drawn.</summary>
        AfterSkybox = 15,
        /// <summary>Before the transparent objects are drawn.</summary>
        BeforeForwardAlpha = 16,
        /// <summary>After the transparent objects are drawn.</summary>
        AfterForwardAlpha = 17,
        /// <summary>Before the image filters.</summary>
        BeforeImageEffects = 18,
        /// <summary>After the image filters.</summary>
        AfterImageEffects = 19,
        /// <summary>After everything the camera draws.</summary>
        AfterEverything = 20
    }
}
