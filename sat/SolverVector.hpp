#pragma once
// SolverVector: the growable array the solver uses for all its own data.
//
// Fields are a data pointer, a 32-bit size and a 32-bit capacity. Growth is
// geometric with a fixed rule: to make room for n elements the capacity
// grows by max((n - capacity + 1) rounded down to even,
// (capacity / 4) * 2 + 2). Growing past INT32_MAX elements or a failing
// allocation raises OutOfMemoryException. Removing elements keeps the
// capacity, so vectors that are refilled every conflict allocate nothing.

#include "sat/OutOfMemoryException.hpp"

#include <cassert>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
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
    void reallocate(int32_t newCapacity) {
        const size_t bytes = static_cast<size_t>(newCapacity) * sizeof(T);
        if constexpr (std::is_trivially_copyable_v<T>) {
            void* grown = std::realloc(data_, bytes);
            if (grown == nullptr) throw OutOfMemoryException();
            data_ = static_cast<T*>(grown);
        } else {
            T* grown = static_cast<T*>(std::malloc(bytes));
            if (grown == nullptr) throw OutOfMemoryException();
            for (int32_t i = 0; i < size_; ++i) {
                new (&grown[i]) T(std::move(data_[i]));
                data_[i].~T();
            }
            std::free(data_);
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
        std::free(data_);
        data_ = nullptr;
        capacity_ = 0;
    }

    T* data_ = nullptr;
    int32_t size_ = 0;
    int32_t capacity_ = 0;
};

}  // namespace Glucose
