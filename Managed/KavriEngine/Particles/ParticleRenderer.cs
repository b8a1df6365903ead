using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>Draws the particles of the legacy emitter on its game object.</summary>
    public sealed class ParticleRenderer : Renderer
    {
        /// <summary>How each particle is drawn.</summary>
        public extern ParticleRenderMode particleRenderMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The stretch in particle sizes.</summary>
        public extern float lengthScale
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The stretch per unit of speed.</summary>
        public extern float velocityScale
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The share of the camera's velocity taken out of the stretch.</summary>
        public extern float cameraVelocityScale
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The largest particle as a fraction of the viewport's width.</summary>
        public extern float maxParticleSize
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The sheet's tiles across; at least 1.</summary>
        public extern int uvAnimationXTile
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The sheet's tiles down; at least 1.</summary>
        public extern int uvAnimationYTile
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>How many times the sheet plays over a particle's life; at least 0.</summary>
        public extern float uvAnimationCycles
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The texture rectangles of the sheet's frames.</summary>
        public extern Rect[] uvTiles
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
