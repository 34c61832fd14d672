#include "sensitivity/adjoint_sensitivity.h"

#include <cmath>

namespace koru {

namespace {

bool finite(Complex32 z) { return std::isfinite(z.re) && std::isfinite(z.im); }

// Y(i,j) = G(i,j) + s*C(i,j) for one row; an entry whose C part is 0 is the
// real G value.
void formRow(float* __restrict outRe, float* __restrict outIm, const float* __restrict g,
             const float* __restrict c, int count, float sRe, float sIm) {
    for (int j = 0; j < count; ++j) {
        const bool reactive = c[j] != 0.0f;
        outRe[j] = reactive ? g[j] + sRe * c[j] : g[j];
        outIm[j] = reactive ? sIm * c[j] : 0.0f;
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

}  // namespace

std::optional<Evaluation> evaluateAt(CircuitMatrix& matrix, const NodeIndexTable& table,
                                     const DerivativeStamp& stamp, Complex32 s,
                                     bool withFrequencyDerivative) {
    const int n = matrix.matrixSize;
    SensitivityWorkspace& work = matrix.work;
    if (stamp.matrixSize != n || work.y.size() != n) return std::nullopt;
    if (table.outputIndexPlus < 0 || table.outputIndexPlus > n ||
        table.outputIndexMinus < 0 || table.outputIndexMinus > n) {
        return std::nullopt;
    }
    const size_t rowLength = static_cast<size_t>(n) + 1;

    // 1. Y(s) and dY(s).
    for (int i = 1; i <= n; ++i) {
        const size_t row = static_cast<size_t>(i) * rowLength + 1;
        formRow(work.y.rowRe(i), work.y.rowIm(i), &matrix.conductancePart[row],
                &matrix.capacitancePart[row], n, s.re, s.im);
        formRow(work.dy.rowRe(i), work.dy.rowIm(i), &stamp.d0[row], &stamp.d1[row], n, s.re,
                s.im);
    }

    // 2. Z = inverse of Y, in place.
    if (!invertComplex(work.y, work.inverse)) return std::nullopt;
    const ComplexMatrix& z = work.y;

    // 3. V(i) = sum_j Z(i,j) * excitation(j).
    for (int i = 1; i <= n; ++i) {
        const float* zRe = z.rowRe(i);
        const float* zIm = z.rowIm(i);
        float accRe = 0.0f;
        float accIm = 0.0f;
        for (int j = 1; j <= n; ++j) {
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
        accumulateScaledRow(&work.wRe[1], &work.wIm[1], z.rowRe(j), z.rowIm(j), n,
                            work.outputSelector[static_cast<size_t>(j)]);
    }
    for (int i = 1; i <= n; ++i) {
        work.wRe[static_cast<size_t>(i)] = -work.wRe[static_cast<size_t>(i)];
        work.wIm[static_cast<size_t>(i)] = -work.wIm[static_cast<size_t>(i)];
    }

    Evaluation result;
    // 6. T = sum_i [sum_j W(j) * dY(j,i)] * V(i).
    zero(work.sumRe);
    zero(work.sumIm);
    for (int j = 1; j <= n; ++j) {
        accumulateComplexRow(&work.sumRe[1], &work.sumIm[1], work.dy.rowRe(j), work.dy.rowIm(j),
                             n, work.wRe[static_cast<size_t>(j)], work.wIm[static_cast<size_t>(j)]);
    }
    result.derivative = weightedSum(work, n);

    // 7. H = sum_i outputSelector(i) * V(i).
    for (int i = 1; i <= n; ++i) {
        const float sel = work.outputSelector[static_cast<size_t>(i)];
        result.response.re = result.response.re + sel * work.vRe[static_cast<size_t>(i)];
        result.response.im = result.response.im + sel * work.vIm[static_cast<size_t>(i)];
    }

    // 8. D = sum_q [sum_l W(l) * C(l,q)] * V(q).
    if (withFrequencyDerivative) {
        zero(work.sumRe);
        zero(work.sumIm);
        for (int l = 1; l <= n; ++l) {
            accumulateRealRow(&work.sumRe[1], &work.sumIm[1],
                              &matrix.capacitancePart[static_cast<size_t>(l) * rowLength + 1], n,
                              work.wRe[static_cast<size_t>(l)], work.wIm[static_cast<size_t>(l)]);
        }
        result.frequencyDerivative = weightedSum(work, n);
    }
    return result;
}

std::optional<float> sensitivityAt(CircuitMatrix& matrix, const NodeIndexTable& table,
                                   const DerivativeStamp& stamp, float factor, float w) {
    const auto evaluation = evaluateAt(matrix, table, stamp, {0.0f, w}, false);
    if (!evaluation) return std::nullopt;
    const Complex32 h = evaluation->response;
    const Complex32 t = evaluation->derivative;
    const float norm = h.re * h.re + h.im * h.im;
    if (norm == 0.0f || !finite(h) || !finite(t)) return std::nullopt;
    const float rRe = h.re / norm;
    const float rIm = -h.im / norm;
    const float value = (t.re * rRe - t.im * rIm) * stamp.elementValue * factor;
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<Complex32> rootDerivative(CircuitMatrix& matrix, const NodeIndexTable& table,
                                        const DerivativeStamp& stamp, Root p) {
    Complex32 s{static_cast<float>(p.re), static_cast<float>(p.im)};
    auto evaluation = evaluateAt(matrix, table, stamp, s, true);
    // A root given exactly in single precision makes Y(p) exactly singular.
    // The derivative is the limit of -T/D at p, so it is taken a few units
    // in the last place away, on the larger part, where Y(s) can be inverted.
    float& part = std::fabs(s.im) > std::fabs(s.re) ? s.im : s.re;
    const float exact = part;
    for (int ulps = 1; !evaluation && ulps <= 64 && exact != 0.0f; ulps *= 4) {
        part = exact;
        for (int k = 0; k < ulps; ++k) part = std::nextafter(part, 2 * part);
        evaluation = evaluateAt(matrix, table, stamp, s, true);
    }
    if (!evaluation) return std::nullopt;
    const Complex32 t = evaluation->derivative;
    Complex32 d = evaluation->frequencyDerivative;
    constexpr float kLimit = 1E+19f;
    constexpr float kFloor = 1E-19f;
    if (d.re > kLimit) d.re = kLimit;
    if (d.im > kLimit) d.im = kLimit;
    if (d.re < -kLimit) d.re = -kLimit;
    if (d.im < -kLimit) d.im = -kLimit;
    if (d.re == 0.0f) d.re = kFloor;
    if (d.im == 0.0f) d.im = kFloor;
    // -T / D formed as -T * conj(D) / |D|^2.
    const float norm = d.re * d.re + d.im * d.im;
    if (norm == 0.0f || !finite(t)) return std::nullopt;
    const Complex32 result{-(t.re * d.re + t.im * d.im) / norm,
                           -(t.im * d.re - t.re * d.im) / norm};
    if (!finite(result)) return std::nullopt;
    return result;
}

}  // namespace koru
