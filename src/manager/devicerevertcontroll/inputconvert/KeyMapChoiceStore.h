#pragma once
// What the session needs of the store of the key map chosen per game, which
// lives in the key-mapping layer above. The device manager owns one, made
// through the factory set at start-up, and hands it to every Device; without
// a factory there is no store and no map is ever loaded by itself.
//
// Thread: GUI (the store may write its file on a thread of its own).

#include <QString>
#include <functional>
#include <memory>

class KeyMapChoiceStore
{
public:
    using Factory = std::function<std::unique_ptr<KeyMapChoiceStore>()>;

    virtual ~KeyMapChoiceStore();

    // Whether a choice is stored for the package (under the current
    // screen-expanding mode).
    virtual bool contains(QString packageName) = 0;
    // The chosen map's name, empty when none.
    virtual QString getSelectedName(QString packageName) = 0;
    // (Re)loads the choices of the phone's current screen size.
    virtual void initThread() = 0;

    static void setFactory(Factory factory);
    // A new store, or null without a factory.
    static std::unique_ptr<KeyMapChoiceStore> create();
};
