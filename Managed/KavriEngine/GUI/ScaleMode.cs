namespace KavriEngine
{
    /// <summary>How <see cref="GUI.DrawTexture(Rect, Texture, ScaleMode)"/> fits an image to its rectangle.</summary>
    public enum ScaleMode
    {
        /// <summary>Stretches the image over the whole rectangle.</summary>
        StretchToFill = 0,
        /// <summary>Scales the image, keeping its aspect, to cover the rectangle; the overflow is cut off.</summary>
        ScaleAndCrop = 1,
        /// <summary>Scales the image, keeping its aspect, to fit inside the rectangle, centred.</summary>
        ScaleToFit = 2
    }
}
