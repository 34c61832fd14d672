/*
 * Turns a function given by zeros, poles and gain into a list of second-order sections and at most
 * one of first order. Poles fix the number and size of the sections, then zeros are dealt out to
 * them, and only the zeros a section ends up with decide its kind. The gain comes last, because it
 * divides by constants that depend on the kind. Evaluation uses those same constants, so the
 * product of the sections gives back the function.
 */
#include "design/sections.h"

#include <algorithm>
#include <cmath>

#include "design/approximation.h"

namespace koru::design {

const char* const kCascadeRules =
    "pole pairs take the axis zeros in order of falling Q, each its nearest; zeros at 0 go to the section with "
    "the fewest; sections in order of rising Q, the first-order one first; the gain shared equally";

std::string sectionKindName(const Section& s) {
    switch (s.kind) {
    case SectionKind::lowpass1: return "lowpass1";
    case SectionKind::highpass1: return "highpass1";
    case SectionKind::lowpass: return "lowpass";
    case SectionKind::highpass: return "highpass";
    case SectionKind::bandpass: return "bandpass";
    case SectionKind::notch:
        // Both frequencies are computed values, so equality allows a relative difference of 1e-9.
        if (std::fabs(s.wz - s.wo) <= 1e-9 * s.wo) return "notch";
        return s.wz > s.wo ? "lowpass-notch" : "highpass-notch";
    }
    return "";
}

double sectionNumeratorScale(const Section& s) {
    switch (s.kind) {
    case SectionKind::lowpass1: return s.wo;
    case SectionKind::highpass1: return 1;
    case SectionKind::lowpass: return s.wo * s.wo;
    case SectionKind::highpass: return 1;
    case SectionKind::bandpass: return s.wo / s.q;
    // With wo = 1 and wz = 2 this is 1/4, which makes the DC gain 4/4 = 1; with wz = 0.5 it is 1,
    // the gain at infinity.
    case SectionKind::notch: return std::min(1.0, s.wo * s.wo / (s.wz * s.wz));
    }
    return 1;
}

Complex evaluateSection(const Section& s, Complex x) {
    Complex n = 1;
    switch (s.kind) {
    case SectionKind::lowpass1:
    case SectionKind::lowpass: break;
    case SectionKind::highpass1: n = x; break;
    case SectionKind::highpass: n = x * x; break;
    case SectionKind::bandpass: n = x; break;
    case SectionKind::notch: n = x * x + s.wz * s.wz; break;
    }
    // A first-order section has q = 0, so the branch also avoids dividing by it.
    const Complex d = s.firstOrder() ? x + s.wo : x * x + (s.wo / s.q) * x + s.wo * s.wo;
    return s.gain * sectionNumeratorScale(s) * n / d;
}

std::vector<Section> cascadeSections(const Zpk& function) {
    // Pole pairs (Im > 0 of each) and real poles.
    std::vector<Section> sections;
    std::vector<double> realPoles;
    for (const Complex& p : function.poles) {
        // The pole with Im < 0 is skipped, since its conjugate supplies both; p = -0.5 + 0.866j
        // gives wo = 1 and Q = 1.
        if (p.imag() > 0) {
            Section s;
            s.wo = std::abs(p);
            s.q = s.wo / (-2 * p.real());
            s.poles = {p, std::conj(p)};
            sections.push_back(s);
        } else if (p.imag() == 0) {
            realPoles.push_back(p.real());
        }
    }
    // Ascending order pairs neighbours from the most negative up, so an odd count leaves over the
    // pole nearest 0: -3, -2, -1 gives the pair (-3, -2) and the single -1.
    std::sort(realPoles.begin(), realPoles.end());
    for (size_t i = 0; i + 1 < realPoles.size(); i += 2) {
        Section s;
        s.wo = std::sqrt(realPoles[i] * realPoles[i + 1]);
        s.q = s.wo / -(realPoles[i] + realPoles[i + 1]);
        s.poles = {realPoles[i], realPoles[i + 1]};
        sections.push_back(s);
    }
    // Falling Q lets the sharpest pair choose its zeros first in the loops below.
    std::stable_sort(sections.begin(), sections.end(), [](const Section& a, const Section& b) { return a.q > b.q; });
    if (realPoles.size() % 2) {
        Section s;
        s.kind = SectionKind::lowpass1;
        s.wo = -realPoles.back();
        s.poles = {realPoles.back()};
        sections.push_back(s);
    }
    // Zeros: pairs on the axis and zeros at 0.
    std::vector<Complex> axisPairs;
    int origin = 0;
    for (const Complex& z : function.zeros) {
        // Both tests are exact: a zero with even a tiny real part reaches the throw.
        if (z == Complex(0, 0)) {
            ++origin;
        } else if (z.real() == 0) {
            if (z.imag() > 0) axisPairs.push_back(z);
        } else {
            throw DesignError("a zero off the frequency axis, which no section here realizes");
        }
    }
    std::vector<int> zeroCount(sections.size(), 0);
    for (size_t i = 0; i < sections.size() && !axisPairs.empty(); ++i) {
        if (sections[i].firstOrder()) continue;
        size_t best = 0;
        for (size_t j = 1; j < axisPairs.size(); ++j)
            if (std::abs(axisPairs[j] - sections[i].poles[0]) < std::abs(axisPairs[best] - sections[i].poles[0]))
                best = j;
        sections[i].kind = SectionKind::notch;
        sections[i].wz = axisPairs[best].imag();
        sections[i].zeros = {axisPairs[best], std::conj(axisPairs[best])};
        zeroCount[i] = 2;
        // A zero pair taken is removed, so no two sections share one.
        axisPairs.erase(axisPairs.begin() + static_cast<long>(best));
    }
    if (!axisPairs.empty()) throw DesignError("more zero pairs on the axis than pole pairs");
    for (; origin > 0; --origin) {
        int best = -1;
        for (size_t i = 0; i < sections.size(); ++i) {
            const int capacity = sections[i].firstOrder() ? 1 : 2;
            // The strict comparison gives a tie to the earlier section, the one of higher Q.
            // Notches are already full with 2. One pair, one real pole and three zeros at 0 end as
            // a highpass and a highpass1.
            if (zeroCount[i] < capacity && (best < 0 || zeroCount[i] < zeroCount[best])) best = static_cast<int>(i);
        }
        if (best < 0) throw DesignError("more zeros at s = 0 than the sections can take");
        ++zeroCount[best];
        sections[best].zeros.emplace_back(0, 0);
    }
    for (size_t i = 0; i < sections.size(); ++i) {
        Section& s = sections[i];
        if (s.kind == SectionKind::notch) continue;
        if (s.firstOrder()) s.kind = zeroCount[i] ? SectionKind::highpass1 : SectionKind::lowpass1;
        else s.kind = zeroCount[i] == 0 ? SectionKind::lowpass : zeroCount[i] == 1 ? SectionKind::bandpass
                                                                                    : SectionKind::highpass;
    }
    // Rising Q, the first-order section first.
    std::stable_sort(sections.begin(), sections.end(), [](const Section& a, const Section& b) { return a.q < b.q; });
    // The gain: the function's constant over the sections' own.
    double rest = function.gain;
    // What remains is the product the section gains must have: 4 over two sections gives 2 each.
    for (const Section& s : sections) rest /= sectionNumeratorScale(s);
    const double each = std::pow(std::fabs(rest), 1.0 / static_cast<double>(sections.size()));
    for (Section& s : sections) s.gain = each;
    // The root was taken of the magnitude, so one section carries the sign.
    if (rest < 0 && !sections.empty()) sections.front().gain = -each;
    return sections;
}

}  // namespace koru::design
