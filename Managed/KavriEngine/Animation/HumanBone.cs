namespace KavriEngine
{
    /// <summary>Which bone of a model's skeleton stands for which bone of the human body.</summary>
    public struct HumanBone
    {
        // The engine fills managed arrays of this record as it is laid out here.

        /// <summary>The name of the model's bone.</summary>
        public string boneName;

        /// <summary>The name of the human bone it stands for.</summary>
        public string humanName;
    }
}
