#pragma once
// The image-enhancement rows show one value twice: a slider in hundredths
// (an int) and a spin box with the value itself. Converting back and forth
// rounds: a value such as 0.29 is 28.999... in hundredths, and truncating
// it would move the slider the user just let go to 28 and store 0.28.
//
// Thread: any (pure).

class SliderScale
{
public:
    static constexpr int kSteps = 100;
    // The stored value of a slider position.
    static float toValue(int sliderPosition);
    // The slider position of a value (nearest hundredth).
    static int toSlider(double value);
};
