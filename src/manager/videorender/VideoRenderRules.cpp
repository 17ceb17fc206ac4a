/*
 * Computes what the renderer needs for OpenGL from plain arguments, holding no state, so calls may
 * come in any order. The uniform set passes most settings straight through and sends only
 * saturation and contrast through their own curves. Plane sizes build on the chroma rounding, and
 * the shader text on the driver check.
 */
#include "VideoRenderRules.h"

#include <cmath>

VideoRenderRules::Uniforms VideoRenderRules::uniforms(const Settings& s)
{
    Uniforms u;
    u.openHuntingMode = s.huntingMode ? 1 : 0;
    u.defaultImage = s.displayChange;
    // Needs a real frame size: a default QSize is -1 by -1 and would give factors of -1.
    u.imageWidthFactor = 1.0f / float(s.frameSize.width());
    u.imageHeightFactor = 1.0f / float(s.frameSize.height());
    u.sharpness = s.sharpness;
    u.saturation = saturationUniform(s.saturation);
    u.brightness = s.brightness;
    u.exposure = s.exposure;
    u.contrast = contrastUniform(s.contrast, s.isGame);
    return u;
}

float VideoRenderRules::saturationUniform(float stored)
{
    // The slider's middle (0.35) is the doubled saturation the picture is
    // tuned for; below it the factor falls three times as fast as above.
    float x = stored - 0.35f;
    // Both slopes meet at zero, so the curve has no jump: stored 0.95 gives 0.6, then 1.0, and
    // returns 3.0.
    x = x < 0.0f ? x * 3.0f : x * 5.0f / 3.0f;
    return x + 2.0f;
}

float VideoRenderRules::contrastUniform(float stored, bool isGame)
{
    float c = stored;
    if (!isGame)
        c -= 0.08f;
    const float k = 0.87f * c;
    // The reciprocal keeps the factor above zero however low the setting: outside games, stored 0
    // gives c = -0.08 and about 0.935.
    return c < 0.0f ? 1.0f / (1.0f - k) : 1.0f + k;
}

QMatrix4x4 VideoRenderRules::hueMatrix(float degrees)
{
    // Half the angle, as the quaternion of the rotation about (1, 1, 1)/sqrt(3).
    const float a = (degrees / 57.29577951308232f) * 0.5f;
    const float s = float(std::sin(double(a))) * 0.57735f;
    const float s2 = s * s;
    const float cs = float(std::cos(double(a))) * s;
    const float d = 2.0f * (0.5f - 2.0f * s2);
    const float p = 2.0f * (s2 + cs);
    const float m = 2.0f * (s2 - cs);
    // Each row sums to 1, so greys keep their value. At 120 degrees d and m are 0 and p is 1,
    // turning (r, g, b) into (b, r, g).
    return QMatrix4x4(d, m, p, 0.0f,
                      p, d, m, 0.0f,
                      m, p, d, 0.0f,
                      0.0f, 0.0f, 0.0f, 1.0f);
}

bool VideoRenderRules::cropsToFourThree(bool screenExpanding, bool pubgGame, bool keyguard)
{
    return screenExpanding && pubgGame && !keyguard;
}

QRect VideoRenderRules::fourThreeBox(const QSize& framebuffer)
{
    const int height = framebuffer.height();
    const int width = height * 4 / 3;
    // A 2400x1080 framebuffer gives width 1440 and x = 480; 1080x1080 gives x = -180.
    const int x = (framebuffer.width() - width) / 2;
    return QRect(x, 0, width, height);
}

QSize VideoRenderRules::framebufferSize(const QSize& widget, qreal devicePixelRatio)
{
    // The same rounding QOpenGLWidget uses for its framebuffer object.
    return widget * devicePixelRatio;
}

QSize VideoRenderRules::chromaSize(const QSize& frame)
{
    return QSize((frame.width() + 1) / 2, (frame.height() + 1) / 2);
}

QSize VideoRenderRules::planeSize(const QSize& frame, int plane)
{
    // Any index other than 0 counts as chroma; there is no range check.
    return plane == 0 ? frame : chromaSize(frame);
}

bool VideoRenderRules::needsPrecisionLines(const QByteArray& glVersion)
{
    const QByteArray text = glVersion.toLower();
    // Both words must appear, so plain OpenGL ES without ANGLE gets the source unchanged.
    return text.contains("opengl es") && text.contains("angle");
}

QByteArray VideoRenderRules::fragmentSource(const QByteArray& source, const QByteArray& glVersion)
{
    if (!needsPrecisionLines(glVersion))
        return source;
    return QByteArrayLiteral("\n    precision mediump int;\n    precision mediump float;\n") + source;
}
