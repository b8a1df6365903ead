namespace KavriEngine
{
    /// <summary>Which bone of a model's skeleton stands for which bone of the human body, with its limits.</summary>
    public struct HumanBone
    {
        // The engine reads these fields by name.

        /// <summary>The name of the model's bone.</summary>
        public string boneName;

        /// <summary>The name of the human bone it stands for.</summary>
        public string humanName;

        /// <summary>The bone's muscle limits.</summary>
        public HumanLimit limit;
    }
}
