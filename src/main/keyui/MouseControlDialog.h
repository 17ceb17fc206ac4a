#pragma once
// The notice a key map that uses the mouse shows when it is loaded or saved:
// the tilde key (or the middle button) brings the cursor back and hides it
// again; a check box stops the reminder ("MouseControlNeverAsk").
//
// Thread: GUI. Ownership: owns its form; its key map makes it on the first
// notice, shows it without waiting (show, not exec) and deletes it.

#include <QDialog>
#include <QPoint>

namespace Ui {
class MouseControlDialog;
}

class MouseControlDialog : public QDialog
{
    Q_OBJECT
public:
    explicit MouseControlDialog(QWidget* parent = nullptr);
    ~MouseControlDialog() override;

private slots:
    void on_confirmButton_clicked();
    void on_neverAskCheckbox_stateChanged(int arg1);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    Ui::MouseControlDialog* ui;
    QPoint m_dragOffset;
};
