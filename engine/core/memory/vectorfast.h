// The engine's dynamic array.
//
// Behaves like the standard vector, with these fixed rules that owners rely
// on: growth goes to capacity + capacity / 2 (or to the needed size when that
// is larger); reserve, copy construction and copy assignment allocate exactly
// the size asked for; a size beyond max_size fails with "vectorfast<T> too
// long" and at() with "invalid vectorfast<T> subscript" (the "<T>" is literal
// text); plain indexing, front and back are not bounds-tested. Sizes are kept
// within 32 bits. Storage comes from the global allocation operators, i.e. the
// engine heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

// Three pointers describe the vector: m_begin to m_end holds constructed elements, and m_end to
// m_capEnd is raw spare storage. Both ranges are empty, with all pointers null, until the first
// allocation.
template <class T>
class vectorfast {
public:
    using value_type = T;
    using size_type = uint32_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using pointer = T*;
    using const_pointer = const T*;
    using iterator = T*;
    using const_iterator = const T*;

    constexpr vectorfast() noexcept = default;

    // Allocates exactly the source size with no spare capacity; an empty source leaves all three
    // pointers null.
    vectorfast(const vectorfast& other)
    {
        const size_type n = other.size();
        if (n == 0)
            return;
        T* block = allocate(n);
        copyIntoFresh(other.m_begin, other.m_end, block, n);
        m_begin = block;
        m_end = block + n;
        m_capEnd = block + n;
    }

    // Starts null and swaps, so the source ends up empty and without storage.
    vectorfast(vectorfast&& other) noexcept { swap(other); }

    // Built through insert, so n copies of value are made in one exact-size allocation; n of 0
    // allocates nothing.
    explicit vectorfast(size_type n, const T& value = T())
    {
        insert(end(), n, value);
    }

    ~vectorfast() { destroyAndFree(m_begin, m_end, m_capEnd); }

    // There are four cases: empty source, enough live elements to assign over, too little
    // capacity, or enough capacity but too few live elements.
    vectorfast& operator=(const vectorfast& other)
    {
        if (this == &other)
            return *this;
        const size_type n = other.size();
        if (n == 0) {
            clear();
        } else if (size() >= n) {
            // Assigns over the first n elements, then destroys the surplus tail; capacity is kept.
            T* newEnd = copyAssign(other.m_begin, other.m_end, m_begin);
            destroyRange(newEnd, m_end);
            m_end = newEnd;
        } else if (capacity() < n) {
            // Builds a complete copy in the new block before freeing the old one, so a failed copy
            // leaves this vector unchanged.
            T* block = allocate(n);
            copyIntoFresh(other.m_begin, other.m_end, block, n);
            destroyAndFree(m_begin, m_end, m_capEnd);
            m_begin = block;
            m_end = block + n;
            m_capEnd = block + n;
        } else {
            // Assigns over the existing live elements, then copy-constructs the remainder into
            // spare capacity past m_end.
            const size_type have = size();
            copyAssign(other.m_begin, other.m_begin + have, m_begin);
            copyConstructRange(other.m_begin + have, other.m_end, m_end);
            m_end = m_begin + n;
        }
        return *this;
    }

    vectorfast& operator=(vectorfast&& other) noexcept
    {
        if (this != &other) {
            // The old storage moves into the local and is freed when that local leaves the block;
            // this vector then takes other's storage, and other is left empty.
            vectorfast empty;
            swap(empty);
            swap(other);
        }
        return *this;
    }

    // Capacity and size.
    size_type size() const noexcept { return static_cast<size_type>(m_end - m_begin); }
    size_type capacity() const noexcept { return static_cast<size_type>(m_capEnd - m_begin); }
    bool empty() const noexcept { return m_begin == m_end; }
    // Keeps the total byte count within 32 bits; for an 8-byte T this is 0xFFFFFFFF / 8 =
    // 536870911.
    static constexpr size_type max_size() noexcept { return 0xFFFFFFFFu / static_cast<size_type>(sizeof(T)); }

    // Grows to exactly n, never to a growth step, and never shrinks.
    void reserve(size_type n)
    {
        if (n > max_size())
            throwTooLong();
        if (capacity() >= n)
            return;
        T* block = allocate(n);
        const size_type have = size();
        // Elements are moved only when their move constructor cannot throw; otherwise they are
        // copied, so a failure leaves the old block intact.
        relocateIntoFresh(m_begin, m_end, block, have);
        destroyAndFree(m_begin, m_end, m_capEnd);
        m_begin = block;
        m_end = block + have;
        m_capEnd = block + n;
    }

    // Element access; only at() is bounds-tested.
    T& operator[](size_type i) noexcept { return m_begin[i]; }
    const T& operator[](size_type i) const noexcept { return m_begin[i]; }
    T& at(size_type i)
    {
        if (i >= size())
            throw std::out_of_range("invalid vectorfast<T> subscript");
        return m_begin[i];
    }
    const T& at(size_type i) const
    {
        if (i >= size())
            throw std::out_of_range("invalid vectorfast<T> subscript");
        return m_begin[i];
    }
    T& front() noexcept { return *m_begin; }
    const T& front() const noexcept { return *m_begin; }
    T& back() noexcept { return m_end[-1]; }
    const T& back() const noexcept { return m_end[-1]; }
    T* data() noexcept { return m_begin; }
    const T* data() const noexcept { return m_begin; }

    iterator begin() noexcept { return m_begin; }
    iterator end() noexcept { return m_end; }
    const_iterator begin() const noexcept { return m_begin; }
    const_iterator end() const noexcept { return m_end; }
    const_iterator cbegin() const noexcept { return m_begin; }
    const_iterator cend() const noexcept { return m_end; }

    // Modifiers.
    iterator insert(const_iterator pos, const T& value) { return insert(pos, 1, value); }

    iterator insert(const_iterator pos, size_type n, const T& value)
    {
        // The index is taken before any reallocation, because pos becomes invalid once the storage
        // moves.
        const size_type index = static_cast<size_type>(pos - m_begin);
        if (n == 0)
            return m_begin + index;
        // Written as a subtraction so that size() + n cannot wrap around 32 bits.
        if (max_size() - size() < n)
            throwTooLong();
        // Reallocates only when the spare room is smaller than n; otherwise the elements are
        // shifted in place.
        if (n > static_cast<size_type>(m_capEnd - m_end)) {
            growAndInsert(index, n, [&](T* slot, size_type count) { constructCopies(slot, count, value); });
            return m_begin + index;
        }
        // Copy the value first: it may be an element of this vector.
        T copy(value);
        T* at = m_begin + index;
        const size_type after = static_cast<size_type>(m_end - at);
        // Worked example, inserting 2 at index 1 of 5 elements (after = 4): elements 3 and 4 are
        // copy-constructed into raw slots 5 and 6, elements 1 and 2 are moved up to slots 3 and 4,
        // then slots 1 and 2 are assigned the copy.
        if (after >= n) {
            copyConstructRange(m_end - n, m_end, m_end);
            T* oldEnd = m_end;
            m_end += n;
            moveBackward(at, oldEnd - n, oldEnd);
            fillAssign(at, at + n, copy);
        } else {
            // Worked example, inserting 4 at index 3 of 5 elements (after = 2): elements 3 and 4
            // go to raw slots 7 and 8, slots 5 and 6 are newly constructed, and slots 3 and 4 are
            // assigned.
            copyConstructRange(at, m_end, at + n);
            T* oldEnd = m_end;
            m_end += n;
            try {
                constructCopies(oldEnd, n - after, copy);
            } catch (...) {
                // Undoes the relocated tail so that m_end again marks only valid elements before
                // the failure propagates.
                destroyRange(at + n, oldEnd + n);
                m_end = oldEnd;
                throw;
            }
            fillAssign(at, oldEnd, copy);
        }
        return at;
    }

    void push_back(const T& value)
    {
        // Fast path: constructs straight into spare capacity with no reallocation.
        if (m_end != m_capEnd) {
            ::new (static_cast<void*>(m_end)) T(value);
            ++m_end;
        } else {
            insert(m_end, 1, value);
        }
    }

    void push_back(T&& value) { emplace_back(std::move(value)); }

    template <class... Args>
    T& emplace_back(Args&&... args)
    {
        // As in push_back, the reallocating path is taken only when capacity is exhausted.
        if (m_end != m_capEnd) {
            ::new (static_cast<void*>(m_end)) T(std::forward<Args>(args)...);
            return *m_end++;
        }
        if (max_size() - size() < 1)
            throwTooLong();
        const size_type index = size();
        // The index equals size(), so the new element is built at the end of the new block before
        // the old elements are relocated below it.
        growAndInsert(index, 1, [&](T* slot, size_type) { ::new (static_cast<void*>(slot)) T(std::forward<Args>(args)...); });
        return m_begin[index];
    }

    // The vector must not be empty; nothing is checked.
    void pop_back() noexcept
    {
        --m_end;
        m_end->~T();
    }

    void resize(size_type n, const T& value)
    {
        // Shrinking keeps the capacity; growing goes through insert and its growth rule.
        if (n < size())
            erase(m_begin + n, m_end);
        else if (n > size())
            insert(m_end, n - size(), value);
    }

    void resize(size_type n) { resize(n, T()); }

    // Shifts the tail down over the erased range, then destroys the leftover slots at the end.
    // Capacity is unchanged, and the returned iterator points at the first element after the
    // removed range.
    iterator erase(const_iterator first, const_iterator last)
    {
        T* f = const_cast<T*>(first);
        T* l = const_cast<T*>(last);
        if (f == l)
            return f;
        T* newEnd = moveAssign(l, m_end, f);
        destroyRange(newEnd, m_end);
        m_end = newEnd;
        return f;
    }

    iterator erase(const_iterator pos) { return erase(pos, pos + 1); }

    // Storage is kept; use clearAndFreeVector to release it.
    void clear() noexcept
    {
        destroyRange(m_begin, m_end);
        m_end = m_begin;
    }

    void swap(vectorfast& other) noexcept
    {
        std::swap(m_begin, other.m_begin);
        std::swap(m_end, other.m_end);
        std::swap(m_capEnd, other.m_capEnd);
    }

private:
    // Trivially copyable element types are copied and moved with memmove instead of per-element
    // constructors.
    static constexpr bool kPlain = std::is_trivially_copyable_v<T>;

    [[noreturn]] static void throwTooLong() { throw std::length_error("vectorfast<T> too long"); }

    static T* allocate(size_type n)
    {
        // Rejects any byte count that would not fit in 32 bits; for example, n = 0x20000000 with
        // an 8-byte T gives 0xFFFFFFFF / n = 7 < 8, so bad_alloc is thrown.
        if (n != 0 && 0xFFFFFFFFu / n < sizeof(T))
            throw std::bad_alloc();
        return static_cast<T*>(::operator new(static_cast<size_t>(n) * sizeof(T)));
    }

    static void destroyRange(T* first, T* last) noexcept
    {
        if constexpr (!std::is_trivially_destructible_v<T>) {
            for (; first != last; ++first)
                first->~T();
        }
    }

    static void destroyAndFree(T* first, T* last, T* capEnd) noexcept
    {
        // A vector that never allocated has null pointers and nothing to free.
        if (!first)
            return;
        destroyRange(first, last);
        ::operator delete(static_cast<void*>(first));
        (void)capEnd;
    }

    // Copy-constructs [first, last) into uninitialised memory at dest; on a
    // failure the copies already made are destroyed and the failure passes on.
    static T* copyConstructRange(const T* first, const T* last, T* dest)
    {
        if constexpr (kPlain) {
            const size_t n = static_cast<size_t>(last - first);
            if (n)
                std::memmove(static_cast<void*>(dest), static_cast<const void*>(first), n * sizeof(T));
            return dest + n;
        } else {
            T* cur = dest;
            try {
                for (; first != last; ++first, ++cur)
                    ::new (static_cast<void*>(cur)) T(*first);
            } catch (...) {
                destroyRange(dest, cur);
                throw;
            }
            return cur;
        }
    }

    // Moves (when that cannot fail) or copies elements into a fresh block.
    static T* relocateRange(T* first, T* last, T* dest)
    {
        if constexpr (kPlain) {
            return copyConstructRange(first, last, dest);
        } else {
            T* cur = dest;
            try {
                for (; first != last; ++first, ++cur)
                    ::new (static_cast<void*>(cur)) T(std::move_if_noexcept(*first));
            } catch (...) {
                destroyRange(dest, cur);
                throw;
            }
            return cur;
        }
    }

    static void copyIntoFresh(const T* first, const T* last, T* block, size_type n)
    {
        try {
            // Frees the fresh block when a copy fails; copyConstructRange has already destroyed
            // any partial copies.
            copyConstructRange(first, last, block);
        } catch (...) {
            ::operator delete(static_cast<void*>(block));
            throw;
        }
        (void)n;
    }

    static void relocateIntoFresh(T* first, T* last, T* block, size_type n)
    {
        try {
            relocateRange(first, last, block);
        } catch (...) {
            ::operator delete(static_cast<void*>(block));
            throw;
        }
        (void)n;
    }

    static void constructCopies(T* dest, size_type n, const T& value)
    {
        // Builds n copies one by one; if one throws, every copy already built is destroyed before
        // the failure propagates.
        T* cur = dest;
        try {
            for (size_type i = 0; i < n; ++i, ++cur)
                ::new (static_cast<void*>(cur)) T(value);
        } catch (...) {
            destroyRange(dest, cur);
            throw;
        }
    }

    static T* copyAssign(const T* first, const T* last, T* dest)
    {
        for (; first != last; ++first, ++dest)
            *dest = *first;
        return dest;
    }

    // Copying runs front to back, which is correct for erase because the destination always lies
    // below the source.
    static T* moveAssign(T* first, T* last, T* dest)
    {
        if constexpr (kPlain) {
            const size_t n = static_cast<size_t>(last - first);
            if (n)
                std::memmove(static_cast<void*>(dest), static_cast<const void*>(first), n * sizeof(T));
            return dest + n;
        } else {
            for (; first != last; ++first, ++dest)
                *dest = std::move(*first);
            return dest;
        }
    }

    // Moves [first, last) up so that it ends at destEnd (ranges may overlap).
    static void moveBackward(T* first, T* last, T* destEnd)
    {
        if constexpr (kPlain) {
            const size_t n = static_cast<size_t>(last - first);
            if (n)
                std::memmove(static_cast<void*>(destEnd - n), static_cast<const void*>(first), n * sizeof(T));
        } else {
            // Copies back to front, so an overlapping destination higher up never overwrites
            // elements that have not been moved yet.
            while (last != first)
                *--destEnd = std::move(*--last);
        }
    }

    static void fillAssign(T* first, T* last, const T& value)
    {
        for (; first != last; ++first)
            *first = value;
    }

    // Reallocation for an insertion of n elements at index: the new elements
    // are built in the new block first (so a value taken from this vector is
    // still intact), then the old ones are placed around them.
    template <class Build>
    void growAndInsert(size_type index, size_type n, Build build)
    {
        const size_type cap = capacity();
        const size_type needed = size() + n;
        // Grows by half the current capacity, or falls back to the needed size when that would
        // overflow. For example, capacity 4 with needed 5 gives grown 6 and newCap 6; capacity 0
        // gives grown 0, so newCap is n.
        const size_type grown = (max_size() - cap / 2 < cap) ? 0 : cap + cap / 2;
        const size_type newCap = grown >= needed ? grown : needed;
        T* block = allocate(newCap);
        T* at = block + index;
        try {
            // The new elements are built first, while the old storage still holds any source value
            // taken from this vector.
            build(at, n);
        } catch (...) {
            ::operator delete(static_cast<void*>(block));
            throw;
        }
        try {
            relocateRange(m_begin, m_begin + index, block);
        } catch (...) {
            destroyRange(at, at + n);
            ::operator delete(static_cast<void*>(block));
            throw;
        }
        try {
            relocateRange(m_begin + index, m_end, at + n);
        } catch (...) {
            // Destroys both the relocated prefix and the newly built elements, which together
            // occupy [block, at + n).
            destroyRange(block, at + n);
            ::operator delete(static_cast<void*>(block));
            throw;
        }
        const size_type newSize = needed;
        // The old block is freed only after every element has been placed in the new one, so any
        // failure above leaves the vector unchanged.
        destroyAndFree(m_begin, m_end, m_capEnd);
        m_begin = block;
        m_end = block + newSize;
        m_capEnd = block + newCap;
    }

    T* m_begin = nullptr;
    T* m_end = nullptr;
    T* m_capEnd = nullptr;
};

// Appends one pointer to a list of pointers that its owner keeps.
template <class T>
void appendPointer(T* value, vectorfast<T*>& owner)
{
    owner.push_back(value);
}

// Empties v and gives its storage back: v ends with no storage at all.
template <class T>
void clearAndFreeVector(vectorfast<T>& v)
{
    // Swapping with an empty local hands the storage to the local, whose destructor frees it;
    // clear() alone would keep the capacity.
    vectorfast<T> temporary;
    v.swap(temporary);
}
