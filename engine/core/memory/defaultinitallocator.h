// An allocator whose value-initialising construct leaves trivial elements as
// they are: a vector of bytes sized and then read over at once (file images)
// skips clearing memory it is about to fill.
#pragma once

#include <memory>
#include <new>
#include <type_traits>
#include <utility>

template <class T>
class elDefaultInitAllocator : public std::allocator<T> {
public:
    using std::allocator<T>::allocator;
    template <class U>
    struct rebind {
        using other = elDefaultInitAllocator<U>;
    };

    template <class U>
    void construct(U* place) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(place)) U;
    }
    template <class U, class... Args>
    void construct(U* place, Args&&... args) {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};
