// gaArchiveSubMenu: the base of the pages the archives open from their option
// list (gallery, tutorials, credits). The archives create, drive and delete the
// pages through these operations; a page ends by calling the archives'
// returnToList with its option index.
#pragma once

#include <cstdint>

class gaArchiveMenu;

class gaArchiveSubMenu {
public:
    gaArchiveSubMenu(int32_t optionIndex, gaArchiveMenu* archive) : option(optionIndex), owner(archive) {}
    virtual ~gaArchiveSubMenu() = default;
    gaArchiveSubMenu(const gaArchiveSubMenu&) = delete;
    gaArchiveSubMenu& operator=(const gaArchiveSubMenu&) = delete;

    virtual void init() = 0;
    virtual void build() = 0;
    virtual void open() = 0;
    virtual void update() = 0;
    virtual void close() = 0;
    virtual void release() = 0;
    virtual void shutdown() = 0;
    virtual void onConfirm() = 0;
    virtual void onBack() = 0;
    virtual bool hasNewContent() = 0;
    virtual void refreshPrompts() = 0;

    // Gallery 0, tutorials 1, credits 2.
    int32_t option;
    gaArchiveMenu* owner;
    // Each page gives its values their meaning.
    int32_t state = 0;
};
