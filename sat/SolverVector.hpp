#pragma once
// SolverVector: the growable array the solver uses for all its own data.
//
// Fields are a data pointer, a 32-bit size and a 32-bit capacity. Growth is
// geometric with a fixed rule: to make room for n elements the capacity
// grows by max((n - capacity + 1) rounded down to even,
// (capacity / 4) * 2 + 2). Growing past INT32_MAX elements or a failing
// allocation raises OutOfMemoryException. Removing elements keeps the
// capacity, so vectors that are refilled every conflict allocate nothing.
//
// Storage comes from BlockStorage: large arrays are mapped directly, so
// growing them leaves no stale copies behind, and room that was never
// written costs no resident memory. pushZero keeps it that way for arrays
// that start out zero (per-variable activities and stamps, list headers):
// it writes only when the slot does not already read as zero.

#include "sat/BlockStorage.hpp"
#include "sat/OutOfMemoryException.hpp"

#include <cassert>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace Glucose {

template <typename T>
class SolverVector {
public:
    SolverVector() = default;
    explicit SolverVector(int32_t count) { growTo(count); }
    SolverVector(int32_t count, const T& value) { growTo(count, value); }
    ~SolverVector() { release(); }

    SolverVector(const SolverVector& other) { copyFrom(other); }
    SolverVector& operator=(const SolverVector& other) {
        if (this != &other) {
            clear();
            copyFrom(other);
        }
        return *this;
    }
    SolverVector(SolverVector&& other) noexcept
        : data_(other.data_), size_(other.size_), capacity_(other.capacity_) {
        other.data_ = nullptr;
        other.size_ = other.capacity_ = 0;
    }
    SolverVector& operator=(SolverVector&& other) noexcept {
        if (this != &other) {
            release();
            data_ = other.data_;
            size_ = other.size_;
            capacity_ = other.capacity_;
            other.data_ = nullptr;
            other.size_ = other.capacity_ = 0;
        }
        return *this;
    }

    int32_t size() const { return size_; }
    int32_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }

    T& operator[](int32_t i) {
        assert(i >= 0 && i < size_);
        return data_[i];
    }
    const T& operator[](int32_t i) const {
        assert(i >= 0 && i < size_);
        return data_[i];
    }
    T& back() {
        assert(size_ > 0);
        return data_[size_ - 1];
    }
    const T& back() const {
        assert(size_ > 0);
        return data_[size_ - 1];
    }

    T* data() { return data_; }
    const T* data() const { return data_; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }

    // Makes room for at least n elements by the growth rule above.
    void reserve(int32_t n) {
        if (capacity_ >= n) return;
        const int32_t byNeed = (n - capacity_ + 1) & ~1;
        const int32_t byRatio = (capacity_ / 4) * 2 + 2;
        const int32_t increase = byNeed > byRatio ? byNeed : byRatio;
        if (INT32_MAX - capacity_ < increase) throw OutOfMemoryException();
        reallocate(capacity_ + increase);
    }

    void push(const T& value) {
        if (size_ == capacity_) {
            // The value may live inside this vector; copy it before moving.
            T copy(value);
            reserve(size_ + 1);
            new (&data_[size_]) T(std::move(copy));
        } else {
            new (&data_[size_]) T(value);
        }
        ++size_;
    }
    void push(T&& value) {
        if (size_ == capacity_) {
            T moved(std::move(value));
            reserve(size_ + 1);
            new (&data_[size_]) T(std::move(moved));
        } else {
            new (&data_[size_]) T(std::move(value));
        }
        ++size_;
    }
    // Appends an element whose bytes are all zero. Room that already reads
    // as zero (never written since it was mapped) is left unwritten, so its
    // page stays unbacked until the element gets a value.
    void pushZero() {
        static_assert(std::is_trivially_copyable_v<T>, "the zero element is a byte pattern");
        if (size_ == capacity_) reserve(size_ + 1);
        static constexpr unsigned char zero[sizeof(T)] = {};
        // Only mapped storage is known to hold defined bytes everywhere.
        if (!BlockStorage::isMapped(bytesOf(capacity_)) || std::memcmp(&data_[size_], zero, sizeof(T)) != 0)
            std::memset(static_cast<void*>(&data_[size_]), 0, sizeof(T));
        ++size_;
    }
    // Appends without a capacity check; the caller has reserved room.
    void pushUnchecked(const T& value) {
        assert(size_ < capacity_);
        new (&data_[size_++]) T(value);
    }

    void pop() {
        assert(size_ > 0);
        data_[--size_].~T();
    }
    // Removes the last `count` elements.
    void shrinkBy(int32_t count) {
        assert(count >= 0 && count <= size_);
        if constexpr (std::is_trivially_destructible_v<T>) {
            size_ -= count;
        } else {
            for (int32_t i = 0; i < count; ++i) data_[--size_].~T();
        }
    }
    // Cuts the vector to `newSize` elements (no-op when already shorter).
    void truncate(int32_t newSize) {
        if (newSize < size_) shrinkBy(size_ - newSize);
    }

    // Grows to `newSize` elements, the new ones value-initialised (zero
    // for the arithmetic types); never shrinks.
    void growTo(int32_t newSize) {
        if (size_ >= newSize) return;
        reserve(newSize);
        for (int32_t i = size_; i < newSize; ++i) new (&data_[i]) T();
        size_ = newSize;
    }
    void growTo(int32_t newSize, const T& value) {
        if (size_ >= newSize) return;
        reserve(newSize);
        for (int32_t i = size_; i < newSize; ++i) new (&data_[i]) T(value);
        size_ = newSize;
    }

    // Removes every element; with `releaseMemory` also frees the storage.
    void clear(bool releaseMemory = false) {
        shrinkBy(size_);
        if (releaseMemory) release();
    }

private:
    static size_t bytesOf(int32_t count) { return static_cast<size_t>(count) * sizeof(T); }

    void reallocate(int32_t newCapacity) {
        if constexpr (std::is_trivially_copyable_v<T>) {
            data_ = static_cast<T*>(BlockStorage::resize(data_, bytesOf(capacity_), bytesOf(newCapacity)));
        } else {
            T* grown = static_cast<T*>(BlockStorage::resize(nullptr, 0, bytesOf(newCapacity)));
            for (int32_t i = 0; i < size_; ++i) {
                new (&grown[i]) T(std::move(data_[i]));
                data_[i].~T();
            }
            BlockStorage::release(data_, bytesOf(capacity_));
            data_ = grown;
        }
        capacity_ = newCapacity;
    }

    // Copies keep the capacity: the solver appends to some vectors without
    // a capacity check after reserving room once (the trail).
    void copyFrom(const SolverVector& other) {
        if (capacity_ < other.capacity_) reallocate(other.capacity_);
        for (int32_t i = 0; i < other.size_; ++i) new (&data_[i]) T(other.data_[i]);
        size_ = other.size_;
    }

    void release() {
        shrinkBy(size_);
        BlockStorage::release(data_, bytesOf(capacity_));
        data_ = nullptr;
        capacity_ = 0;
    }

    T* data_ = nullptr;
    int32_t size_ = 0;
    int32_t capacity_ = 0;
};

}  // namespace Glucose
