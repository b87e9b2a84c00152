#pragma once
// The input host over the main window record and the host window layer.
#include "platform/win/input/inputhost.h"

class wsWindowInputHost final : public wsInputHost {
public:
    bool isKeyDown(int code) override;
    bool tracksAllKeys() override { return true; }
    bool isMouseButtonDown(int button) override;
    // The host layer keeps reporting the mouse to the window while a button
    // is held, so capture needs no call of its own.
    void captureMouse() override {}
    void releaseMouse() override {}
    // The host has no wheel setting; the caller then uses its default.
    bool getWheelScrollLines(unsigned& lines) override;
    bool getCursorPos(int& x, int& y) override;
    void setCursorPos(int x, int y) override;
    void screenToClient(int& x, int& y) override;
    void clientToScreen(int& x, int& y) override;
    void setCursorShape(bool arrow) override;
    bool isCursorVisible() override;
    void setCursorVisible(bool on) override;
    void getPictureOffset(int& x, int& y) override;
    void getScreenSize(float& width, float& height) override;
};
