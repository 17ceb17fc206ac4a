#pragma once
// Draws the mirrored picture: three luminance textures (Y, U, V) on one quad,
// converted to RGB with the image enhancement in the fragment program.
// Frames must be 8-bit YUV 4:2:0, limited range (RenderFrameConvert gives
// that from any decoded frame).
//
// Thread: GUI only, except copyGrabbedImage(), which any thread may call.
// Ownership: a child widget of the video window; owns its GL objects, which
// it releases with its context current.
// Units: frame sizes in frame pixels; strides in bytes per row; the 4:3 box
// in framebuffer pixels (widget pixels times the device-pixel ratio).
// setFrameData never keeps the plane pointers: the caller frees the frame as
// soon as it returns.

#include <QByteArray>
#include <QImage>
#include <QMutex>
#include <QOpenGLBuffer>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QSize>

#include <memory>

class QOpenGLShaderProgram;

class VideoRender : public QOpenGLWidget, private QOpenGLFunctions
{
    Q_OBJECT
public:
    explicit VideoRender(QWidget* parent = nullptr);
    ~VideoRender() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // On a change of size: stores it, marks the textures for rebuilding and
    // repaints at once.
    void setFrameSize(const QSize& size);
    // Uploads the three planes of one 8-bit YUV 4:2:0 limited-range frame
    // (making the textures first after a size change), then schedules a
    // repaint. Before the widget was first shown there is no context and the
    // frame is dropped.
    void setFrameData(uchar* y, uchar* u, uchar* v, quint32 strideY, quint32 strideU, quint32 strideV);

    // A copy of the last picture grabbed while recording (null before the
    // first one), 32-bit BGRA in memory; safe against the GUI thread
    // replacing it.
    QImage copyGrabbedImage() const;

    // Samples per pixel of the widget's framebuffer. The quad covers the
    // whole framebuffer, so multisampling has no edge to smooth.
    static constexpr int kSamples = 0;

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

private:
    void initShader();
    void initTexture();
    void updateUniforms();
    // `mipmap` is cleared when the timing rule switches mipmapping off.
    void updateTexture(uint texture, uint plane, uchar* pixels, uint stride, bool& mipmap);
    void bindQuad();
    static QString readShaderFile(const QString& path);
    // The context is current for these.
    void rebuildTextures();
    void deleteTextures();
    void releaseGL();

    QSize m_frameSize{-1, -1};
    bool m_needsRebuild = false;
    bool m_texturesReady = false;
    // The textures hold a picture: set by the first upload after a rebuild.
    bool m_texturesFilled = false;
    QOpenGLBuffer m_vertexBuffer{QOpenGLBuffer::VertexBuffer};
    std::unique_ptr<QOpenGLShaderProgram> m_program;
    GLuint m_textures[3] = {0, 0, 0};
    QSize m_scaledSize{-1, -1};
    QByteArray m_glVersion;
    bool m_glInitialized = false;

    mutable QMutex m_grabLock;
    // Written on the GUI thread under m_grabLock; the recorder reads it
    // through copyGrabbedImage().
    QImage grabbedImage;
};
