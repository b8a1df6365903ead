namespace KavriEngine
{
    /// <summary>What a procedural material's input is, as GetProceduralPropertyDescriptions
    /// describes it.</summary>
    public sealed class ProceduralPropertyDescription
    {
        /// <summary>The input's name.</summary>
        public string name;
        /// <summary>The label shown to users.</summary>
        public string label;
        /// <summary>The group shown to users.</summary>
        public string group;
        /// <summary>The kind of value.</summary>
        public ProceduralPropertyType type;
        /// <summary>Whether values are held within minimum and maximum.</summary>
        public bool hasRange;
        /// <summary>The smallest value.</summary>
        public float minimum;
        /// <summary>The largest value.</summary>
        public float maximum;
        /// <summary>The step of user interfaces.</summary>
        public float step;
        /// <summary>The texts of an enumeration's items.</summary>
        public string[] enumOptions;
        /// <summary>The labels of the components.</summary>
        public string[] componentLabels;
    }
}
