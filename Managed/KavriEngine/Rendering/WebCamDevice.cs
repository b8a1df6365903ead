namespace KavriEngine
{
    /// <summary>A camera attached to the computer, as the list of web cameras names it.</summary>
    public struct WebCamDevice
    {
        // The engine fills managed arrays of this record as it is laid out here.

        /// <summary>The device's name.</summary>
        public string name;

        /// <summary>The device's flags: whether it faces the user.</summary>
        public int flags;
    }
}
