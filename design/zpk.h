// A rational function by its zeros, poles and gain:
//   H(s) = gain * prod (s - z) / prod (s - p)
// in rad/s. Zeros and poles of a real function: real ones, and complex ones
// with their conjugates.
#pragma once

#include <complex>
#include <vector>

namespace koru::design {

using Complex = std::complex<double>;

struct Zpk {
    std::vector<Complex> zeros;
    std::vector<Complex> poles;
    double gain = 1;
};

// H(s).
Complex evaluateZpk(const Zpk& h, Complex s);

// |H(jw)| in dB.
double zpkDb(const Zpk& h, double w);

// The roots ordered as the report and the files list them: by magnitude,
// then real part, then imaginary part (a pair with Im > 0 first).
void sortRoots(std::vector<Complex>& roots);

}  // namespace koru::design
