using System.Runtime.CompilerServices;
using KavriEngine.Rendering;

namespace KavriEngine
{
    /// <summary>
    /// Baked light probes: their positions, their lighting as spherical harmonics and the cells
    /// that join them, through which the lighting at any position is blended.
    /// </summary>
    public sealed class LightProbes : Object
    {
        LightProbes()
        {
        }

        /// <summary>
        /// The lighting the scene's probes give at the position (the renderer may be null); without
        /// probes in the scene <paramref name="probe"/> stays as it was.
        /// </summary>
        public static void GetInterpolatedProbe(Vector3 position, Renderer renderer, out SphericalHarmonicsL2 probe)
        {
            probe = new SphericalHarmonicsL2();
            INTERNAL_CALL_GetInterpolatedProbe(ref position, renderer, ref probe);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_GetInterpolatedProbe(ref Vector3 position, Renderer renderer,
                                                              ref SphericalHarmonicsL2 probe);

        /// <summary>The probes' positions.</summary>
        public extern Vector3[] positions
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>Each probe's lighting; a new array must have one entry per probe.</summary>
        public extern SphericalHarmonicsL2[] bakedProbes
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The number of probes.</summary>
        public extern int count
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>The number of cells joining the probes.</summary>
        public extern int cellCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }
    }
}
