// Base of every platform interface object: keeps the one global instance pointer,
// set by the implementation's constructor and cleared by its destructor.
#pragma once

template <class T>
class elSingleton {
public:
    static T* instance() { return s_instance; }

protected:
    explicit elSingleton(T* self) : m_self(self) { s_instance = self; }
    ~elSingleton() {
        if (s_instance == m_self) s_instance = nullptr;
    }
    elSingleton(const elSingleton&) = delete;
    elSingleton& operator=(const elSingleton&) = delete;

private:
    T* m_self;  // the pointer this object registered
    static inline T* s_instance = nullptr;
};
