// wsContextRef: a render view's entry for a context that recorded items into
// it. An entry made from a counted handle holds a use of its own (views filled
// by hand); the recording's entries borrow, since the frame record holds one
// use of every context its views name until the record is recycled. Either
// way the context lives as long as the entry can be read.
#pragma once

#include <cstdint>

#include "engine/core/memory/ssp.h"
#include "platform/win/graphics/device/visualcontext.h"

class wsContextRef {
public:
    wsContextRef() = default;
    // Counted: the entry holds a use of the context.
    wsContextRef(const elSSP<wsVisualContext>& context) : m_bits(reinterpret_cast<uintptr_t>(context.get())) {
        if (context) {
            static_cast<elSSPBase*>(context.get())->addUse();
            m_bits |= kCounted;
        }
    }
    // Borrowed: whoever made the entry keeps the context alive at least as long.
    static wsContextRef borrowed(wsVisualContext* context) {
        wsContextRef ref;
        ref.m_bits = reinterpret_cast<uintptr_t>(context);
        return ref;
    }

    wsContextRef(const wsContextRef& other) : m_bits(other.m_bits) {
        if (counted()) static_cast<elSSPBase*>(get())->addUse();
    }
    wsContextRef(wsContextRef&& other) noexcept : m_bits(other.m_bits) { other.m_bits = 0; }
    wsContextRef& operator=(const wsContextRef& other) {
        wsContextRef copy(other);
        swap(copy);
        return *this;
    }
    wsContextRef& operator=(wsContextRef&& other) noexcept {
        wsContextRef taken(static_cast<wsContextRef&&>(other));
        swap(taken);
        return *this;
    }
    ~wsContextRef() {
        if (counted()) static_cast<elSSPBase*>(get())->releaseUse();
    }

    wsVisualContext* get() const { return reinterpret_cast<wsVisualContext*>(m_bits & ~kCounted); }
    wsVisualContext* operator->() const { return get(); }
    wsVisualContext& operator*() const { return *get(); }
    explicit operator bool() const { return m_bits != 0; }
    bool counted() const { return (m_bits & kCounted) != 0; }

private:
    // Contexts are at least pointer-aligned, so bit 0 marks a counted entry.
    static constexpr uintptr_t kCounted = 1;
    void swap(wsContextRef& other) noexcept {
        const uintptr_t bits = m_bits;
        m_bits = other.m_bits;
        other.m_bits = bits;
    }
    uintptr_t m_bits = 0;
};
