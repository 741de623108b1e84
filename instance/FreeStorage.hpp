#pragma once
// Giving a vector's memory back. `v = {}` looks as if it did, but it
// assigns an empty initializer list, which keeps the capacity; `v.clear()`
// keeps it too. Swapping with an empty vector frees it.

#include <vector>

template <class T>
void freeStorage(std::vector<T>& v) {
    std::vector<T>().swap(v);
}
