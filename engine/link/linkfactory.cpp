/*
 * Keeps every link a factory hands out alive through its own list of shared uses, and ties the
 * factory's lifetime to the current link manager's factory list.
 */
#include "engine/link/linkfactory.h"

elLinkFactory::~elLinkFactory()
{
    leaveManager();
    std::vector<elSSP<elLink>> gone;
    // Swapping into a local empties the member list first, so a link released here finds the
    // factory's list already empty.
    gone.swap(links);
}

void elLinkFactory::enterManager()
{
    if (elLinkManager* manager = elLinkManager::instance())
        manager->registerFactory(this);
}

void elLinkFactory::leaveManager()
{
    if (elLinkManager* manager = elLinkManager::instance())
        manager->unregisterFactory(this);
}

elLink* elLinkFactory::keep(elLink* link)
{
    if (link)
        links.push_back(elSSP<elLink>(link));
    return link;
}

void elLinkFactory::forget(elLink* link)
{
    for (auto it = links.begin(); it != links.end(); ++it)
        if (it->get() == link) {
            elSSP<elLink> last = *it;
            links.erase(it);
            return;
        }
}
