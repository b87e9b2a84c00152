#include "engine/ui/uiitemtextlink.h"

#include "engine/ui/uimanager.h"

elUIItemTextManager& elUIItemTextManager::create() {
    if (!s_instance) new elUIItemTextManager();
    return *s_instance;
}

// The editor cannot name text links: the factory stays out of the link
// manager's factory list, and code that needs text links calls it directly.
elUIItemTextManager::elUIItemTextManager() {
    if (!s_instance) s_instance = this;
}

elUIItemTextManager::~elUIItemTextManager() {
    for (elSSP<elLink>& link : links)
        if (auto* text = dynamic_cast<elUIItemTextLink*>(link.get())) text->factory = nullptr;
    if (s_instance == this) s_instance = nullptr;
}

elLink* elUIItemTextManager::create(const char* name) {
    if (links.size() >= kMaxLinks) return nullptr;
    return keep(new elUIItemTextLink(name ? name : "", this));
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

void elUIItemTextLink::getTypeName(std::string& out) { out = item ? item->getLinkTypeLabel() : ""; }

void elUIItemTextLink::unregister() {
    // The factory's reference may be the last: keep the link alive to the end.
    elSSP<elUIItemTextLink> self(this);
    if (factory) factory->forget(this);
    factory = nullptr;
    if (item) item->link = nullptr;
    item.reset();
}
