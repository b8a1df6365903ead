namespace KavriEngine.Rendering
{
    /// <summary>A reflection probe that affects a renderer, with its share of the blend.</summary>
    public struct ReflectionProbeBlendInfo
    {
        // The engine fills managed arrays of this record as it is laid out here: the reference
        // first, then the weight.

        /// <summary>The reflection probe.</summary>
        public ReflectionProbe probe;

        /// <summary>The probe's weight in the blend, from 0 to 1.</summary>
        public float weight;
    }
}
