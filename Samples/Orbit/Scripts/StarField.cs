using KavriEngine;

namespace Orbit
{
    // Scatters sprites of a star made at run time from a texture of the game's resources: each a
    // sprite renderer of its own, tinted, at each of the places.
    public class StarField : Lifecycle
    {
        public string texture = "Art/Star";
        public float pixelsPerUnit = 16.0f;
        public Vector3[] places = { new Vector3(-18, 14, 12), new Vector3(17, 18, 16), new Vector3(-8, 22, 20) };
        public float scale = 2.0f;

        protected override void Start()
        {
            base.Start();
            Texture2D image = Resources.Load(texture) as Texture2D;
            if (image == null)
            {
                Log("no texture at '" + texture + "'");
                return;
            }
            Sprite star =
                Sprite.Create(image, new Rect(0, 0, image.width, image.height), new Vector2(0.5f, 0.5f), pixelsPerUnit);
            Material material = new Material(Shader.Find("Kavri/Sprite"));
            for (int i = 0; i < places.Length; ++i)
            {
                GameObject twinkle = new GameObject("Star " + i);
                twinkle.transform.position = places[i];
                twinkle.transform.localScale = new Vector3(scale, scale, scale);
                SpriteRenderer renderer = twinkle.AddComponent<SpriteRenderer>();
                renderer.sprite = star;
                renderer.sharedMaterial = material;
                renderer.color =
                    Color.Lerp(Color.white, new Color(0.6f, 0.8f, 1, 1), i / (float)Mathf.Max(places.Length - 1, 1));
            }
            Log("placed " + places.Length + " sprites of " + star.rect.width + "x" + star.rect.height + " pixels");
        }
    }
}
