namespace KavriEngine.Rendering
{
    /// <summary>How a realtime probe's render is spread over frames.</summary>
    public enum ReflectionProbeTimeSlicingMode
    {
        /// <summary>All six faces in one frame, then the filtering in the next frames.</summary>
        AllFacesAtOnce = 0,
        /// <summary>One face a frame, then the filtering.</summary>
        IndividualFaces = 1,
        /// <summary>The whole render in one frame.</summary>
        NoTimeSlicing = 2
    }
}
