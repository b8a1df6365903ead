using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>Draws the particles of the particle system on its game object.</summary>
    public sealed class ParticleSystemRenderer : Renderer
    {
        /// <summary>The geometry of each particle.</summary>
        public extern ParticleSystemRenderMode renderMode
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

        /// <summary>The mesh of mesh particles.</summary>
        public extern Mesh mesh
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
