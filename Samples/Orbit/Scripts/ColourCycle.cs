using KavriEngine;

namespace Orbit
{
    // Animates the colour of the renderer's own copy of its material between two colours.
    public class ColourCycle : Lifecycle
    {
        public Color from = new Color(0.2f, 0.55f, 0.9f, 1);
        public Color to = new Color(0.9f, 0.3f, 0.6f, 1);
        public float cycleSeconds = 2.0f;

        private Material material;

        protected override void Start()
        {
            base.Start();
            Renderer drawn = GetComponent<Renderer>();
            material = drawn.material;
            Log("animates the colour of material '" + material.name + "' (shared: '" + drawn.sharedMaterials.Length +
                "' slot)");
        }

        void Update()
        {
            updateCount++;
            float t = 0.5f + 0.5f * Mathf.Sin(Time.time * 2.0f * Mathf.PI / cycleSeconds);
            material.color = Color.Lerp(from, to, t);
        }
    }
}
