namespace KavriEngine
{
    /// <summary>The window a spectrum is taken through (GetSpectrumData of sources and the listener).</summary>
    public enum FFTWindow
    {
        /// <summary>No window: sharpest peaks, most leakage.</summary>
        Rectangular = 0,
        /// <summary>A triangle.</summary>
        Triangle = 1,
        /// <summary>Hamming.</summary>
        Hamming = 2,
        /// <summary>Hanning.</summary>
        Hanning = 3,
        /// <summary>Blackman.</summary>
        Blackman = 4,
        /// <summary>Blackman-Harris: least leakage, widest peaks.</summary>
        BlackmanHarris = 5,
    }
}
