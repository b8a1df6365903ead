using System;
using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// Shader property values for one draw, over the material's own: set by name or property ID
    /// (<see cref="Shader.PropertyToID"/>). Set replaces a value of that name; Add appends another.
    /// </summary>
    public sealed class MaterialPropertyBlock
    {
        // The native block; the engine reads it as the first field.
        internal IntPtr m_Ptr;

        /// <summary>A new, empty block.</summary>
        public MaterialPropertyBlock()
        {
            InitBlock();
        }

        /// <summary>Releases the native block.</summary>
        ~MaterialPropertyBlock()
        {
            DestroyBlock();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void InitBlock();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void DestroyBlock();

        /// <summary>Sets a float.</summary>
        public void SetFloat(string name, float value)
        {
            SetFloat(Shader.PropertyToID(name), value);
        }

        /// <summary>Sets a float by property ID.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetFloat(int nameID, float value);

        /// <summary>Sets a vector.</summary>
        public void SetVector(string name, Vector4 value)
        {
            SetVector(Shader.PropertyToID(name), value);
        }

        /// <summary>Sets a vector by property ID.</summary>
        public void SetVector(int nameID, Vector4 value)
        {
            INTERNAL_CALL_SetVector(this, nameID, ref value);
        }

        /// <summary>Sets a colour (converted to linear when rendering in linear space).</summary>
        public void SetColor(string name, Color value)
        {
            SetColor(Shader.PropertyToID(name), value);
        }

        /// <summary>Sets a colour by property ID.</summary>
        public void SetColor(int nameID, Color value)
        {
            INTERNAL_CALL_SetColor(this, nameID, ref value);
        }

        /// <summary>Sets a matrix.</summary>
        public void SetMatrix(string name, Matrix4x4 value)
        {
            SetMatrix(Shader.PropertyToID(name), value);
        }

        /// <summary>Sets a matrix by property ID.</summary>
        public void SetMatrix(int nameID, Matrix4x4 value)
        {
            INTERNAL_CALL_SetMatrix(this, nameID, ref value);
        }

        /// <summary>Sets a texture (null is logged and ignored).</summary>
        public void SetTexture(string name, Texture value)
        {
            SetTexture(Shader.PropertyToID(name), value);
        }

        /// <summary>Sets a texture by property ID.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetTexture(int nameID, Texture value);

        /// <summary>Appends a float.</summary>
        public void AddFloat(string name, float value)
        {
            AddFloat(Shader.PropertyToID(name), value);
        }

        /// <summary>Appends a float by property ID.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void AddFloat(int nameID, float value);

        /// <summary>Appends a vector.</summary>
        public void AddVector(string name, Vector4 value)
        {
            AddVector(Shader.PropertyToID(name), value);
        }

        /// <summary>Appends a vector by property ID.</summary>
        public void AddVector(int nameID, Vector4 value)
        {
            INTERNAL_CALL_AddVector(this, nameID, ref value);
        }

        /// <summary>Appends a colour.</summary>
        public void AddColor(string name, Color value)
        {
            AddColor(Shader.PropertyToID(name), value);
        }

        /// <summary>Appends a colour by property ID.</summary>
        public void AddColor(int nameID, Color value)
        {
            INTERNAL_CALL_AddColor(this, nameID, ref value);
        }

        /// <summary>Appends a matrix.</summary>
        public void AddMatrix(string name, Matrix4x4 value)
        {
            AddMatrix(Shader.PropertyToID(name), value);
        }

        /// <summary>Appends a matrix by property ID.</summary>
        public void AddMatrix(int nameID, Matrix4x4 value)
        {
            INTERNAL_CALL_AddMatrix(this, nameID, ref value);
        }

        /// <summary>Appends a texture (null is logged and ignored).</summary>
        public void AddTexture(string name, Texture value)
        {
            AddTexture(Shader.PropertyToID(name), value);
        }

        /// <summary>Appends a texture by property ID.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void AddTexture(int nameID, Texture value);

        /// <summary>A float; 0 when the block has none of that name.</summary>
        public float GetFloat(string name)
        {
            return GetFloat(Shader.PropertyToID(name));
        }

        /// <summary>A float by property ID.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern float GetFloat(int nameID);

        /// <summary>A vector; zero when the block has none of that name.</summary>
        public Vector4 GetVector(string name)
        {
            return GetVector(Shader.PropertyToID(name));
        }

        /// <summary>A vector by property ID.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Vector4 GetVector(int nameID);

        /// <summary>A matrix; the identity when the block has none of that name.</summary>
        public Matrix4x4 GetMatrix(string name)
        {
            return GetMatrix(Shader.PropertyToID(name));
        }

        /// <summary>A matrix by property ID.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Matrix4x4 GetMatrix(int nameID);

        /// <summary>A texture; null when the block has none of that name.</summary>
        public Texture GetTexture(string name)
        {
            return GetTexture(Shader.PropertyToID(name));
        }

        /// <summary>A texture by property ID.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Texture GetTexture(int nameID);

        /// <summary>Removes every value.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Clear();

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetVector(MaterialPropertyBlock self, int nameID, ref Vector4 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetColor(MaterialPropertyBlock self, int nameID, ref Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetMatrix(MaterialPropertyBlock self, int nameID, ref Matrix4x4 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_AddVector(MaterialPropertyBlock self, int nameID, ref Vector4 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_AddColor(MaterialPropertyBlock self, int nameID, ref Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_AddMatrix(MaterialPropertyBlock self, int nameID, ref Matrix4x4 value);
    }
}
