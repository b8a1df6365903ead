using System;
using System.Globalization;

namespace KavriEngine
{
    /// <summary>A screen mode: its size in pixels and its refresh rate.</summary>
    public struct Resolution
    {
        // The engine fills managed arrays of this record as it is laid out here.

        /// <summary>The width in pixels.</summary>
        public int width;

        /// <summary>The height in pixels.</summary>
        public int height;

        /// <summary>The refresh rate in hertz; 0 stands for the display's default.</summary>
        public int refreshRate;

        /// <summary>"width x height @ rateHz".</summary>
        public override string ToString()
        {
            return String.Format(CultureInfo.InvariantCulture, "{0} x {1} @ {2}Hz", width, height, refreshRate);
        }
    }
}
