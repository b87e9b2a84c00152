/*
 * Connects each live-link "PARTICLE" object to the emitter it owns, and keeps the factory's list
 * of such links. Most link callbacks pass straight to the emitter when one is held, and give a
 * neutral answer when none is held (identity transform, "General", an empty description). The
 * manager checks the summed Max_Particles of the listed emitters against kParticleBudget at two
 * points: when a link is created and when Max_Particles is edited. Its update steps every listed
 * emitter once.
 */
#include "engine/effects/particleemitterlink.h"

#include <cstdio>

#include "engine/effects/particleemitter.h"

elParticleEmitterLink::elParticleEmitterLink(const char* n) : elLink(n)
{
    emitter = new elParticleEmitter(n, this);
}

elParticleEmitterLink::~elParticleEmitterLink()
{
    if (emitter) {
        // The emitter's pointer back to the link is not counted, so it is cleared before the link
        // goes away. The visual is then released while the emitter is still held.
        emitter->link = nullptr;
        emitter->releaseVisual();
    }
    emitter.reset();
}

const char* elParticleEmitterLink::refuseValue(const elLinkParam& param, int32_t value)
{
    if (param.name != "Max_Particles")
        return nullptr;
    // The pool size the emitter would take (it holds the value to 0 .. 4096).
    const uint32_t wanted = value < 0 ? 0u : value > 4096 ? 4096u : uint32_t(value);
    // This link is left out of the count, because its current pool is the one the new value
    // replaces.
    const uint32_t others = elParticleManager::instance().particlesHeld(this);
    return uint64_t(others) + wanted > elParticleManager::kParticleBudget ? elParticleManager::kBudgetRefusal : nullptr;
}

void elParticleEmitterLink::onParamChanged(const elLinkParam& param)
{
    if (emitter)
        emitter->onParameterChanged(param);
}

void elParticleEmitterLink::describeParam(std::string& out, const char* n)
{
    if (emitter)
        emitter->describeParameter(out, n);
    else
        out.clear();
}

void elParticleEmitterLink::setTransform(const elMatrix43& m)
{
    if (emitter)
        emitter->setTransform(m);
}

void elParticleEmitterLink::getTransform(elMatrix43& m)
{
    if (emitter)
        emitter->getTransform(m);
    else
        m.setIdentity();
}

void elParticleEmitterLink::onHierarchyChanged()
{
    if (emitter)
        emitter->syncVisualTransform();
}

void elParticleEmitterLink::getWorldTransform(elMatrix43& m)
{
    if (emitter)
        emitter->getLinkedWorldTransform(m);
    else
        elLink::getWorldTransform(m);
}

void elParticleEmitterLink::groupNameOfFlags(std::string& out, uint32_t flags)
{
    if (emitter)
        emitter->parameterGroupName(out, flags);
    else
        out = "General";
}

void elParticleEmitterLink::getTypeName(std::string& out)
{
    char text[256];
    std::snprintf(text, sizeof text, "peak: %d", emitter ? int(emitter->peakAliveCount) : 0);
    out = text;
}

void elParticleEmitterLink::start()
{
    if (emitter)
        emitter->setEmitting(true);
}

void elParticleEmitterLink::stop()
{
    if (emitter)
        emitter->setEmitting(false);
}

void elParticleEmitterLink::flush()
{
    if (emitter)
        emitter->killAllParticles(true);
}

void elParticleEmitterLink::unregister()
{
    // The counted reference keeps this link alive while remove drops the list's reference, which
    // may be the last one. Without it, the emitter access below could follow a destroyed link.
    elSSP<elParticleEmitterLink> keep(this);
    elParticleManager::instance().remove(this);
    if (emitter)
        emitter->releaseVisual();
}

elParticleManager& elParticleManager::instance()
{
    static elParticleManager manager;
    return manager;
}

elParticleManager& elParticleManager::create()
{
    elParticleManager& factory = instance();
    factory.enterManager();
    return factory;
}

uint32_t elParticleManager::particlesHeld(const elParticleEmitterLink* except) const
{
    // The total is kept in 64 bits and capped at UINT32_MAX on return. Links with no emitter, and
    // pools of zero or less, add nothing.
    uint64_t held = 0;
    for (const elSSP<elParticleEmitterLink>& link : links)
        if (link.get() != except && link->emitter && link->emitter->params.maxParticles > 0)
            held += uint64_t(link->emitter->params.maxParticles);
    return held > UINT32_MAX ? UINT32_MAX : uint32_t(held);
}

elParticleEmitterLink* elParticleManager::create(const char* n)
{
    // A new link's emitter starts with the default Max_Particles (1024). Creation is refused,
    // returning null, when that on top of everything already held would pass the budget. The
    // caller can then report refusal().
    if (uint64_t(particlesHeld()) + uint64_t(elParticleEmitterParams().maxParticles) > kParticleBudget)
        return nullptr;
    elParticleEmitterLink* link = new elParticleEmitterLink(n);
    links.push_back(elSSP<elParticleEmitterLink>(link));
    return link;
}

void elParticleManager::remove(elParticleEmitterLink* link)
{
    // Only the first entry pointing at this link is erased. A link that is not listed leaves the
    // list unchanged.
    for (auto it = links.begin(); it != links.end(); ++it)
        if (it->get() == link) {
            links.erase(it);
            return;
        }
}

void elParticleManager::update(float dt)
{
    // A copy, so an emitter step that changes the list does not disturb it.
    const std::vector<elSSP<elParticleEmitterLink>> list = links;
    for (const elSSP<elParticleEmitterLink>& l : list)
        if (l && l->emitter)
            l->emitter->update(dt);
}
