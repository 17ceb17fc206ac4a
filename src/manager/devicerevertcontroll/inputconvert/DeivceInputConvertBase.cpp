/*
 * Ties a converter's life to its Controller and routes its messages there, freeing a message
 * itself when the Controller is already being destroyed.
 */
#include "DeivceInputConvertBase.h"

#include "Controller.h"
#include "DeviceControllMessage.h"

DeivceInputConvertBase::DeivceInputConvertBase(Controller* controller)
    : QObject(controller)
    , m_controller(controller)
{
}

DeivceInputConvertBase::~DeivceInputConvertBase() = default;

void DeivceInputConvertBase::sendControlMsg(DeviceControllMessage* message)
{
    if (!message)
        return;
    if (m_controller)
        m_controller->postControllMsg(message);
    else
        delete message;
}
