#include "VideoRender.h"

#include "MediaLog.h"
#include "MipmapTiming.h"
#include "SettingConfig.h"
#include "Utils.h"
#include "VideoRenderRules.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QMutexLocker>
#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <QSurfaceFormat>
#include <QTextStream>

#include <algorithm>
#include <iterator>

namespace {

// Positions (x, y, z) of the quad's corners, then at byte 48 their texture
// coordinates (s, t): t = 0, the first row of every plane, is at the top.
const GLfloat kVertices[] = {
    -1.0f, -1.0f, 0.0f, 1.0f, -1.0f, 0.0f, -1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f,
    0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f,
};
static_assert(sizeof(kVertices) == 80, "12 position floats and 8 texture-coordinate floats");
constexpr int kTexCoordOffset = 48;

// GL's defaults, restored after each upload so nothing else drawn in this
// context inherits our unpack state.
constexpr GLint kDefaultRowLength = 0;
constexpr GLint kDefaultAlignment = 4;

const char* glText(QOpenGLFunctions* f, GLenum name)
{
    const char* text = reinterpret_cast<const char*>(f->glGetString(name));
    return text ? text : "";
}

} // namespace

VideoRender::VideoRender(QWidget* parent) : QOpenGLWidget(parent)
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setSamples(kSamples);
    setFormat(format);
}

VideoRender::~VideoRender()
{
    // The base class destroys the context after this object is gone; the
    // clean-up must not run again from its aboutToBeDestroyed signal then.
    if (QOpenGLContext* ctx = context())
        disconnect(ctx, nullptr, this, nullptr);
    releaseGL();
}

QSize VideoRender::sizeHint() const { return size(); }

QSize VideoRender::minimumSizeHint() const { return QSize(50, 50); }

void VideoRender::setFrameSize(const QSize& size)
{
    if (size == m_frameSize)
        return;
    m_frameSize = size;
    m_needsRebuild = true;
    repaint();
}

void VideoRender::setFrameData(uchar* y, uchar* u, uchar* v, quint32 strideY, quint32 strideU, quint32 strideV)
{
    // Without a context (never shown) there is nothing to upload to.
    if (!m_glInitialized)
        return;
    makeCurrent();
    // Qt defers the repaint of a size change while the previous picture is
    // still being composed, so the textures may not have been made again
    // yet: make them here rather than drop the frame, which on a still phone
    // screen may be the last one for a long time.
    if (m_needsRebuild)
        rebuildTextures();
    if (!m_texturesReady) {
        doneCurrent();
        return;
    }
    bool mipmap = SettingConfig::getInstance()->getMipmap() != 0;
    uchar* const planes[3] = {y, u, v};
    const quint32 strides[3] = {strideY, strideU, strideV};
    // Rows are exactly `stride` bytes apart, whatever their alignment.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (uint plane = 0; plane < 3; ++plane)
        updateTexture(m_textures[plane], plane, planes[plane], strides[plane], mipmap);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, kDefaultRowLength);
    glPixelStorei(GL_UNPACK_ALIGNMENT, kDefaultAlignment);
    doneCurrent();
    m_texturesFilled = true;
    update();
}

void VideoRender::updateTexture(uint texture, uint plane, uchar* pixels, uint stride, bool& mipmap)
{
    if (!pixels)
        return;
    const QSize size = VideoRenderRules::planeSize(m_frameSize, int(plane));
    if (stride < uint(size.width())) {
        // GL would read past the end of the caller's plane. Said once: the
        // same caller sends sixty such frames a second.
        static bool warned = false;
        if (!warned)
            qCWarning(lcMedia) << "updateTexture: stride" << stride << "narrower than plane" << plane << size;
        warned = true;
        return;
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    // The frame's own rows, padding and all: no repacking copy.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(stride));
    MipmapTiming& timing = MipmapTiming::process();
    const bool measure = mipmap && !timing.measuringDone();
    if (measure)
        timing.uploadStarted();
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size.width(), size.height(), GL_LUMINANCE, GL_UNSIGNED_BYTE, pixels);
    if (mipmap) {
        glGenerateMipmap(GL_TEXTURE_2D);
        if (measure && timing.uploadFinished() == MipmapTiming::Verdict::SwitchOff) {
            // Too slow on this machine: never again, and the textures are
            // made again without mipmap levels before the next paint or
            // upload.
            SettingConfig::getInstance()->setMipmap(0);
            m_needsRebuild = true;
            mipmap = false;
        }
    }
}

QImage VideoRender::copyGrabbedImage() const
{
    QMutexLocker locker(&m_grabLock);
    return grabbedImage;
}

void VideoRender::initializeGL()
{
    initializeOpenGLFunctions();
    m_glInitialized = true;
    m_glVersion = glText(this, GL_VERSION);
    qCDebug(lcMedia).noquote() << "initializeGL version:"
                       << QStringLiteral("%1#%2#%3")
                              .arg(QString::fromLatin1(m_glVersion), QString::fromLatin1(glText(this, GL_VENDOR)),
                                   QString::fromLatin1(glText(this, GL_RENDERER)));
    // A context made after the widget moved to another window starts without
    // the textures of the old one.
    std::fill(std::begin(m_textures), std::end(m_textures), 0);
    m_texturesReady = false;
    m_needsRebuild = m_frameSize.isValid();
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &VideoRender::releaseGL, Qt::UniqueConnection);

    glDisable(GL_DEPTH_TEST);
    m_vertexBuffer.create();
    m_vertexBuffer.bind();
    m_vertexBuffer.allocate(kVertices, sizeof(kVertices));
    initShader();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}

QString VideoRender::readShaderFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCCritical(lcMedia) << "readShaderFile: cannot open" << path;
        return QString();
    }
    QTextStream stream(&file);
    return stream.readAll();
}

void VideoRender::initShader()
{
    const QString fragment = readShaderFile(QStringLiteral(":/shader/fragment_shader.frag"));
    const QString vertex = readShaderFile(QStringLiteral(":/shader/verterx_shader.vert"));
    qCDebug(lcMedia) << "initShader AA_UseOpenGLES:" << QCoreApplication::testAttribute(Qt::AA_UseOpenGLES);
    const QByteArray fragmentSource = VideoRenderRules::fragmentSource(fragment.toUtf8(), m_glVersion);

    // A program that does not build draws nothing: say so with the driver's
    // own words, or the user only sees a black window.
    m_program = std::make_unique<QOpenGLShaderProgram>();
    if (!m_program->addShaderFromSourceCode(QOpenGLShader::Vertex, vertex.toUtf8()))
        qCCritical(lcMedia).noquote() << "initShader: vertex program failed to compile:" << m_program->log();
    if (!m_program->addShaderFromSourceCode(QOpenGLShader::Fragment, fragmentSource))
        qCCritical(lcMedia).noquote() << "initShader: fragment program failed to compile:" << m_program->log();
    if (!m_program->link()) {
        qCCritical(lcMedia).noquote() << "initShader: shader program failed to link:" << m_program->log();
        return;
    }
    bindQuad();
    m_program->setUniformValue("textureY", 0);
    m_program->setUniformValue("textureU", 1);
    m_program->setUniformValue("textureV", 2);
}

void VideoRender::bindQuad()
{
    m_program->bind();
    m_vertexBuffer.bind();
    m_program->setAttributeBuffer("vertexIn", GL_FLOAT, 0, 3, 3 * sizeof(GLfloat));
    m_program->enableAttributeArray("vertexIn");
    m_program->setAttributeBuffer("textureIn", GL_FLOAT, kTexCoordOffset, 2, 2 * sizeof(GLfloat));
    m_program->enableAttributeArray("textureIn");
}

void VideoRender::initTexture()
{
    if (m_frameSize.isEmpty())
        return;
    const bool mipmap = SettingConfig::getInstance()->getMipmap() != 0;
    glGenTextures(3, m_textures);
    for (int plane = 0; plane < 3; ++plane) {
        const QSize size = VideoRenderRules::planeSize(m_frameSize, plane);
        glBindTexture(GL_TEXTURE_2D, m_textures[plane]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmap ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, size.width(), size.height(), 0, GL_LUMINANCE,
                     GL_UNSIGNED_BYTE, nullptr);
        if (mipmap)
            glGenerateMipmap(GL_TEXTURE_2D);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    m_texturesReady = true;
}

void VideoRender::rebuildTextures()
{
    deleteTextures();
    initTexture();
    m_needsRebuild = false;
}

void VideoRender::deleteTextures()
{
    if (m_glInitialized && m_textures[0])
        glDeleteTextures(3, m_textures);
    std::fill(std::begin(m_textures), std::end(m_textures), 0);
    m_texturesReady = false;
    m_texturesFilled = false;
}

void VideoRender::releaseGL()
{
    if (!m_glInitialized)
        return;
    makeCurrent();
    m_vertexBuffer.destroy();
    m_program.reset();
    deleteTextures();
    doneCurrent();
    m_glInitialized = false;
}

void VideoRender::resizeGL(int w, int h)
{
    // In framebuffer pixels: on a high-DPI screen the framebuffer is the
    // widget's size times its real device-pixel ratio.
    m_scaledSize = VideoRenderRules::framebufferSize(QSize(w, h), devicePixelRatioF());
    glViewport(0, 0, m_scaledSize.width(), m_scaledSize.height());
    // No repaint here: QOpenGLWidget paints at once after resizeGL returns.
}

void VideoRender::updateUniforms()
{
    SettingConfig* config = SettingConfig::getInstance();
    Utils* utils = Utils::getInstance();
    const QString package = config->currentPackage.load();
    const int w = m_frameSize.width();
    const int h = m_frameSize.height();
    VideoRenderRules::Settings s;
    s.huntingMode = config->isHuntingMode;
    s.displayChange = config->getDisplayChange();
    s.frameSize = m_frameSize;
    s.sharpness = utils->getSharpness(package, w, h);
    s.saturation = utils->getSaturation(package, w, h);
    s.brightness = utils->getBrightness(package);
    s.exposure = utils->getExposure(package);
    s.contrast = utils->getContrast(package, w, h);
    s.isGame = config->isGame();
    const VideoRenderRules::Uniforms u = VideoRenderRules::uniforms(s);
    m_program->setUniformValue("openHuntingMode", u.openHuntingMode);
    m_program->setUniformValue("defaultImage", u.defaultImage);
    m_program->setUniformValue("imageWidthFactor", u.imageWidthFactor);
    m_program->setUniformValue("imageHeightFactor", u.imageHeightFactor);
    m_program->setUniformValue("sharpness", u.sharpness);
    m_program->setUniformValue("saturation", u.saturation);
    m_program->setUniformValue("brightness", u.brightness);
    m_program->setUniformValue("exposure", u.exposure);
    m_program->setUniformValue("contrast", u.contrast);
}

void VideoRender::paintGL()
{
    if (m_needsRebuild) {
        rebuildTextures();
        // Nothing to draw until the next upload, but the framebuffer must
        // not show whatever it held before.
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    glClear(GL_COLOR_BUFFER_BIT);
    // New textures hold undefined texels until the first upload: black
    // rather than a flash of green.
    if (!m_texturesReady || !m_texturesFilled || !m_program || !m_program->isLinked())
        return;

    // Anything else drawn in this context (a QPainter on the widget) may have
    // changed the bound program and arrays since the last paint.
    bindQuad();
    updateUniforms();
    SettingConfig* config = SettingConfig::getInstance();
    if (config->isHuntingMode)
        m_program->setUniformValue("hueMatrix", VideoRenderRules::hueMatrix(config->getHueAdjust()));
    for (int plane = 0; plane < 3; ++plane) {
        glActiveTexture(GL_TEXTURE0 + plane);
        glBindTexture(GL_TEXTURE_2D, m_textures[plane]);
    }

    // Qt makes a new framebuffer without calling resizeGL when the window
    // moves to a screen of another pixel ratio: take the size as it is now.
    m_scaledSize = VideoRenderRules::framebufferSize(size(), devicePixelRatioF());
    const bool crop = VideoRenderRules::cropsToFourThree(config->isScreenExpanding, Utils::getInstance()->isPubgGame(),
                                                         config->isKeyguard);
    if (crop && !m_scaledSize.isEmpty()) {
        const QRect box = VideoRenderRules::fourThreeBox(m_scaledSize);
        glEnable(GL_SCISSOR_TEST);
        glScissor(box.x(), box.y(), box.width(), box.height());
    }
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    if (crop)
        glDisable(GL_SCISSOR_TEST);
    glActiveTexture(GL_TEXTURE0);

    if (config->isRecording) {
        const QImage picture = grabFramebuffer();
        QMutexLocker locker(&m_grabLock);
        grabbedImage = picture;
    }
}
