#pragma once
// The key map of one game: which keyboard key or mouse button plays which
// touch control (a tap at up to five places, a double tap, a timed series of
// taps, a drag, a steering wheel driven by four keys, a mouse-look touch),
// plus the switch key that toggles the cursor mode. The game converter plays
// it, the key-map editor changes it through the edit operations, and the
// file operations read and write its encrypted file.
//
// Thread: GUI only. Ownership: held by value by its game converter, so one
// KeyMap lives for one loaded map; it owns its nodes and its mouse-control
// notice, and keeps the session (Device) it reports to without owning it.
// Units: positions are relative to the phone's video frame, x and y from 0
// to 1 with (0, 0) the top-left corner; key codes are Qt::Key values for
// keyboard keys and Qt::MouseButton values for mouse buttons; times in ms.
//
// Files: "<root>/<w>_<h>/<package>[/large]/<name>", under the preset root
// (maps that come with the program, never written) and the user root
// (AppData "/keymap/"). A map's folders are taken when it is loaded, so a
// later screen-size or ultra-wide change cannot move its save elsewhere.

#include "KeyMapFile.h"

#include <QHash>
#include <QMap>
#include <QMetaEnum>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QVector>

#include <functional>

class Device;
class MouseControlDialog;
class QJsonObject;

class KeyMap : public QObject
{
    Q_OBJECT
public:
    enum KeyMapType {
        KMT_INVALID = -1,
        KMT_CLICK = 0,
        KMT_CLICK_TWICE,
        KMT_CLICK_MULTI,
        KMT_STEER_WHEEL,
        KMT_DRAG,
        KMT_MOUSE_MOVE,
        KMT_MOUSE_SCROLL, // never made or read; the loader skips it
    };
    Q_ENUM(KeyMapType)

    enum ActionType {
        AT_INVALID = -1,
        AT_KEY = 0,
        AT_MOUSE = 1,
    };
    Q_ENUM(ActionType)

    static constexpr int kMaxPositions = 5;
    static constexpr int kMaxClickNodes = 50;

    struct PosNode {
        int index = 0;
        QPointF pos; // (0, 0): an empty entry
    };

    struct ClickNode {
        int delay = 0; // ms to wait before this tap
        QPointF pos;
    };

    struct KeyNode {
        ActionType type = AT_INVALID;
        int key = 0;
        QPointF pos;
        PosNode posArray[kMaxPositions];
        QPointF endPos;
        double offset = 0.0;
        ClickNode clickNodes[kMaxClickNodes];
        int clickNodeCount = 0;
        int posCount = 0;

        KeyNode();
        KeyNode(ActionType type, int key, QPointF pos = QPointF(), QPointF endPos = QPointF(), double offset = 0.0);
    };

    // One node; only the fields of its kind are used, the others stay zero.
    struct KeyMapNode {
        KeyMapType type = KMT_INVALID;
        KeyNode keyNode;   // click, double tap, multi-tap, drag
        bool switchMap = false; // click: also taps in cursor mode, toggles it
        QPointF centerPos; // steering wheel
        KeyNode left, right, up, down;
        QPointF startPos;  // mouse look
        int speedRatio = 0;
        KeyNode smallEyes; // AT_INVALID when the map has none
    };

    struct Result {
        enum Code {
            SUCCESS_SAME_KEY = 2,
            SUCCESS_NEW_KEY = 1,
            FAIL_ILLEGAL_KEY = 0,
            FAIL_MAX_KEY_NUM = -1,
            FAIL_ALREADY_EXIST = -2,
            FAIL_STEER_WHEEL = -3,
            FAIL_OTHER = -4,
        };
        int code = FAIL_OTHER;
        int index = -1; // the position slot of SUCCESS_SAME_KEY
    };

    explicit KeyMap(QObject* parent = nullptr);
    ~KeyMap() override;

    // Reads the map's file and loads it. Empty names and a null device keep
    // the ones stored, so the editor's Reset re-reads the current map.
    // showTip: show the mouse-control notice when the map uses the mouse.
    void init(const QString& packageName, const QString& keyMapName, Device* device, bool showTip);

    // Edits (the editor).
    Result addClickNode(int key, double x, double y, bool switchMap);
    // The position of oldKey's slot `index` goes to `key`; the node of a
    // double tap, timed taps or drag keeps everything but its key.
    Result modifyMapNodeKey(int key, double x, double y, int oldKey, int index, bool switchMap);
    // Clears one position of a click key; true when the node went with it.
    bool removeMapNode(int key, int index);
    Result addSteerWheel();
    bool removeSteerWheel();
    Result addMouseMoveMap();
    bool removeMouseMoveMap();
    // A click key's slot; for a double tap or a drag (index 0) its place or
    // start.
    void updateClickPos(int key, double x, double y, int index);
    void updateMouseMovePos(double x, double y);
    void updateSteerWheel(double x, double y, double offset);
    void showMouseControlNotice();

    // Files. The save operations answer whether the file was written; on
    // failure the old file and the map's name stay as they were and the
    // user has been told.
    bool saveKeyMap(QString newName, bool isDefault);
    bool saveAsKeyMap(QString newName);
    // Removes the user file, forgets the game's choice and (after this call
    // has returned) returns the session to plain input, which destroys this
    // map: the caller must not use it afterwards.
    bool deleteKeyMap();
    // "<root>/<w>_<h>/<package>[/large]/" of the preset and the user root;
    // root and size folder for an empty name (where the choice file lies);
    // empty for a name that is not a valid package name.
    static QString getKeyMapPath(QString packageName);
    static QString getUserKeyMapPath(QString packageName);
    // The decrypted JSON text of the map (user file first, then preset);
    // creates the default map in the user folder when it exists nowhere.
    QString getGameScript(const QString packageName, const QString& keyMapName);
    // Replaces every node from a JSON text; false when the load stopped.
    bool loadKeyMap(const QString& json);
    // The map as the JSON text its file holds.
    QByteArray toJson(bool isDefault) const;

    // Look-ups; never null (m_invalidNode, kind KMT_INVALID, when unbound).
    KeyMapNode* getKeyMapNodeByKey(int key);
    KeyMapNode* getNodeForKey(int key);
    KeyMapNode* getNodeForButton(int button);
    const QVector<KeyMapNode*>* getKeyMapNodes() const { return &m_keyMapNodes; }
    // Only while hasMouseMoveMap().
    KeyMapNode* getMouseMoveMap();
    bool hasMouseMoveMap() const { return m_mouseMoveIndex != -1; }
    bool hasSteerWheel() const { return m_steerWheelIndex != -1; }
    int getSwitchKey() const { return m_switchKey.key; }
    bool switchKeyMatchesSetting() const;
    QString getPackageName() const { return m_packageName; }
    QString getKeyMapName() const { return m_keyMapName; }
    bool isEditable() const { return m_editable; }
    QString getKeyMapScript() const { return m_keyMapScript; }
    MouseControlDialog* mouseControlDialog() const { return m_mouseControlDialog; }

    // The key-name table: every key and button a map may bind, with its
    // short label. Built once per process.
    static const QMap<int, QString>& keyNames();

    // How notices that must not block reach the user (a map that cannot be
    // read or saved): a dialog shown without waiting. Tests put their own
    // in; an empty function restores the dialog. Questions go through
    // UserPrompt.
    using NoticeHook = std::function<void(const QString& text)>;
    static void setNoticeHook(NoticeHook hook);

    // "used_button" of the usage report: the map's text reduced to its keys.
    static QString usedButtonText(const QString& script);

private:
    static void initKeyNames(QMap<int, QString>& names);
    static void notify(const QString& text);

    void clearNodes();
    void removeNodeAt(int index);
    // The key of a node that is not a click node, changed in place.
    Result rekeyNode(KeyMapNode* node, int key);
    void fillLookupTables();
    void insertKey(const KeyNode& keyNode, KeyMapNode* node);
    void removeKey(const KeyNode& keyNode, KeyMapNode* node);

    // Loader pieces: false when the member is missing or invalid.
    bool readKey(const QJsonObject& object, const QString& member, KeyNode* out, QString* text) const;
    bool keyFromName(const QString& name, KeyNode* out) const;
    QString keyName(int key) const;
    // Appends one node of "keyMapNodes"; false (with its warning) when skipped.
    bool loadNode(const QJsonObject& object, const QString& type);
    QJsonObject nodeToJson(const KeyMapNode& node) const;

    // The map's file in the user folder taken at load.
    QString userFilePath(const QString& name) const;
    void sendUsageReport();
    QObject* deviceObject() const;

    KeyMapNode m_invalidNode;
    int m_startTime = 0;
    int m_endTime = 0;
    Device* m_device = nullptr;
    // Tells when m_device is gone (the session may end before its map).
    QPointer<QObject> m_deviceGuard;
    QString m_keyMapName;
    QString m_packageName;
    QString m_keyMapScript;
    bool m_editable = true;
    QVector<KeyMapNode*> m_keyMapNodes;
    KeyNode m_switchKey;
    int m_steerWheelIndex = -1;
    int m_mouseMoveIndex = -1;
    QMetaEnum m_metaEnumKey;
    QMetaEnum m_metaEnumMouseButtons;
    QMetaEnum m_metaEnumKeyMapType;
    QMultiHash<int, KeyMapNode*> m_keyNodeHash;
    QMultiHash<int, KeyMapNode*> m_mouseNodeHash;
    MouseControlDialog* m_mouseControlDialog = nullptr;
    // Counts the times every node was dropped (a load), so an edit that
    // waited on a question can tell it is about nodes that are gone.
    quint64 m_generation = 0;

    // Folders of the loaded map; empty until a file was read or written.
    QString m_userFolder;
    QString m_presetFolder;
    // What the last getGameScript found, for the damaged-file handling.
    KeyMapFile::ReadResult m_lastRead = KeyMapFile::ReadResult::Missing;
    QString m_lastReadPath;
    QString m_lastReadWhy;
    bool m_lastReadFromUser = false;
};
