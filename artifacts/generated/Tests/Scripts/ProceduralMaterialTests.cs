using System;
using KavriEngine;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    // A procedural material the test made, as a script finds and drives it.
    public static class ProceduralMaterialTests
    {
        static string Text(Color c)
        {
            return "(" + c.r + ", " + c.g + ", " + c.b + ", " + c.a + ")";
        }

        static string Text(Color32 c)
        {
            return "(" + c.r + ", " + c.g + ", " + c.b + ", " + c.a + ")";
        }

        public static string Inputs()
        {
            ProceduralMaterial material = Object.FindObjectsOfType<ProceduralMaterial>()[0];
            string has = material.HasProceduralProperty("tint") + " " + material.HasProceduralProperty("Tint");
            string color = Text(material.GetProceduralColor("tint"));
            ProceduralPropertyDescription[] inputs = material.GetProceduralPropertyDescriptions();
            string described = inputs.Length + " inputs: " + inputs[0].name + " " + inputs[2].name;
            ProceduralTexture texture = material.GetGeneratedTexture("albedo");
            Color32[] pixels = texture.GetPixels32(0, 0, 4, 4);
            string generated = "generated " + texture.HasBeenGenerated() + " " + pixels.Length + " " + Text(pixels[0]);
            // A value past the input's range is clamped when the rebuild applies it.
            material.SetProceduralColor("tint", new Color(0, 2, 0, 1));
            material.RebuildTexturesImmediately();
            string rebuilt = Text(material.GetProceduralColor("tint")) + " clamped " +
                             Text(material.GetGeneratedTexture("albedo").GetPixels32(0, 0, 4, 4)[0]);
            material.cacheSize = ProceduralCacheSize.Tiny;
            string cache = "cache " + (int)material.cacheSize;
            string rate = "rate " + material.animationUpdateRate;
            string statics = ProceduralMaterial.isSupported + " " + (int)ProceduralMaterial.substanceProcessorUsage;
            string preset = material.preset;
            int first = preset.IndexOf("identifier=\"tint\"");
            int lines = preset.Split(new[] { "<presetinput" }, StringSplitOptions.None).Length - 1;
            string presetCheck = "preset " + (first > 0 ? 1 : 0) + "," + lines;
            return has + " | " + color + " | " + described + " | " + generated + " | " + rebuilt + " | " + cache +
                   " | " + rate + " | " + statics + " | " + presetCheck;
        }
    }
}
