#pragma once
// One row of the key-map list popup: a check box with the map's name (a
// preset's English name in the English interface) and a settings button
// that opens the map in the editor. The row keeps the map's stored name:
// what it shows is never turned back into a name, so a user map whose name
// equals a preset's English name is never taken for the preset.
//
// Thread: GUI. Ownership: a child of the popup's list; owns its form.

#include <QWidget>

namespace Ui {
class KeybroadCardWidget;
}

class KeybroadCardWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KeybroadCardWidget(QWidget* parent = nullptr);
    ~KeybroadCardWidget() override;

    // The stored name; the check box shows its display form.
    void setName(const QString& name);
    QString getName() const;
    QString shownText() const;
    void setIndex(int index);
    // A Qt::CheckState value.
    void setCheckState(int state);
    int checkState() const;
    void setSettingEnabled(bool enabled);
    bool isSettingEnabled() const;

signals:
    void settingClicked(QString name);
    // Only for the user's own ticks (the check box has the focus), never for
    // the popup's own changes.
    void seleted(QString name, int state);

private:
    Ui::KeybroadCardWidget* ui = nullptr;
    int m_index = 0;
    QString m_name;
};
