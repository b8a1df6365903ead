using System;

namespace KavriEngine
{
    // GUI.DrawTexture: the image (any texture) is drawn as the background of a borderless style
    // over the rectangle the scale mode gives. Cropping draws the covering rectangle inside a
    // group that cuts it to the given one. Images are drawn blended by their alpha whatever
    // alphaBlend says.
    internal static class GUITextureDrawing
    {
        static GUIStyle s_ImageStyle;

        internal static void Draw(Rect position, Texture image, ScaleMode scaleMode, float imageAspect)
        {
            Texture texture = image;
            if (Event.current.type != EventType.Repaint || texture == null)
                return;
            if (imageAspect == 0)
                imageAspect = texture.height > 0 ? (float)texture.width / texture.height : 0;
            if (scaleMode == ScaleMode.StretchToFill || imageAspect <= 0 || position.height <= 0)
            {
                DrawStretched(position, texture);
                return;
            }
            bool wider = position.width / position.height > imageAspect;
            if (scaleMode == ScaleMode.ScaleToFit)
            {
                DrawStretched(wider ? Centred(position, position.height * imageAspect, position.height)
                                    : Centred(position, position.width, position.width / imageAspect),
                              texture);
                return;
            }
            Rect cover = wider ? Centred(position, position.width, position.width / imageAspect)
                               : Centred(position, position.height * imageAspect, position.height);
            GUI.BeginGroup(position);
            try
            {
                DrawStretched(new Rect(cover.x - position.x, cover.y - position.y, cover.width, cover.height),
                              texture);
            }
            finally
            {
                GUI.EndGroup();
            }
        }

        // A rectangle of the size with the same centre as `around`.
        static Rect Centred(Rect around, float width, float height)
        {
            return new Rect(around.x + (around.width - width) * 0.5f, around.y + (around.height - height) * 0.5f,
                            width, height);
        }

        static void DrawStretched(Rect position, Texture texture)
        {
            if (s_ImageStyle == null)
                s_ImageStyle = new GUIStyle();
            s_ImageStyle.normal.backgroundImage = texture;
            s_ImageStyle.Draw(position, GUIContent.none, false, false, false, false);
            s_ImageStyle.normal.backgroundImage = null;
        }
    }
}
