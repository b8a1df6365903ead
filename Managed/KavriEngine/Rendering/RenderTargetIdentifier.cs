namespace KavriEngine.Rendering
{
    /// <summary>
    /// Names a render target in a command buffer: a built-in texture of the camera, a temporary
    /// texture by its property name (<see cref="CommandBuffer.GetTemporaryRT"/>) or a texture.
    /// </summary>
    public struct RenderTargetIdentifier
    {
        // Read by the engine as three 32-bit values, in this order.
        internal int m_Type;
        internal int m_NameID;
        internal int m_InstanceID;

        /// <summary>A built-in texture of the camera.</summary>
        public RenderTargetIdentifier(BuiltinRenderTextureType type)
        {
            m_Type = (int)type;
            m_NameID = -1;
            m_InstanceID = 0;
        }

        /// <summary>A temporary texture by its property name.</summary>
        public RenderTargetIdentifier(string name)
        {
            m_Type = 0;
            m_NameID = Shader.PropertyToID(name);
            m_InstanceID = 0;
        }

        /// <summary>A temporary texture by its property name ID.</summary>
        public RenderTargetIdentifier(int nameID)
        {
            m_Type = 0;
            m_NameID = nameID;
            m_InstanceID = 0;
        }

        /// <summary>A texture (none for null).</summary>
        public RenderTargetIdentifier(Texture texture)
        {
            m_Type = 14;
            m_NameID = -1;
            m_InstanceID = texture != null ? texture.GetInstanceID() : 0;
        }

        /// <summary>The identifier of the built-in texture.</summary>
        public static implicit operator RenderTargetIdentifier(BuiltinRenderTextureType type)
        {
            return new RenderTargetIdentifier(type);
        }

        /// <summary>The identifier of the temporary texture of that property name.</summary>
        public static implicit operator RenderTargetIdentifier(string name)
        {
            return new RenderTargetIdentifier(name);
        }

        /// <summary>The identifier of the temporary texture of that property name ID.</summary>
        public static implicit operator RenderTargetIdentifier(int nameID)
        {
            return new RenderTargetIdentifier(nameID);
        }

        /// <summary>The identifier of the texture.</summary>
        public static implicit operator RenderTargetIdentifier(Texture texture)
        {
            return new RenderTargetIdentifier(texture);
        }
    }
}
