using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// Draws a ribbon behind its moving game object, back
    /// to where it was <see cref="time"/> seconds ago.
    /// </summary>
    public sealed class TrailRenderer : Renderer
    {
        /// <summary>How long, in seconds, a point of the trail lasts.</summary>
        public extern float time
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The width at the game object.</summary>
        public extern float startWidth
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The width at the oldest point.</summary>
        public extern float endWidth
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the game object is destroyed once its trail has run out of points.</summary>
        public extern bool autodestruct
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
