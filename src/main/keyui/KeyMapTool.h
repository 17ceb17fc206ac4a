#pragma once
// The tool panel of the key-map editor: the map's name, Add, Reset, Save,
// Save as, Delete and Map Backpack, the toggles "Left mouse", "Right mouse",
// "Mouse move" and "WASD move", and a close button. It changes nothing
// itself: it checks names, asks what must be asked and announces each
// command as a signal, which the editor surface carries out. It drags like
// every editor item.
//
// Thread: GUI. Ownership: a child of the editor surface, which deletes it;
// owns its children; watches the key map without owning it. Units: pixels.

#include "BaseKeyFrame.h"

class KeyCheckbox;
class QLineEdit;
class QPushButton;
class VPushButton;

class KeyMapTool : public BaseKeyFrame
{
    Q_OBJECT
public:
    KeyMapTool(QWidget* parent, KeyMap* keyMap, QPoint anchor);
    ~KeyMapTool() override;

    // Fills the name field with the map's name (a preset's English name in
    // the English interface).
    void toEditMode();
    void setMouseLeftChecked(bool checked);
    void setMouseRightChecked(bool checked);
    void setMouseMoveChecked(bool checked);
    void setSteerWheelChecked(bool checked);
    void setSaveAsDisabled(bool disabled);
    // The toggles set from the model again without announcing anything
    // (after the editor re-read the map).
    void syncToggles();

    // For tests and the editor's own look-ups.
    QLineEdit* nameEdit() const { return m_nameEdit; }
    VPushButton* addButton() const { return m_addButton; }
    VPushButton* mapBackpackButton() const { return m_mapBackpackButton; }
    VPushButton* resetButton() const { return m_resetButton; }
    VPushButton* saveButton() const { return m_saveButton; }
    VPushButton* saveAsButton() const { return m_saveAsButton; }
    VPushButton* deleteButton() const { return m_deleteButton; }
    QPushButton* closeButton() const { return m_closeButton; }
    KeyCheckbox* mouseLeftBox() const { return m_mouseLeftBox; }
    KeyCheckbox* mouseRightBox() const { return m_mouseRightBox; }
    KeyCheckbox* mouseMoveBox() const { return m_mouseMoveBox; }
    KeyCheckbox* steerWheelBox() const { return m_steerWheelBox; }
    int bottomInset() const { return m_bottomInset; }

signals:
    void add();
    void addMapBn();
    void reset();
    void save(QString newName = QString());
    void saveAs(QString newName);
    void deleteKeyBoard();
    void close();
    void showOrHideMouseLeft(bool show);
    void showOrHideMouseRight(bool show);
    void showOrHideMouseMove(bool show);
    void showOrHideSteerWheel(bool show);

private slots:
    void slotNameFilter(QString text);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void onSaveClicked();
    void onSaveAsClicked();
    void onCloseClicked();
    QStringList userFiles() const;
    QStringList presetFiles() const;
    void notice(const QString& text);

    VPushButton* m_addButton = nullptr;
    VPushButton* m_mapBackpackButton = nullptr;
    VPushButton* m_resetButton = nullptr;
    VPushButton* m_saveButton = nullptr;
    VPushButton* m_saveAsButton = nullptr;
    VPushButton* m_deleteButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    KeyCheckbox* m_mouseLeftBox = nullptr;
    KeyCheckbox* m_mouseRightBox = nullptr;
    KeyCheckbox* m_mouseMoveBox = nullptr;
    KeyCheckbox* m_steerWheelBox = nullptr;
    QLineEdit* m_nameEdit = nullptr;
    int m_bottomInset = 36;
    // Exactly what toEditMode put into the name field: a name cut to the
    // field's length or shown in English is no rename while it stays.
    QString m_shownName;
};
