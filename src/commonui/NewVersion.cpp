/*
 * Tells the user the outcome of a version check in a frameless dialog and can lead on to the
 * download page. setNewVersion() stores the flag and sets title and buttons to match; the confirm
 * click later reads that flag to choose between opening the page and just hiding. setNoticeText()
 * replaces the title alone, so it has to follow setNewVersion(), which writes the title in both
 * cases.
 */
#include "NewVersion.h"
#include "WidgetsLog.h"
#include "ui_NewVersion.h"

#include "SettingConfig.h"

#include <QCloseEvent>
#include <QDebug>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QUrl>

NewVersion::NewVersion(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::NewVersion)
    , m_dragOffset(0, 0)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    // Still a dialog over its parent, but only the rounded frame shows.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
}

NewVersion::~NewVersion()
{
    delete ui;
}

void NewVersion::setNewVersion(bool hasNewVersion)
{
    m_hasNewVersion = hasNewVersion;
    if (!hasNewVersion) {
        ui->noticeTitle->setText(QObject::tr("It is currently the latest version"));
        ui->confirmButton->setText(QObject::tr("Confirm"));
        ui->confirmButton->show();
        ui->cancelButton->hide();
        return;
    }
    ui->noticeTitle->setText(QObject::tr("There is a new version"));
    ui->confirmButton->setText(QObject::tr("Download"));
    ui->cancelButton->setText(QObject::tr("Cancel"));
    ui->confirmButton->show();
    // An earlier call with false may have hidden this button, so it is shown again explicitly.
    ui->cancelButton->show();
}

void NewVersion::setNoticeText(const QString& text)
{
    ui->noticeTitle->setText(text);
}

void NewVersion::on_confirmButton_clicked()
{
    if (m_hasNewVersion) {
        // The address comes from config.ini: only a web page is opened, never
        // a local file or another program's scheme.
        const QUrl page(SettingConfig::getInstance()->getDownloadUrl());
        if (page.isValid() && page.scheme() == QLatin1String("https"))
            QDesktopServices::openUrl(page);
        else
            qCWarning(lcWidgets) << "The download page is not an https address:" << page.toString();
    }
    hide();
}

void NewVersion::on_cancelButton_clicked()
{
    hide();
}

void NewVersion::closeEvent(QCloseEvent* event)
{
    event->accept();
    deleteLater();
}

void NewVersion::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Keeps the grip point inside the frame: a press at (500, 300) on a frame at (400, 250)
        // stores (100, 50), and a move to (520, 310) then puts the frame at (420, 260).
        m_dragOffset = event->globalPos() - frameGeometry().topLeft();
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

void NewVersion::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton) {
        move(event->globalPos() - m_dragOffset);
        event->accept();
        return;
    }
    QDialog::mouseMoveEvent(event);
}
