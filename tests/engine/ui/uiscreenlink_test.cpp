// Screen links: made by their factory on the default view, the screen's two
// parameters edited through the link manager, the link's transform placing
// the screen in 3D, and destruction.
#include <gtest/gtest.h>

#include <string>

#include "engine/camera/camera.h"
#include "engine/link/linkmanager.h"
#include "engine/ui/uiitem.h"
#include "engine/ui/uiscreenlink.h"
#include "engine/visual/viewports/viewport.h"
#include "engine/visual/viewports/viewportmanager.h"
#include "support/fakegraphicsdevice.h"

namespace {

class ScreenLink : public ::testing::Test {
protected:
    void SetUp() override {
        view = new elViewport("mainview", -100, 64, 0, 0);
        elSSP<elCamera> camera(new elCamera());
        camera->transform.row[3] = elVec3(1.0f, 2.0f, 3.0f);
        view->camera = camera;
        elViewportManager::instance().mergePending();
        factory = &elUIScreenManager::create();
    }
    void TearDown() override {
        std::vector<elSSP<elLink>> gone;
        gone.swap(factory->links);
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    FakeGraphicsDevice device{1280.0f, 720.0f};
    elLinkManager manager;
    elSSP<elViewport> view;
    // Points at the factory instance from create(); the fixture does not own it.
    elUIScreenManager* factory = nullptr;
};

TEST_F(ScreenLink, TheFactoryMakesAScreenOnTheDefaultViewInItsGroup) {
    EXPECT_EQ(elUIScreenManager::instance(), factory);
    EXPECT_EQ(&elUIScreenManager::create(), factory) << "made once";
    EXPECT_STREQ(factory->getType(), "SCREEN");
    EXPECT_STREQ(factory->getGroup(), "UI");
    // The link manager returns no factory for "SCREEN", so screen links come only from this
    // factory's own create.
    EXPECT_EQ(manager.findFactory("SCREEN"), nullptr) << "the editor cannot name screens";

    elLink* made = factory->create("menu");
    auto* link = dynamic_cast<elUIScreenLink*>(made);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(manager.findLink("menu"), made);
    ASSERT_EQ(factory->links.size(), 1u);
    ASSERT_TRUE(link->screen);
    EXPECT_EQ(link->screen->view.get(), view.get());
    EXPECT_EQ(link->screen->root->layer, elUIScreenLink::kLayer);
    EXPECT_EQ(link->screen->link, made);
    ASSERT_TRUE(link->group);
    EXPECT_EQ(link->group->camera.get(), view->camera.get());
    EXPECT_EQ(link->group->transform.row[3], elVec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(link->screen->parentGroup.get(), link->group.get());
    EXPECT_EQ(link->screen->anchor3D.get(), link->group.get());

    // An item added to the screen takes the group.
    elSSP<elUIItem> item(new elUIItem(1, kUIItemPlain, 0, 0, 10, 10));
    // addItem gives the item the screen's 3D group, so items follow the link's placement.
    link->screen->addItem(item);
    EXPECT_EQ(item->group.get(), link->group.get());

    // No hierarchy: SETPARENT leaves both links alone.
    elLink* other = factory->create("other");
    manager.handleCommand("SETPARENT menu other");
    EXPECT_EQ(made->parent, nullptr);
    EXPECT_TRUE(other->children.empty());
}

TEST_F(ScreenLink, ParametersReachTheScreen) {
    auto* link = static_cast<elUIScreenLink*>(factory->create("menu"));
    elSSP<elUIItem> item(new elUIItem(1, kUIItemPlain, 0, 0, 10, 10));
    link->screen->addItem(item);
    ASSERT_NE(link->findParam("Colour"), nullptr);
    ASSERT_NE(link->findParam("Render_In_3D"), nullptr);

    // The four numbers land in order r, g, b, a: g reads 0.25 and a reads 0.75.
    ASSERT_TRUE(elLinkManager::writeParam(*link, "Colour", "0.5 0.25 1 0.75"));
    EXPECT_FLOAT_EQ(item->colour.g, 0.25f);
    EXPECT_FLOAT_EQ(item->colour.a, 0.75f);

    // Out of 3D the screen draws flat; back in 3D it is in its group again.
    ASSERT_TRUE(elLinkManager::writeParam(*link, "Render_In_3D", "0"));
    EXPECT_EQ(link->screen->parentGroup.get(), nullptr);
    EXPECT_EQ(item->group.get(), nullptr);
    ASSERT_TRUE(elLinkManager::writeParam(*link, "Render_In_3D", "1"));
    EXPECT_EQ(item->group.get(), link->group.get());

    // The link's transform places the group.
    elMatrix43 m;
    m.row[3] = elVec3(7.0f, 8.0f, 9.0f);
    // Only the translation row is set, and it is copied to the group's transform as is.
    link->setTransform(m);
    EXPECT_EQ(link->group->transform.row[3], elVec3(7.0f, 8.0f, 9.0f));

    std::string text;
    EXPECT_TRUE(link->getParamGroup(text, "Colour"));
    EXPECT_EQ(text, "Fix");
    link->describeParam(text, "Colour");
    EXPECT_EQ(text, "");
}

TEST_F(ScreenLink, TheFactoryUpdatesEveryScreen) {
    auto* link = static_cast<elUIScreenLink*>(factory->create("menu"));
    elSSP<elUIItem> item(new elUIItem(1, kUIItemPlain, 0, 0, 10, 10));
    link->screen->addItem(item);
    item->moveTo(elVec2(100.0f, 0.0f), 1.0f, 0.0f);
    factory->update(0.5f);
    EXPECT_GT(item->position.x, 0.0f);
    EXPECT_LT(item->position.x, 100.0f);
}

TEST_F(ScreenLink, DestroyLeavesTheFactoryAndDropsTheScreen) {
    auto* link = static_cast<elUIScreenLink*>(factory->create("menu"));
    elSSP<elUIItem> item(new elUIItem(1, kUIItemPlain, 0, 0, 10, 10));
    link->screen->addItem(item);
    // hold keeps the link object alive through DESTROY, so its fields can still be read after the
    // manager and the factory let go of it.
    elSSP<elLink> hold(link);
    manager.handleCommand("DESTROY menu");
    EXPECT_EQ(manager.findLink("menu"), nullptr);
    EXPECT_TRUE(factory->links.empty());
    EXPECT_FALSE(link->screen);
    EXPECT_FALSE(link->group);
    EXPECT_EQ(item->group.get(), nullptr) << "the items left the group";
    // Updating and destroying again after the destroy is harmless.
    factory->update(0.1f);
    link->unregister();
}

}  // namespace
