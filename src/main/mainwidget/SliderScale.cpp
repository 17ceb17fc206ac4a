/*
 * Converts between slider steps and values, a hundred steps to one.
 */
#include "SliderScale.h"

#include <QtGlobal>

float SliderScale::toValue(int sliderPosition)
{
    return float(sliderPosition) / float(kSteps);
}

int SliderScale::toSlider(double value)
{
    return qRound(value * kSteps);
}
