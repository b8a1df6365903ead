using System;

namespace KavriEngine
{
    /// <summary>The colour or depth buffer of a render texture, for the calls that draw into one.</summary>
    public struct RenderBuffer
    {
        // The engine writes both fields: the render texture's instance ID and its surface.
        internal int m_RenderTextureInstanceID;
        internal IntPtr m_BufferPtr;

        /// <summary>The device's handle of the buffer (zero when its render texture could not be created).</summary>
        public IntPtr GetNativeRenderBufferPtr()
        {
            return m_BufferPtr;
        }
    }
}
