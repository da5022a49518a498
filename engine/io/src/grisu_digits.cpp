#include "grisu_digits.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace engine::detail {
namespace {

// A number f * 2^e with a 64-bit significand ("do-it-yourself floating point").
struct DiyFp {
    std::uint64_t f = 0;
    int e = 0;
};

DiyFp Minus(DiyFp x, DiyFp y) {
    return {x.f - y.f, x.e};
}

// The upper 64 bits of the 128-bit product, rounded (half up).
DiyFp Times(DiyFp x, DiyFp y) {
    const std::uint64_t xLo = x.f & 0xFFFFFFFFu, xHi = x.f >> 32;
    const std::uint64_t yLo = y.f & 0xFFFFFFFFu, yHi = y.f >> 32;
    const std::uint64_t p0 = xLo * yLo, p1 = xLo * yHi, p2 = xHi * yLo, p3 = xHi * yHi;
    std::uint64_t middle = (p0 >> 32) + (p1 & 0xFFFFFFFFu) + (p2 & 0xFFFFFFFFu);
    middle += std::uint64_t{1} << 31;
    return {p3 + (p2 >> 32) + (p1 >> 32) + (middle >> 32), x.e + y.e + 64};
}

DiyFp Normalized(DiyFp x) {
    while ((x.f >> 63) == 0) {
        x.f <<= 1;
        --x.e;
    }
    return x;
}

// The products below have their exponent in [kAlpha, kGamma], so the integral part of a
// scaled number fits 32 bits.
constexpr int kAlpha = -60;

struct CachedPower {
    std::uint64_t f;
    int e;
    int k; // f * 2^e is close to 10^k
};

// 10^k for k = -300, -292, ..., 324, each rounded to the nearest 64-bit significand.
constexpr std::array<CachedPower, 79> kCachedPowers = {{
    {0xAB70FE17C79AC6CA, -1060, -300}, {0xFF77B1FCBEBCDC4F, -1034, -292},
    {0xBE5691EF416BD60C, -1007, -284}, {0x8DD01FAD907FFC3C, -980, -276},
    {0xD3515C2831559A83, -954, -268},  {0x9D71AC8FADA6C9B5, -927, -260},
    {0xEA9C227723EE8BCB, -901, -252},  {0xAECC49914078536D, -874, -244},
    {0x823C12795DB6CE57, -847, -236},  {0xC21094364DFB5637, -821, -228},
    {0x9096EA6F3848984F, -794, -220},  {0xD77485CB25823AC7, -768, -212},
    {0xA086CFCD97BF97F4, -741, -204},  {0xEF340A98172AACE5, -715, -196},
    {0xB23867FB2A35B28E, -688, -188},  {0x84C8D4DFD2C63F3B, -661, -180},
    {0xC5DD44271AD3CDBA, -635, -172},  {0x936B9FCEBB25C996, -608, -164},
    {0xDBAC6C247D62A584, -582, -156},  {0xA3AB66580D5FDAF6, -555, -148},
    {0xF3E2F893DEC3F126, -529, -140},  {0xB5B5ADA8AAFF80B8, -502, -132},
    {0x87625F056C7C4A8B, -475, -124},  {0xC9BCFF6034C13053, -449, -116},
    {0x964E858C91BA2655, -422, -108},  {0xDFF9772470297EBD, -396, -100},
    {0xA6DFBD9FB8E5B88F, -369, -92},   {0xF8A95FCF88747D94, -343, -84},
    {0xB94470938FA89BCF, -316, -76},   {0x8A08F0F8BF0F156B, -289, -68},
    {0xCDB02555653131B6, -263, -60},   {0x993FE2C6D07B7FAC, -236, -52},
    {0xE45C10C42A2B3B06, -210, -44},   {0xAA242499697392D3, -183, -36},
    {0xFD87B5F28300CA0E, -157, -28},   {0xBCE5086492111AEB, -130, -20},
    {0x8CBCCC096F5088CC, -103, -12},   {0xD1B71758E219652C, -77, -4},
    {0x9C40000000000000, -50, 4},      {0xE8D4A51000000000, -24, 12},
    {0xAD78EBC5AC620000, 3, 20},       {0x813F3978F8940984, 30, 28},
    {0xC097CE7BC90715B3, 56, 36},      {0x8F7E32CE7BEA5C70, 83, 44},
    {0xD5D238A4ABE98068, 109, 52},     {0x9F4F2726179A2245, 136, 60},
    {0xED63A231D4C4FB27, 162, 68},     {0xB0DE65388CC8ADA8, 189, 76},
    {0x83C7088E1AAB65DB, 216, 84},     {0xC45D1DF942711D9A, 242, 92},
    {0x924D692CA61BE758, 269, 100},    {0xDA01EE641A708DEA, 295, 108},
    {0xA26DA3999AEF774A, 322, 116},    {0xF209787BB47D6B85, 348, 124},
    {0xB454E4A179DD1877, 375, 132},    {0x865B86925B9BC5C2, 402, 140},
    {0xC83553C5C8965D3D, 428, 148},    {0x952AB45CFA97A0B3, 455, 156},
    {0xDE469FBD99A05FE3, 481, 164},    {0xA59BC234DB398C25, 508, 172},
    {0xF6C69A72A3989F5C, 534, 180},    {0xB7DCBF5354E9BECE, 561, 188},
    {0x88FCF317F22241E2, 588, 196},    {0xCC20CE9BD35C78A5, 614, 204},
    {0x98165AF37B2153DF, 641, 212},    {0xE2A0B5DC971F303A, 667, 220},
    {0xA8D9D1535CE3B396, 694, 228},    {0xFB9B7CD9A4A7443C, 720, 236},
    {0xBB764C4CA7A44410, 747, 244},    {0x8BAB8EEFB6409C1A, 774, 252},
    {0xD01FEF10A657842C, 800, 260},    {0x9B10A4E5E9913129, 827, 268},
    {0xE7109BFBA19C0C9D, 853, 276},    {0xAC2820D9623BF429, 880, 284},
    {0x80444B5E7AA7CF85, 907, 292},    {0xBF21E44003ACDD2D, 933, 300},
    {0x8E679C2F5E44FF8F, 960, 308},    {0xD433179D9C8CB841, 986, 316},
    {0x9E19DB92B4E31BA9, 1013, 324},
}};

// The cached power c with the exponent of w * c in [kAlpha, kGamma] for a w of exponent `e`.
CachedPower CachedPowerFor(int e) {
    const int f = kAlpha - e - 1;
    const int k = (f * 78913) / (1 << 18) + static_cast<int>(f > 0); // ceil(f * log10(2))
    const int index = (300 + k + 7) / 8;
    return kCachedPowers[static_cast<std::size_t>(index)];
}

// The largest power of ten not above `n` (>= 1), and its number of digits.
int LargestPow10(std::uint32_t n, std::uint32_t& pow10) {
    int digits = 1;
    pow10 = 1;
    while (digits < 10 && n / pow10 >= 10) {
        pow10 *= 10;
        ++digits;
    }
    return digits;
}

// Moves the last digit down while that brings the digits closer to w (at `distance` below the
// upper bound) and keeps them within the interval (`delta` wide).
void RoundTowardW(std::string& digits, std::uint64_t distance, std::uint64_t delta,
                  std::uint64_t rest, std::uint64_t unit) {
    while (rest < distance && delta - rest >= unit &&
           (rest + unit < distance || distance - rest > rest + unit - distance)) {
        --digits.back();
        rest += unit;
    }
}

// The digits of the upper bound mPlus, cut as soon as they lie within the interval.
void GenerateDigits(std::string& digits, int& exponent, DiyFp mMinus, DiyFp w, DiyFp mPlus) {
    std::uint64_t delta = Minus(mPlus, mMinus).f;
    std::uint64_t distance = Minus(mPlus, w).f;
    const DiyFp one{std::uint64_t{1} << -mPlus.e, mPlus.e};
    auto p1 = static_cast<std::uint32_t>(mPlus.f >> -one.e);
    std::uint64_t p2 = mPlus.f & (one.f - 1);

    std::uint32_t pow10 = 0;
    for (int n = LargestPow10(p1, pow10); n > 0;) {
        digits += static_cast<char>('0' + p1 / pow10);
        p1 %= pow10;
        --n;
        const std::uint64_t rest = (std::uint64_t{p1} << -one.e) + p2;
        if (rest <= delta) {
            exponent += n;
            RoundTowardW(digits, distance, delta, rest, std::uint64_t{pow10} << -one.e);
            return;
        }
        pow10 /= 10;
    }
    int m = 0;
    while (true) {
        p2 *= 10;
        digits += static_cast<char>('0' + (p2 >> -one.e));
        p2 &= one.f - 1;
        ++m;
        delta *= 10;
        distance *= 10;
        if (p2 <= delta) break;
    }
    exponent -= m;
    RoundTowardW(digits, distance, delta, p2, one.f);
}

} // namespace

std::string GrisuDigits(double value, int& exponent) {
    // The value and the bounds of the interval of numbers that read back as it.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    constexpr std::uint64_t kHiddenBit = std::uint64_t{1} << 52;
    constexpr int kBias = 1075;
    const auto biased = static_cast<int>(bits >> 52);
    const std::uint64_t fraction = bits & (kHiddenBit - 1);
    const DiyFp v =
        biased == 0 ? DiyFp{fraction, 1 - kBias} : DiyFp{fraction + kHiddenBit, biased - kBias};
    const bool lowerCloser = fraction == 0 && biased > 1;
    const DiyFp plus = Normalized({2 * v.f + 1, v.e - 1});
    DiyFp minus = lowerCloser ? DiyFp{4 * v.f - 1, v.e - 2} : DiyFp{2 * v.f - 1, v.e - 1};
    minus = {minus.f << (minus.e - plus.e), plus.e};

    const CachedPower cached = CachedPowerFor(plus.e);
    const DiyFp c{cached.f, cached.e};
    const DiyFp w = Times(Normalized(v), c);
    const DiyFp wMinus = Times(minus, c), wPlus = Times(plus, c);
    // One unit in from each side: the products may be one unit off.
    std::string digits;
    exponent = -cached.k;
    GenerateDigits(digits, exponent, {wMinus.f + 1, wMinus.e}, w, {wPlus.f - 1, wPlus.e});
    return digits;
}

} // namespace engine::detail
