#include "engine/ui/uiitemtextlink.h"

#include <algorithm>

#include "engine/ui/uimanager.h"

elUIItemTextManager::~elUIItemTextManager() {
    for (elSSP<elUIItemTextLink>& link : links)
        if (link) link->factory = nullptr;
    links.clear();
}

elLink* elUIItemTextManager::createLink(const char* name) {
    if (links.size() >= kMaxLinks) return nullptr;
    elSSP<elUIItemTextLink> link(new elUIItemTextLink(name ? name : "", this));
    links.push_back(link);
    return link.get();
}

void elUIItemTextManager::remove(elUIItemTextLink* link) {
    auto it = std::find_if(links.begin(), links.end(),
                           [link](const elSSP<elUIItemTextLink>& l) { return l.get() == link; });
    if (it != links.end()) links.erase(it);
}

elUIItemTextLink::elUIItemTextLink(const char* name, elUIItemTextManager* owner) : elLink(name), factory(owner) {
    elUIManager* ui = elUIManager::instance();
    item = new elUIItemText(kDefaultText, 0.0f, 0.0f, ui ? ui->getFont(0) : elSSP<elUIFont>(), kTextAlignLeft,
                            kTextVAlignTop, 0.0f, false, -1.0f, false, this);
}

elUIItemTextLink::~elUIItemTextLink() { item.reset(); }

void elUIItemTextLink::onParamChanged(const elLinkParam& param) {
    if (item) item->onLinkParamChanged(param);
}

const char* elUIItemTextLink::linkName() const { return item ? item->getLinkName() : ""; }

void elUIItemTextLink::setTransform(const elMatrix43& m) {
    if (item) item->setLinkTransform(m);
}

void elUIItemTextLink::getTransform(elMatrix43& m) {
    if (item) item->getLinkTransform(m);
}

void elUIItemTextLink::start() {
    if (item) item->linkHookA();
}

void elUIItemTextLink::stop() {
    if (item) item->linkHookB();
}

void elUIItemTextLink::getStatusText(std::string& out) { out = item ? item->getLinkTypeLabel() : ""; }

void elUIItemTextLink::unregister() {
    // The factory's reference may be the last: keep the link alive to the end.
    elSSP<elUIItemTextLink> self(this);
    if (factory) factory->remove(this);
    factory = nullptr;
    if (item) item->link = nullptr;
    item.reset();
}
