namespace KavriEngine.Rendering
{
    /// <summary>Textures of the camera being rendered that a command buffer can name.</summary>
    public enum BuiltinRenderTextureType
    {
        /// <summary>Whatever is the render target when the command runs.</summary>
        CurrentActive = 1,
        /// <summary>The camera's own target (its target texture, or the back buffer).</summary>
        CameraTarget = 2,
        /// <summary>The camera's depth texture.</summary>
        Depth = 3,
        /// <summary>The camera's depth normals texture.</summary>
        DepthNormals = 4,
        /// <summary>The light pre-pass texture of normals and specular power.</summary>
        PrepassNormalsSpec = 5,
        /// <summary>The light pre-pass light texture.</summary>
        PrepassLight = 6,
        /// <summary>The light pre-pass texture of the lights' specular part.</summary>
        PrepassLightSpec = 7,
        /// <summary>G-buffer texture 0 of the deferred path.</summary>
        GBuffer0 = 8,
        /// <summary>G-buffer texture 1 of the deferred path.</summary>
        GBuffer1 = 9,
        /// <summary>G-buffer texture 2 of the deferred path.</summary>
        GBuffer2 = 10,
        /// <summary>G-buffer texture 3 of the deferred path.</summary>
        GBuffer3 = 11,
        /// <summary>The camera's reflections texture.</summary>
        Reflections = 12,
        /// <summary>The camera's motion texture.</summary>
        Motion = 13
    }
}
