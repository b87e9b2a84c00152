// Counted lifetimes for shared engine objects.
//
// The use count lives inside the object (elSSPBase); elSSP<T> is the handle
// that counts. The release that brings the count to zero destroys the object
// and frees its storage through the class's own operator delete (its block
// pool for pooled classes, the engine heap otherwise).
//
// A class may hold elSSPBase as a plain first base or as a virtual base; the
// one template below serves all of them, since it only needs the ordinary
// conversion of T* to elSSPBase*.
//
// Counts are plain integers: a counted object is used by one thread at a time.
#pragma once

#include <cstdint>

class elSSPBase {
public:
    elSSPBase() = default;
    // A copied object is a new object: it starts without uses.
    elSSPBase(const elSSPBase&) {}
    elSSPBase& operator=(const elSSPBase&) { return *this; }
    virtual ~elSSPBase() = default;

    int32_t useCount() const { return m_useCount; }

    void addUse() { ++m_useCount; }

    // Drops one use; the use that brings the count to 0 destroys the object
    // and frees its storage, inside this call.
    void releaseUse()
    {
        if (m_useCount-- == 1)
            delete this;
    }

private:
    int32_t m_useCount = 0;
};

template <class T>
class elSSP {
public:
    elSSP() = default;
    elSSP(T* p) : m_p(p) { acquire(p); }
    elSSP(const elSSP& other) : m_p(other.m_p) { acquire(m_p); }
    template <class U>
    elSSP(const elSSP<U>& other) : m_p(other.get()) { acquire(m_p); }

    // Releases the target but leaves the stored pointer as it was.
    ~elSSP() { release(m_p); }

    elSSP& operator=(const elSSP& other) { return assign(other.m_p); }
    elSSP& operator=(T* p) { return assign(p); }
    template <class U>
    elSSP& operator=(const elSSP<U>& other) { return assign(other.get()); }

    void reset()
    {
        T* old = m_p;
        m_p = nullptr;
        release(old);
    }

    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    bool operator!() const { return m_p == nullptr; }

    friend bool operator==(const elSSP& a, const elSSP& b) { return a.m_p == b.m_p; }
    friend bool operator==(const elSSP& a, const T* b) { return a.m_p == b; }

private:
    static void acquire(T* p)
    {
        if (p)
            static_cast<elSSPBase*>(p)->addUse();
    }
    static void release(T* p)
    {
        if (p)
            static_cast<elSSPBase*>(p)->releaseUse();
    }

    // The new target gains its use before the old one loses its own, so a
    // target that only the old one kept alive survives the step.
    elSSP& assign(T* p)
    {
        if (m_p == p)
            return *this;
        acquire(p);
        T* old = m_p;
        m_p = p;
        release(old);
        return *this;
    }

    T* m_p = nullptr;
};
