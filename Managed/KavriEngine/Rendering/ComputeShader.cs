using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// Compute kernels for the graphics device, with their parameters by name. Names the shader
    /// does not declare are ignored.
    /// </summary>
    public sealed class ComputeShader : Object
    {
        ComputeShader()
        {
        }

        /// <summary>The index of the kernel of that name, or -1.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int FindKernel(string name);

        /// <summary>Sets a float parameter.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetFloat(string name, float val);

        /// <summary>Sets an integer parameter.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetInt(string name, int val);

        /// <summary>Sets a vector parameter.</summary>
        public void SetVector(string name, Vector4 val)
        {
            INTERNAL_CALL_SetVector(this, name, ref val);
        }

        /// <summary>Sets a float array parameter.</summary>
        public void SetFloats(string name, params float[] values)
        {
            Internal_SetFloats(name, values);
        }

        /// <summary>Sets an integer array parameter.</summary>
        public void SetInts(string name, params int[] values)
        {
            Internal_SetInts(name, values);
        }

        /// <summary>Binds a texture to a kernel's parameter (null raises NullReferenceException).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetTexture(int kernelIndex, string name, Texture texture);

        /// <summary>Binds a buffer to a kernel's parameter.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetBuffer(int kernelIndex, string name, ComputeBuffer buffer);

        /// <summary>Runs a kernel over that many thread groups.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Dispatch(int kernelIndex, int threadGroupsX, int threadGroupsY, int threadGroupsZ);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetVector(ComputeShader self, string name, ref Vector4 val);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Internal_SetFloats(string name, float[] values);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Internal_SetInts(string name, int[] values);
    }
}
