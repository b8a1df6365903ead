using System;
using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>The colour or depth buffer of a render texture, for the calls that draw into one.</summary>
    public struct RenderBuffer
    {
        // The engine writes both fields: the render texture's instance ID and its surface.
        internal int m_RenderTextureInstanceID;
        internal IntPtr m_BufferPtr;

        /// <summary>What the next use of the buffer as a target does with its contents first.</summary>
        public RenderBufferLoadAction loadAction
        {
            get { RenderBuffer copy = this; return (RenderBufferLoadAction)RenderBufferHelper.GetLoadAction(ref copy); }
            set { RenderBuffer copy = this; RenderBufferHelper.SetLoadAction(ref copy, (int)value); }
        }

        /// <summary>What the next use of the buffer as a target does with its contents afterwards.</summary>
        public RenderBufferStoreAction storeAction
        {
            get
            {
                RenderBuffer copy = this;
                return (RenderBufferStoreAction)RenderBufferHelper.GetStoreAction(ref copy);
            }
            set { RenderBuffer copy = this; RenderBufferHelper.SetStoreAction(ref copy, (int)value); }
        }

        /// <summary>The device's handle of the buffer (zero when its render texture could not be created).</summary>
        public IntPtr GetNativeRenderBufferPtr()
        {
            return m_BufferPtr;
        }
    }

    // The pending load and store actions of a buffer's surface (none without a surface).
    internal static class RenderBufferHelper
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern int GetLoadAction(ref RenderBuffer buffer);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void SetLoadAction(ref RenderBuffer buffer, int action);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern int GetStoreAction(ref RenderBuffer buffer);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void SetStoreAction(ref RenderBuffer buffer, int action);
    }
}
