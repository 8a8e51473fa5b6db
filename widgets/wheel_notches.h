#pragma once
// Whole notches from a wheel's turns: a mouse sends 120 eighths of a degree a notch, a
// touchpad smaller parts, which add up to notches. Up (away from the user) is positive.

namespace tavrilo {

class WheelNotches {
  public:
    // The whole notches `angleDelta` completes; what is left waits for the next turn.
    int Take(int angleDelta) {
        angle_ += angleDelta;
        const int notches = angle_ / 120;
        angle_ -= notches * 120;
        return notches;
    }

  private:
    int angle_ = 0;
};

}  // namespace tavrilo
