// The ideal function as a cascade of first- and second-order sections.
//
// Each section is H_i(s) = gain * N_i(s) / D_i(s), D_i = s^2 + (wo/Q) s + wo^2
// (s + wo for a first-order one), with N_i normalized to unit gain where the
// section passes: at DC for a lowpass and a lowpass notch (zero above wo),
// at infinity for a highpass and a highpass notch (zero below wo), at wo for
// a bandpass:
//   lowpass1 wo / (s + wo)      highpass1 s / (s + wo)
//   lowpass  wo^2 / D           highpass  s^2 / D        bandpass (wo/Q) s / D
//   notch    (s^2 + wz^2) min(1, wo^2/wz^2) / D
//
// Pairing and order (the usual rules, stated in the report):
//   - complex pole pairs make second-order sections, real poles two at a
//     time, an odd one a first-order section;
//   - the pole pairs take the zero pairs on the axis in order of falling Q,
//     each the one nearest to it (the highest Q gets its nearest notch);
//   - zeros at s = 0 go one at a time to the section that has the fewest;
//   - the sections are cascaded in order of rising Q, the first-order one
//     first, so that the peaking of a high Q acts on a signal already
//     filtered;
//   - the function's gain is shared equally: every section's gain is the
//     same factor.
#pragma once

#include <string>
#include <vector>

#include "design/zpk.h"

namespace koru::design {

enum class SectionKind { lowpass1, highpass1, lowpass, highpass, bandpass, notch };

struct Section {
    SectionKind kind = SectionKind::lowpass;
    double wo = 1;     // rad/s
    double q = 0;      // 0 for a first-order section
    double wz = 0;     // the notch's zero, rad/s (0 otherwise)
    double gain = 1;
    std::vector<Complex> poles, zeros;
    bool firstOrder() const { return kind == SectionKind::lowpass1 || kind == SectionKind::highpass1; }
};

// "lowpass", "highpass-notch", ... as the report and JSON name a section.
std::string sectionKindName(const Section& s);

// The rules above, in one sentence for the report.
extern const char* const kCascadeRules;

// Throws DesignError for zeros that no section can take (off the axis).
std::vector<Section> cascadeSections(const Zpk& function);

// H_i(s).
Complex evaluateSection(const Section& s, Complex x);

// The normalized numerator's constant: H_i = gain * c * (monic N) / D.
double sectionNumeratorScale(const Section& s);

}  // namespace koru::design
