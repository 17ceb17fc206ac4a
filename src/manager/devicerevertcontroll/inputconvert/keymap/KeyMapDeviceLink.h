#pragma once
// What a key map asks of the session whose phone it drives: to send its
// usage report, to reach the session's store of chosen maps, and to return
// the session to plain input after its map was deleted. The key map holds
// only a Device pointer; these calls are set once at start-up by whoever
// knows Device (it belongs to the session layer), so this layer needs no
// more of it than a name. Without a link a key map works and reports nothing.
//
// Thread: GUI. Ownership: holds only the functions.

#include <QString>

#include <functional>

class Device;
class KeyMapChoiceStore;
class QObject;

class KeyMapDeviceLink
{
public:
    // The session as a QObject, so a key map can tell when it is gone.
    std::function<QObject*(Device*)> object;
    std::function<void(Device*, const QString& json)> sendBuryPointText;
    // The session's store of chosen maps, null when it has none.
    std::function<KeyMapChoiceStore*(Device*)> choiceStore;
    std::function<void(Device*)> resetKeyMap;

    static void set(KeyMapDeviceLink link);
    static const KeyMapDeviceLink& get();
};
