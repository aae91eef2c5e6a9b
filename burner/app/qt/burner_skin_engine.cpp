/*
 * Passes each of start-up's skin calls to the skin library's engine, which is started with a null
 * module and the application's name.
 */
#include "burner/app/qt/burner_skin_engine.h"

#include "skin/skin_engine.h"

int BurnerSkinEngine::Start() {
    return skin::StartEngine(nullptr, "Vandrel");
}

int BurnerSkinEngine::LoadSkinFromResource(const void* module, int resource, const char* type) {
    return skin::LoadSkinFromResource(module, resource, type);
}

int BurnerSkinEngine::Shutdown() {
    return skin::ShutdownEngine();
}
