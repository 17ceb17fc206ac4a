#pragma once

#include <QDialog>
#include <QPoint>

namespace Ui {
class VAlarmDialog;
}

// The one modal notice / question dialog of the program.
// Thread: GUI only. Ownership: owns its form; callers make it on the stack or
// keep one instance. exec() returns 1 on confirm, 0 on cancel or Esc.
// Type 1 shows only the confirm button, any other type cancel and confirm.
class VAlarmDialog : public QDialog
{
    Q_OBJECT
public:
    explicit VAlarmDialog(int type, QWidget* parent = nullptr);
    ~VAlarmDialog() override;

    void setMessage(const QString& text);
    void setCancelText(const QString& text);
    void setConfirmText(const QString& text);
    void setNoticeAgainVisible(bool visible);
    void setNoticeAgainText(const QString& text);
    void setNoticeAgainChecked(bool checked);
    bool isNoticeAgainChecked() const;
    void moveCenter();

private slots:
    void on_confirmBn_clicked();
    void on_cancelBn_clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    Ui::VAlarmDialog* ui;
    QPoint m_dragOffset;
};
