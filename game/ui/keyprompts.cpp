/*
 * Turns key codes and bound actions into prompt text for player 0. A code prints as its own
 * character, as a localised name from the string table, or as a localised format filled with the
 * code. formatKeyPrompt wraps the bound key's name in brackets after an optional label.
 */
#include "game/ui/keyprompts.h"

#include <cstdio>

#include "engine/input/inputdevice.h"
#include "engine/input/inputdevicepc.h"
#include "engine/input/inputdevicex360.h"
#include "engine/input/inputmanager.h"
#include "engine/ui/localisedformat.h"
#include "engine/ui/stringmanager.h"
#include "engine/ui/stringutilities.h"

namespace {

struct NamedKey {
    int32_t code;
    const char* key;
};

// Codes not listed fall through to the digit, letter or format paths of getKeyDisplayName; lookup
// is a linear scan.
constexpr NamedKey kNamedKeys[] = {
    {8, "KeyBackspace"},        {9, "KeyTab"},           {13, "KeyReturn"},        {19, "KeyPause"},
    {20, "KeyCapsLock"},        {27, "KeyEscape"},       {32, "KeySpace"},         {33, "KeyPgUp"},
    {34, "KeyPgDown"},          {35, "KeyEnd"},          {36, "KeyHome"},          {37, "KeyLeft"},
    {38, "KeyUp"},              {39, "KeyRight"},        {40, "KeyDown"},          {42, "KeyPrintScreen"},
    {45, "KeyInsert"},          {46, "KeyDelete"},       {106, "KeyNumpadMultiply"}, {107, "KeyNumpadPlus"},
    {109, "KeyNumpadMinus"},    {110, "KeyNumpadDot"},   {111, "KeyNumpadDivide"}, {144, "KeyNumLock"},
    {145, "KeyScrollLock"},     {160, "KeyLeftShift"},   {161, "KeyRightShift"},   {162, "KeyLeftControl"},
    {163, "KeyRightControl"},   {164, "KeyLeftMenu"},    {165, "KeyRightMenu"},    {256, "KeyLeftMouse"},
    {257, "KeyMiddleMouse"},    {258, "KeyRightMouse"},
};

const char* text(const char* key) {
    elStringManager* strings = elStringManager::instance();
    // Without a string manager every text reads as a single space.
    return strings ? strings->getText(key) : " ";
}

elInputDevice* player0() {
    elInputManager* input = elInputManager::instance();
    return input ? input->getDevice(0) : nullptr;
}

}  // namespace

bool isKeyboardPromptMode() {
    elInputDevice* dev = player0();
    if (!dev || !dev->getPCInput()) return false;
    elInputDeviceX360* pad = dev->getX360Pad();
    // Needs PC input on device 0 and a pad that is missing or disconnected; a connected pad turns
    // key prompts off.
    return !pad || !pad->isConnected();
}

int32_t getKeyForAction(uint32_t action) {
    elInputDevice* dev = player0();
    elInputDevicePC* pc = dev ? dev->getPCInput() : nullptr;
    return pc ? pc->getKeyBinding(action) : 0;
}

void getKeyDisplayName(int32_t code, char* buffer, size_t size) {
    if (!buffer || size == 0) return;
    // ASCII digits and capital letters print as themselves: code 65 gives "A".
    if ((code >= 48 && code <= 57) || (code >= 65 && code <= 90)) {
        std::snprintf(buffer, size, "%c", char(code));
        return;
    }
    if (const char* key = getKeyNameTextKey(code)) {
        copyStringTruncated(buffer, text(key), size);
        return;
    }
    // The format texts come from the string files: they are checked against
    // their one integer before use.
    const char* format = code >= 96 && code <= 105    ? "KeyNumpadFmt"
                         : code >= 112 && code <= 135 ? "KeyFunctionKeyFmt"
                                                      : "KeyUnknownFmt";
    formatLocalised(buffer, size, text(format), {code});
}

const char* getKeyNameTextKey(int32_t code) {
    for (const NamedKey& k : kNamedKeys)
        if (k.code == code) return k.key;
    return nullptr;
}

const char* formatKeyPrompt(const char* label, uint32_t action) {
    static char prompt[kKeyPromptBytes];
    char name[kKeyPromptBytes];
    // snprintf truncates to the 256-byte buffer, so a long label can cut off the key name.
    getKeyDisplayName(getKeyForAction(action), name, sizeof name);
    if (label && label[0])
        std::snprintf(prompt, sizeof prompt, "%s [%s]", label, name);
    else
        std::snprintf(prompt, sizeof prompt, "[%s]", name);
    return prompt;
}
