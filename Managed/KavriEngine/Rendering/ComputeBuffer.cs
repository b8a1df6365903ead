using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KavriEngine
{
    /// <summary>A buffer of count elements of stride bytes on the graphics device, for compute shaders.</summary>
    public sealed class ComputeBuffer : IDisposable
    {
        // The native buffer; the engine reads it as the first field.
        internal IntPtr m_Ptr;

        /// <summary>A plain buffer.</summary>
        public ComputeBuffer(int count, int stride) : this(count, stride, ComputeBufferType.Default)
        {
        }

        /// <summary>A buffer of that kind.</summary>
        public ComputeBuffer(int count, int stride, ComputeBufferType type)
        {
            InitBuffer(this, count, stride, type);
        }

        /// <summary>Frees the device buffer when the buffer was not released.</summary>
        ~ComputeBuffer()
        {
            Dispose(false);
        }

        /// <summary>Frees the device buffer.</summary>
        public void Dispose()
        {
            Dispose(true);
            GC.SuppressFinalize(this);
        }

        /// <summary>Frees the device buffer (the same as Dispose).</summary>
        public void Release()
        {
            Dispose();
        }

        void Dispose(bool disposing)
        {
            DestroyBuffer(this);
            m_Ptr = IntPtr.Zero;
        }

        /// <summary>The number of elements.</summary>
        public extern int count { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The size of one element in bytes.</summary>
        public extern int stride { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Uploads the array (as many whole elements as fit).</summary>
        public void SetData(Array data)
        {
            InternalSetData(data, Marshal.SizeOf(data.GetType().GetElementType()));
        }

        /// <summary>Reads the buffer back into the array (as many whole elements as fit).</summary>
        public void GetData(Array data)
        {
            InternalGetData(data, Marshal.SizeOf(data.GetType().GetElementType()));
        }

        /// <summary>Copies an append buffer's counter into another buffer at a byte offset.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CopyCount(ComputeBuffer src, ComputeBuffer dst, int dstOffset);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void InitBuffer(ComputeBuffer buf, int count, int stride, ComputeBufferType type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void DestroyBuffer(ComputeBuffer buf);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void InternalSetData(Array data, int elemSize);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void InternalGetData(Array data, int elemSize);
    }
}
