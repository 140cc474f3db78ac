#pragma once
// K-weighting of ITU-R BS.1770-4 at 48 kHz for one channel: the high-shelf
// pre-filter followed by the RLB high-pass, with the coefficients the
// Recommendation tabulates for 48 kHz.

class cKWeighting
{
public:
    double Process(double x);

private:
    struct Biquad
    {
        double b0, b1, b2, a1, a2;
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
        double Process(double x);
    };

    Biquad mShelf{1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241,
                  0.73248077421585};
    Biquad mHighPass{1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621};
};
