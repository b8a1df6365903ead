using System.Runtime.CompilerServices;

namespace KavriEngine.Rendering
{
    /// <summary>
    /// Light from every direction as second-order spherical harmonics: nine coefficients for each
    /// of red, green and blue (as light probes store it).
    /// </summary>
    public struct SphericalHarmonicsL2
    {
        // The engine fills managed arrays of this record as it is laid out here.

        /// <summary>Coefficient 0 of red.</summary>
        public float shr0;

        /// <summary>Coefficient 1 of red.</summary>
        public float shr1;

        /// <summary>Coefficient 2 of red.</summary>
        public float shr2;

        /// <summary>Coefficient 3 of red.</summary>
        public float shr3;

        /// <summary>Coefficient 4 of red.</summary>
        public float shr4;

        /// <summary>Coefficient 5 of red.</summary>
        public float shr5;

        /// <summary>Coefficient 6 of red.</summary>
        public float shr6;

        /// <summary>Coefficient 7 of red.</summary>
        public float shr7;

        /// <summary>Coefficient 8 of red.</summary>
        public float shr8;

        /// <summary>Coefficient 0 of green.</summary>
        public float shg0;

        /// <summary>Coefficient 1 of green.</summary>
        public float shg1;

        /// <summary>Coefficient 2 of green.</summary>
        public float shg2;

        /// <summary>Coefficient 3 of green.</summary>
        public float shg3;

        /// <summary>Coefficient 4 of green.</summary>
        public float shg4;

        /// <summary>Coefficient 5 of green.</summary>
        public float shg5;

        /// <summary>Coefficient 6 of green.</summary>
        public float shg6;

        /// <summary>Coefficient 7 of green.</summary>
        public float shg7;

        /// <summary>Coefficient 8 of green.</summary>
        public float shg8;

        /// <summary>Coefficient 0 of blue.</summary>
        public float shb0;

        /// <summary>Coefficient 1 of blue.</summary>
        public float shb1;

        /// <summary>Coefficient 2 of blue.</summary>
        public float shb2;

        /// <summary>Coefficient 3 of blue.</summary>
        public float shb3;

        /// <summary>Coefficient 4 of blue.</summary>
        public float shb4;

        /// <summary>Coefficient 5 of blue.</summary>
        public float shb5;

        /// <summary>Coefficient 6 of blue.</summary>
        public float shb6;

        /// <summary>Coefficient 7 of blue.</summary>
        public float shb7;

        /// <summary>Coefficient 8 of blue.</summary>
        public float shb8;

        /// <summary>Sets every coefficient to zero.</summary>
        public void Clear()
        {
            INTERNAL_CALL_ClearInternal(ref this);
        }

        /// <summary>Adds light of one colour from every direction.</summary>
        public void AddAmbientLight(Color color)
        {
            INTERNAL_CALL_AddAmbientLightInternal(ref color, ref this);
        }

        /// <summary>
        /// Adds light of a colour and intensity arriving from
        /// direction (a unit vector; not normalised for you).
        /// </summary>
        public void AddDirectionalLight(Vector3 direction, Color color, float intensity)
        {
            Color scaled = color * intensity;
            INTERNAL_CALL_AddDirectionalLightInternal(ref direction, ref scaled, ref this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_ClearInternal(ref SphericalHarmonicsL2 sh);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_AddAmbientLightInternal(ref Color color, ref SphericalHarmonicsL2 sh);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_AddDirectionalLightInternal(ref Vector3 direction, ref Color color,
                                                                     ref SphericalHarmonicsL2 sh);
    }
}
