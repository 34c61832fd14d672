#include "circuit/adjoint_solution.h"

#include <algorithm>
#include <cmath>

namespace koru {

void SensitivityWorkspace::resize(int n) {
    y.resize(n);
    inverse.resize(n);
    dy.resize(n);
    const auto length = static_cast<size_t>(n) + 1;
    for (auto* v : {&vRe, &vIm, &wRe, &wIm, &outputSelector, &sumRe, &sumIm})
        v->assign(length, 0.0f);
    sources.reserve(length);
}

namespace {

// Y(i,j) = G(i,j) + s*C(i,j) for one row; an entry whose C part is 0 is the
// real G value.
void formRow(float* __restrict outRe, float* __restrict outIm, const float* __restrict g,
             const float* __restrict c, int count, float sRe, float sIm) {
    // Both values formed for every entry and one picked, so that the loop
    // vectorizes.
    for (int j = 0; j < count; ++j) {
        const bool reactive = c[j] != 0.0f;
        const float withC = g[j] + sRe * c[j];
        const float imaginary = sIm * c[j];
        outRe[j] = reactive ? withC : g[j];
        outIm[j] = reactive ? imaginary : 0.0f;
    }
}

// sum[i] += w * row[i] for a complex w and a complex row (the column sums of
// W^T * M accumulated one row j at a time, so each column's sum is still
// formed in the order j = 1 ... n).
void accumulateComplexRow(float* __restrict sumRe, float* __restrict sumIm,
                          const float* __restrict rowRe, const float* __restrict rowIm,
                          int count, float wRe, float wIm) {
    for (int i = 0; i < count; ++i) {
        const float productRe = wRe * rowRe[i] - wIm * rowIm[i];
        const float productIm = wRe * rowIm[i] + wIm * rowRe[i];
        sumRe[i] = sumRe[i] + productRe;
        sumIm[i] = sumIm[i] + productIm;
    }
}

// The same for a real row.
void accumulateRealRow(float* __restrict sumRe, float* __restrict sumIm,
                       const float* __restrict row, int count, float wRe, float wIm) {
    for (int i = 0; i < count; ++i) {
        sumRe[i] = sumRe[i] + wRe * row[i];
        sumIm[i] = sumIm[i] + wIm * row[i];
    }
}

// sum[i] += weight * row[i] for a real weight and a complex row.
void accumulateScaledRow(float* __restrict sumRe, float* __restrict sumIm,
                         const float* __restrict rowRe, const float* __restrict rowIm,
                         int count, float weight) {
    for (int i = 0; i < count; ++i) {
        sumRe[i] = sumRe[i] + weight * rowRe[i];
        sumIm[i] = sumIm[i] + weight * rowIm[i];
    }
}

// sum_i sum(i) * V(i), in the order i = 1 ... n.
Complex32 weightedSum(const SensitivityWorkspace& work, int n) {
    Complex32 total;
    for (int i = 1; i <= n; ++i) {
        const float sRe = work.sumRe[static_cast<size_t>(i)];
        const float sIm = work.sumIm[static_cast<size_t>(i)];
        const float vRe = work.vRe[static_cast<size_t>(i)];
        const float vIm = work.vIm[static_cast<size_t>(i)];
        total.re = total.re + (sRe * vRe - sIm * vIm);
        total.im = total.im + (sRe * vIm + sIm * vRe);
    }
    return total;
}

void zero(std::vector<float>& v) { std::fill(v.begin(), v.end(), 0.0f); }

bool allZero(const float* run, int count) {
    unsigned nonzero = 0;
    for (int c = 0; c < count; ++c) nonzero |= run[c] != 0.0f ? 1u : 0u;
    return nonzero == 0;
}

}  // namespace

// The sums of V, W and T start at +0 and are never -0 (X + P is -0 only
// when both are), so a term (finite) * 0 = +-0 leaves them as they are: the
// terms of the zeros of a sparse factor are left out where the other factor
// is finite, with every bit of the result kept.
bool solveAt(const CircuitMatrix& matrix, const NodeIndexTable& table, Complex32 s,
             SensitivityWorkspace& work) {
    const int n = matrix.matrixSize;
    if (table.outputIndexPlus < 0 || table.outputIndexPlus > n ||
        table.outputIndexMinus < 0 || table.outputIndexMinus > n) {
        return false;
    }
    if (work.size() != n || work.vRe.size() != static_cast<size_t>(n) + 1) work.resize(n);
    const size_t rowLength = static_cast<size_t>(n) + 1;
    work.s = s;
    work.response = {};

    // 1. Y(s).
    for (int i = 1; i <= n; ++i) {
        const size_t row = static_cast<size_t>(i) * rowLength + 1;
        formRow(work.y.rowRe(i), work.y.rowIm(i), &matrix.conductancePart[row],
                &matrix.capacitancePart[row], n, s.re, s.im);
    }

    // 2. Z = inverse of Y, in place.
    if (!invertComplex(work.y, work.inverse)) return false;
    const ComplexMatrix& z = work.y;

    // 3. V(i) = sum_j Z(i,j) * excitation(j), over the sources only when Z
    // is finite.
    const bool finiteZ = z.allFinite();
    work.sources.clear();
    for (int j = 1; j <= n; ++j)
        if (!finiteZ || matrix.excitation[static_cast<size_t>(j)] != 0.0f) work.sources.push_back(j);
    for (int i = 1; i <= n; ++i) {
        const float* zRe = z.rowRe(i);
        const float* zIm = z.rowIm(i);
        float accRe = 0.0f;
        float accIm = 0.0f;
        for (const int j : work.sources) {
            const float e = matrix.excitation[static_cast<size_t>(j)];
            accRe = accRe + zRe[j - 1] * e;
            accIm = accIm + zIm[j - 1] * e;
        }
        work.vRe[static_cast<size_t>(i)] = accRe;
        work.vIm[static_cast<size_t>(i)] = accIm;
    }

    // 4. The output selector: +1 at the first output node, -1 at the second
    // (an index 0 lands in the unused position 0).
    zero(work.outputSelector);
    work.outputSelector[static_cast<size_t>(table.outputIndexPlus)] = 1.0f;
    work.outputSelector[static_cast<size_t>(table.outputIndexMinus)] = -1.0f;

    // 5. W(i) = -sum_j outputSelector(j) * Z(j,i), accumulated row by row.
    zero(work.wRe);
    zero(work.wIm);
    for (int j = 1; j <= n; ++j) {
        const float weight = work.outputSelector[static_cast<size_t>(j)];
        if (weight == 0.0f && finiteZ) continue;
        accumulateScaledRow(&work.wRe[1], &work.wIm[1], z.rowRe(j), z.rowIm(j), n, weight);
    }
    for (int i = 1; i <= n; ++i) {
        work.wRe[static_cast<size_t>(i)] = -work.wRe[static_cast<size_t>(i)];
        work.wIm[static_cast<size_t>(i)] = -work.wIm[static_cast<size_t>(i)];
    }

    // 7. H = sum_i outputSelector(i) * V(i).
    for (int i = 1; i <= n; ++i) {
        const float sel = work.outputSelector[static_cast<size_t>(i)];
        work.response.re = work.response.re + sel * work.vRe[static_cast<size_t>(i)];
        work.response.im = work.response.im + sel * work.vIm[static_cast<size_t>(i)];
    }
    return true;
}

std::optional<Complex32> elementDerivative(const DerivativeStamp& stamp,
                                           SensitivityWorkspace& work) {
    const int n = work.size();
    if (stamp.matrixSize != n) return std::nullopt;
    const size_t rowLength = static_cast<size_t>(n) + 1;
    // 1. dY(s) and 6. T = sum_i [sum_j W(j) * dY(j,i)] * V(i); a row of the
    // stamp that is 0 throughout adds +-0 where W(j) is finite.
    zero(work.sumRe);
    zero(work.sumIm);
    for (int j = 1; j <= n; ++j) {
        const size_t row = static_cast<size_t>(j) * rowLength + 1;
        const float wRe = work.wRe[static_cast<size_t>(j)];
        const float wIm = work.wIm[static_cast<size_t>(j)];
        if (allZero(&stamp.d0[row], n) && allZero(&stamp.d1[row], n) && std::isfinite(wRe) &&
            std::isfinite(wIm))
            continue;
        formRow(work.dy.rowRe(j), work.dy.rowIm(j), &stamp.d0[row], &stamp.d1[row], n,
                work.s.re, work.s.im);
        accumulateComplexRow(&work.sumRe[1], &work.sumIm[1], work.dy.rowRe(j), work.dy.rowIm(j),
                             n, wRe, wIm);
    }
    return weightedSum(work, n);
}

Complex32 frequencyDerivative(const CircuitMatrix& matrix, SensitivityWorkspace& work) {
    const int n = work.size();
    const size_t rowLength = static_cast<size_t>(n) + 1;
    // 8. D = sum_q [sum_l W(l) * C(l,q)] * V(q).
    zero(work.sumRe);
    zero(work.sumIm);
    for (int l = 1; l <= n; ++l) {
        accumulateRealRow(&work.sumRe[1], &work.sumIm[1],
                          &matrix.capacitancePart[static_cast<size_t>(l) * rowLength + 1], n,
                          work.wRe[static_cast<size_t>(l)], work.wIm[static_cast<size_t>(l)]);
    }
    return weightedSum(work, n);
}

std::optional<Evaluation> evaluateAt(const CircuitMatrix& matrix, const NodeIndexTable& table,
                                     const DerivativeStamp& stamp, Complex32 s,
                                     bool withFrequencyDerivative, SensitivityWorkspace& work) {
    if (stamp.matrixSize != matrix.matrixSize) return std::nullopt;
    if (!solveAt(matrix, table, s, work)) return std::nullopt;
    const auto derivative = elementDerivative(stamp, work);
    if (!derivative) return std::nullopt;
    Evaluation result;
    result.response = work.response;
    result.derivative = *derivative;
    if (withFrequencyDerivative) result.frequencyDerivative = frequencyDerivative(matrix, work);
    return result;
}

std::optional<Evaluation> evaluateAt(const CircuitMatrix& matrix, const NodeIndexTable& table,
                                     const DerivativeStamp& stamp, Complex32 s,
                                     bool withFrequencyDerivative) {
    SensitivityWorkspace work(matrix.matrixSize);
    return evaluateAt(matrix, table, stamp, s, withFrequencyDerivative, work);
}

}  // namespace koru
