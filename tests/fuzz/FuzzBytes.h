// Reads a fuzzer's input as a stream of small values; past the end every read gives zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class FuzzBytes
{
public:
    FuzzBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool Empty() const { return pos_ >= size_; }
    uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    uint32_t U32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(Byte()) << (8 * i);
        return v;
    }
    // Mostly raw bit patterns (NaN, inf, denormals included), sometimes a value in 0..1.
    float Float()
    {
        const uint8_t kind = Byte();
        const uint32_t bits = U32();
        if (kind % 4 == 0) return float(bits % 1001) / 1000.0f;
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    double Double()
    {
        uint64_t bits = uint64_t(U32()) | (uint64_t(U32()) << 32);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    // Copies up to n bytes into out, zero-filling the rest.
    void Fill(void* out, size_t n)
    {
        auto* p = static_cast<uint8_t*>(out);
        for (size_t i = 0; i < n; ++i)
            p[i] = Byte();
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};
