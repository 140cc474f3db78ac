/*
 * Keeps the process's one window system in cSingleton: GetInstance fills it with the Qt back end
 * on demand, while Install clears it first, then hands over its own.
 */
#include "display/WindowSystem.h"

#include "display/QtWindowSystem.h"

#include "Singleton.h"

cWindowSystem* cWindowSystem::GetInstance()
{
    return cSingleton<cWindowSystem>::GetOrCreate([] { return new cQtWindowSystem(); }, nullptr);
}

void cWindowSystem::DeleteInstance()
{
    cSingleton<cWindowSystem>::Delete();
}

cWindowSystem* cWindowSystem::Install(std::unique_ptr<cWindowSystem> windowSystem)
{
    cSingleton<cWindowSystem>::Delete();
    return cSingleton<cWindowSystem>::GetOrCreate([&windowSystem] { return windowSystem.release(); }, nullptr);
}
