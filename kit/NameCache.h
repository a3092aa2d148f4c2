// A small fixed-size map from a name's address to a value: per-frame lookups by name (uniform
// locations, parameters) cost a hash of the pointer and one compare, with no allocation.
#pragma once

#include <cstdint>

// Keys are the addresses of names that outlive the cache (string literals, parameter names);
// two copies of one text are two keys. Capacity is N - 1 entries, N a power of two: the table
// keeps one empty slot so every probe ends.
template <typename Value, int N> struct NameCache
{
    static_assert(N >= 2 && (N & (N - 1)) == 0, "NameCache: N must be a power of two");

    struct Slot
    {
        const char* key = nullptr;
        Value value{};
    };
    Slot slots[N];
    int count = 0;

    static unsigned Home(const char* key)
    {
        // Fibonacci hashing of the address; the low bits of string literals are often equal.
        const uint64_t a = uint64_t(reinterpret_cast<uintptr_t>(key));
        return unsigned((a * 0x9E3779B97F4A7C15ull) >> 40) & unsigned(N - 1);
    }

    // The value stored for this address, or null.
    Value* Find(const char* key)
    {
        if (!key) return nullptr;
        for (unsigned i = Home(key);; i = (i + 1) & unsigned(N - 1))
        {
            if (slots[i].key == key) return &slots[i].value;
            if (!slots[i].key) return nullptr;
        }
    }
    const Value* Find(const char* key) const { return const_cast<NameCache*>(this)->Find(key); }

    bool Full() const { return count >= N - 1; }

    // Stores the value for a new address; false (nothing stored) when full or already there.
    bool Insert(const char* key, const Value& value)
    {
        if (!key || Full()) return false;
        unsigned i = Home(key);
        for (; slots[i].key; i = (i + 1) & unsigned(N - 1))
            if (slots[i].key == key) return false;
        slots[i].key = key;
        slots[i].value = value;
        ++count;
        return true;
    }

    void Clear()
    {
        for (Slot& s : slots)
            s = Slot{};
        count = 0;
    }
};
