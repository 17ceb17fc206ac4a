#include "VideoRender.h"

#include <QMutexLocker>

VideoRender::VideoRender(QWidget* parent) : QOpenGLWidget(parent) {}

VideoRender::~VideoRender() = default;

QSize VideoRender::sizeHint() const { return size(); }

QSize VideoRender::minimumSizeHint() const { return QSize(50, 50); }

void VideoRender::setFrameSize(const QSize& size)
{
    if (size == m_frameSize)
        return;
    m_frameSize = size;
    repaint();
}

void VideoRender::setFrameData(uchar*, uchar*, uchar*, quint32, quint32, quint32) { update(); }

QImage VideoRender::copyGrabbedImage() const
{
    QMutexLocker locker(&m_grabLock);
    return m_grabbedImage;
}

void VideoRender::initializeGL() {}

void VideoRender::resizeGL(int, int) {}

void VideoRender::paintGL() {}
