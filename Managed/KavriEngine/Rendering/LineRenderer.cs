using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>Draws a strip through points, facing the camera.</summary>
    public sealed class LineRenderer : Renderer
    {
        /// <summary>The width at the first and at the last point.</summary>
        public void SetWidth(float start, float end)
        {
            INTERNAL_CALL_SetWidth(this, start, end);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetWidth(LineRenderer self, float start, float end);

        /// <summary>The colour at the first and at the last point.</summary>
        public void SetColors(Color start, Color end)
        {
            INTERNAL_CALL_SetColors(this, ref start, ref end);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetColors(LineRenderer self, ref Color start, ref Color end);

        /// <summary>The number of points (a negative count is an error and gives none).</summary>
        public void SetVertexCount(int count)
        {
            INTERNAL_CALL_SetVertexCount(this, count);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetVertexCount(LineRenderer self, int count);

        /// <summary>Moves point <paramref name="index"/>.</summary>
        public void SetPosition(int index, Vector3 position)
        {
            INTERNAL_CALL_SetPosition(this, index, ref position);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetPosition(LineRenderer self, int index, ref Vector3 position);

        /// <summary>Whether the points are in world space (else in the game object's space).</summary>
        public extern bool useWorldSpace
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
