#pragma once
// What the session needs of the key-map converter, which lives in the
// key-mapping layer above: the Controller makes one through the factory set
// at start-up and talks to it only through these calls. Without a factory
// (tests of the session alone) a key map cannot be loaded and the Controller
// keeps the plain converter.
//
// Thread: GUI. Ownership: a child of its Controller, deleted by it directly
// when the converter is replaced.

#include "DeviceInputConvertNormal.h"

#include <QString>
#include <functional>

class Device;
class QWidget;

class KeyMapConverter : public DeviceInputConvertNormal
{
    Q_OBJECT
public:
    using Factory = std::function<KeyMapConverter*(Controller* controller)>;

    explicit KeyMapConverter(Controller* controller);
    ~KeyMapConverter() override;

    // Loads the named map of the package and shows it on the overlay (in
    // edit mode or normal mode); called once, right after construction.
    virtual void initKeyMap(const QString& packageName, const QString& keyMapName, QWidget* videoForm,
                            bool editMode, Device* device, bool showTip, bool hideCursor) = 0;
    // Loads a map from its JSON text (a session started with a game script).
    virtual void loadKeyMap(const QString& json) = 0;
    // Records whether the cursor is hidden, for the map's package, before the
    // converter is deleted.
    virtual void saveMouseMode() = 0;
    // normal true: the map is off while a phone text field has focus.
    // Returns whether the map has a mouse-look node.
    virtual bool switchGameMap(bool normal) = 0;
    virtual void setKeyWidgetTransparency(int percent) = 0;
    virtual void hideKeyWidget(bool hide) = 0;
    virtual void setMouseSensitivity(int value) = 0;

    // Set once at start-up by the program (and by tests); an empty factory
    // removes it.
    static void setFactory(Factory factory);
    static bool hasFactory();
    // A new converter with the Controller as parent, or null without a factory.
    static KeyMapConverter* create(Controller* controller);
};
