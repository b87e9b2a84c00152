#include "engine/link/scenelink.h"

#include <algorithm>

elSceneLink::listener::listener() { s_listeners.push_back(this); }

elSceneLink::listener::~listener() {
    auto it = std::find(s_listeners.begin(), s_listeners.end(), this);
    if (it != s_listeners.end()) s_listeners.erase(it);
}

void elSceneLink::send(const char* text) {
    s_replies.fetch_add(1);
    if (elSceneLink* link = instance()) link->sendLine(text);
}

bool elSceneLink::dispatch(const char* line) {
    if (!line) return false;
    // A blank line (the server's stand-in for a too-long one too) is no command.
    const char* text = line;
    while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n') ++text;
    if (*text == '\0') {
        send(kErrorReply);
        return false;
    }
    const uint64_t repliesBefore = s_replies.load();
    const bool handled = offer(line);
    if (s_replies.load() == repliesBefore) send(kErrorReply);
    return handled;
}

bool elSceneLink::offer(const char* line) {
    // A listener may come or go while it handles the line: walk a copy (on the
    // stack for the usual few listeners), and skip those that left meanwhile.
    constexpr size_t kOnStack = 32;
    listener* onStack[kOnStack];
    std::vector<listener*> onHeap;
    listener** all = onStack;
    const size_t count = s_listeners.size();
    if (count > kOnStack) {
        onHeap = s_listeners;
        all = onHeap.data();
    } else {
        std::copy(s_listeners.begin(), s_listeners.end(), onStack);
    }
    for (size_t i = 0; i < count; ++i) {
        listener* l = all[i];
        if (i >= s_listeners.size() || s_listeners[i] != l)
            if (std::find(s_listeners.begin(), s_listeners.end(), l) == s_listeners.end()) continue;
        if (l->handleCommand(line)) return true;
    }
    return false;
}

void elSceneLink::placeListener(listener* l, size_t index) {
    auto it = std::find(s_listeners.begin(), s_listeners.end(), l);
    if (it == s_listeners.end()) return;
    s_listeners.erase(it);
    if (index > s_listeners.size()) index = s_listeners.size();
    s_listeners.insert(s_listeners.begin() + static_cast<std::ptrdiff_t>(index), l);
}
