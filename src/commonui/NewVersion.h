#pragma once
// The notice about versions: the settings dialog shows it with the result
// of its update check, and a session shows it when the phone finds the PC
// software or its own too old for the other side. With a new version it
// offers the download page ("Download", "Cancel"), otherwise it only
// confirms. The buttons hide it; closing it deletes it.
//
// Thread: GUI only. Ownership: owns its form; a child of whoever made it
// (shown without a modal loop), deleted on close.

#include <QDialog>
#include <QPoint>

namespace Ui {
class NewVersion;
}

class NewVersion : public QDialog
{
    Q_OBJECT
public:
    explicit NewVersion(QWidget* parent = nullptr);
    ~NewVersion() override;

    void setNewVersion(bool hasNewVersion);
    void setNoticeText(const QString& text);
    bool hasNewVersion() const { return m_hasNewVersion; }

private slots:
    void on_confirmButton_clicked();
    void on_cancelButton_clicked();

protected:
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    Ui::NewVersion* ui;
    bool m_hasNewVersion = false;
    QPoint m_dragOffset;
};
