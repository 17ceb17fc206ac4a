#pragma once
// The arithmetic of the video renderer, kept apart from the GL calls so it can
// be checked without a context: shader uniform values from the enhancement
// settings, the hunting-mode hue matrix, the 4:3 scissor box, texture and
// upload sizes, and the driver-version rule for the fragment program's
// precision lines.
//
// Thread: any; every function is pure (no settings are read here).
// Units: sizes in pixels (frame pixels for textures, framebuffer pixels for
// the scissor box); angles in degrees.

#include <QByteArray>
#include <QMatrix4x4>
#include <QRect>
#include <QSize>

class VideoRenderRules
{
public:
    // Enhancement values as the settings and the per-game adjustments give
    // them, before they are turned into shader uniforms.
    struct Settings {
        bool huntingMode = false;
        int displayChange = 0;
        QSize frameSize;
        float sharpness = 0.0f;
        float saturation = 0.0f;
        float brightness = 0.0f;
        float exposure = 0.0f;
        float contrast = 0.0f;
        bool isGame = false;
    };
    // The values handed to the shaders, one field per uniform.
    struct Uniforms {
        int openHuntingMode = 0;
        int defaultImage = 0;
        float imageWidthFactor = 0.0f;
        float imageHeightFactor = 0.0f;
        float sharpness = 0.0f;
        float saturation = 0.0f;
        float brightness = 0.0f;
        float exposure = 0.0f;
        float contrast = 0.0f;
    };

    static Uniforms uniforms(const Settings& settings);
    // Stored saturation to the shader's mix factor: 0 gives 0.95, 0.35 gives 2.0.
    static float saturationUniform(float stored);
    // Stored contrast to the shader's factor. Outside games the stored value is
    // taken relative to its default 0.08, so the default draws unchanged.
    static float contrastUniform(float stored, bool isGame);

    // Rotation of the colour by `degrees` about the grey axis, row by row as
    // the fragment program multiplies it with (r, g, b, a).
    static QMatrix4x4 hueMatrix(float degrees);

    // Whether the picture is cut to a centred 4:3 box: ultra-wide mode in a
    // game of the PUBG family, but never over the phone's lock screen.
    static bool cropsToFourThree(bool screenExpanding, bool pubgGame, bool keyguard);
    // The 4:3 box in a framebuffer of `framebuffer` pixels: full height,
    // centred; x may be negative when the framebuffer is narrower than 4:3.
    static QRect fourThreeBox(const QSize& framebuffer);
    // The framebuffer behind a widget of `widget` logical pixels.
    static QSize framebufferSize(const QSize& widget, qreal devicePixelRatio);

    // Chroma plane of a 4:2:0 frame: half the frame, odd sides rounded up
    // (a 480x853 frame has 240x427 chroma planes). Textures and uploads both.
    static QSize chromaSize(const QSize& frame);
    // Size of plane 0 (luma) or 1, 2 (chroma) of a 4:2:0 frame.
    static QSize planeSize(const QSize& frame, int plane);

    // ANGLE's OpenGL ES translator wants the precision lines in front of the
    // fragment program; other drivers get only what the program declares.
    static bool needsPrecisionLines(const QByteArray& glVersion);
    // The fragment program as it is compiled on the driver of `glVersion`.
    static QByteArray fragmentSource(const QByteArray& source, const QByteArray& glVersion);
};
