#pragma once
// Draws the mirrored picture: three luminance textures (Y, U, V) on one quad,
// converted to RGB with the image enhancement in the fragment program.
//
// Thread: GUI only, except copyGrabbedImage(), which any thread may call.
// Ownership: a child widget of the video window; owns its GL objects, which
// it releases with its context current.
// Units: frame sizes in frame pixels; strides in bytes per row.
// setFrameData never keeps the plane pointers: the caller frees the frame as
// soon as it returns.

#include <QImage>
#include <QMutex>
#include <QOpenGLWidget>
#include <QSize>

class VideoRender : public QOpenGLWidget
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
    // when the textures exist, then schedules a repaint.
    void setFrameData(uchar* y, uchar* u, uchar* v, quint32 strideY, quint32 strideU, quint32 strideV);

    // A copy of the last picture grabbed while recording (null before the
    // first one); safe against the GUI thread replacing it.
    QImage copyGrabbedImage() const;

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

private:
    QSize m_frameSize{-1, -1};
    mutable QMutex m_grabLock;
    QImage m_grabbedImage;
};
