#include "experiment/model/value_network.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#ifdef __SSE2__
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

namespace experiment {

ValueNetwork ValueNetwork::zero(int hidden) {
    assert(hidden >= 1 && hidden <= kMaxHidden);
    ValueNetwork net;
    net.inputWeights = Matrix::Zero(hidden, kFeatureCount);
    net.hiddenBias = Vector::Zero(hidden);
    net.outputWeights = Vector::Zero(hidden);
    return net;
}

// With Eigen's four-float packets (SSE2, no wider vectors, no fused multiply-add) the
// general product sums each hidden unit's row in four lanes over the features, reduces
// the lanes as (0 + 2) + (1 + 3) and then adds the last two features one by one; the
// output's dot product sums the units' products in two alternating packets. The same
// sums, four units at a time with the lanes turned into units, give the same values to
// the last bit without the per-row reductions.
#if defined(EIGEN_VECTORIZE_SSE2) && !defined(EIGEN_VECTORIZE_AVX) && !defined(EIGEN_VECTORIZE_FMA)
#define TESSARIX_FOUR_UNIT_VALUE 1
#endif

#ifdef TESSARIX_FOUR_UNIT_VALUE
namespace {

constexpr int kWholePackets = kFeatureCount / 4;  // 7, and features 28 and 29 alone
static_assert(kWholePackets * 4 + 2 == kFeatureCount);

float fourUnitValue(const ValueNetwork& net, const Features& features) noexcept {
    const float* x = features.data();
    __m128 xs[kWholePackets];
    for (int k = 0; k < kWholePackets; ++k) xs[k] = _mm_loadu_ps(x + 4 * k);
    const __m128 x28 = _mm_set1_ps(x[28]);
    const __m128 x29 = _mm_set1_ps(x[29]);
    const float* weights = net.inputWeights.data();
    const float* bias = net.hiddenBias.data();
    const float* out = net.outputWeights.data();
    const int h = net.hidden();
    __m128 even = _mm_setzero_ps(), odd = _mm_setzero_ps();
    for (int i = 0; i < h; i += 4) {
        const float* r0 = weights + static_cast<std::ptrdiff_t>(i) * kFeatureCount;
        const float* r1 = r0 + kFeatureCount;
        const float* r2 = r1 + kFeatureCount;
        const float* r3 = r2 + kFeatureCount;
        __m128 c0 = _mm_setzero_ps(), c1 = _mm_setzero_ps(), c2 = _mm_setzero_ps(),
               c3 = _mm_setzero_ps();
        for (int k = 0; k < kWholePackets; ++k) {
            c0 = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(r0 + 4 * k), xs[k]), c0);
            c1 = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(r1 + 4 * k), xs[k]), c1);
            c2 = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(r2 + 4 * k), xs[k]), c2);
            c3 = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(r3 + 4 * k), xs[k]), c3);
        }
        _MM_TRANSPOSE4_PS(c0, c1, c2, c3);  // now c<lane>, unit by unit
        __m128 sum = _mm_add_ps(_mm_add_ps(c0, c2), _mm_add_ps(c1, c3));
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_setr_ps(r0[28], r1[28], r2[28], r3[28]), x28));
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_setr_ps(r0[29], r1[29], r2[29], r3[29]), x29));
        sum = _mm_add_ps(_mm_setzero_ps(), sum);  // the product's result starts at 0
        const __m128 a = _mm_max_ps(_mm_add_ps(sum, _mm_loadu_ps(bias + i)), _mm_setzero_ps());
        const __m128 product = _mm_mul_ps(a, _mm_loadu_ps(out + i));
        if (i == 0) {
            even = product;
        } else if (i == 4) {
            odd = product;
        } else if ((i / 4) % 2 == 0) {
            even = _mm_add_ps(even, product);
        } else {
            odd = _mm_add_ps(odd, product);
        }
    }
    const __m128 both = _mm_add_ps(even, odd);
    const __m128 halves = _mm_add_ps(both, _mm_movehl_ps(both, both));
    const float dot = _mm_cvtss_f32(_mm_add_ss(halves, _mm_shuffle_ps(halves, halves, 1)));
    const float z = dot + net.outputBias;
    return 1.0f / (1.0f + std::exp(-z));
}

}  // namespace
#endif

float ValueNetwork::value(const Features& features) const noexcept {
#ifdef TESSARIX_FOUR_UNIT_VALUE
    // Eight units or more in whole eights: the dot product then has no odd packet or
    // single units left over.
    if (hidden() % 8 == 0) return fourUnitValue(*this, features);
#endif
    return generalValue(features);
}

float ValueNetwork::generalValue(const Features& features) const noexcept {
    const Eigen::Map<const Eigen::Matrix<float, kFeatureCount, 1>> x(features.data());
    // Into the stack-held layer directly: the product alone would allocate.
    Hidden a(hidden());
    a.noalias() = inputWeights * x;
    a = (a + hiddenBias).cwiseMax(0.0f);
    const float z = a.dot(outputWeights) + outputBias;
    return 1.0f / (1.0f + std::exp(-z));
}

std::size_t ValueNetwork::parameterCount() const noexcept {
    const auto h = static_cast<std::size_t>(hidden());
    return h * kFeatureCount + h + h + 1;
}

void ValueNetwork::copyParameters(float* to) const noexcept {
    const auto h = static_cast<std::size_t>(hidden());
    std::copy_n(inputWeights.data(), h * kFeatureCount, to);
    to += h * kFeatureCount;
    std::copy_n(hiddenBias.data(), h, to);
    to += h;
    std::copy_n(outputWeights.data(), h, to);
    to[h] = outputBias;
}

void ValueNetwork::setParameters(const float* from) noexcept {
    const auto h = static_cast<std::size_t>(hidden());
    std::copy_n(from, h * kFeatureCount, inputWeights.data());
    from += h * kFeatureCount;
    std::copy_n(from, h, hiddenBias.data());
    from += h;
    std::copy_n(from, h, outputWeights.data());
    outputBias = from[h];
}

}  // namespace experiment
