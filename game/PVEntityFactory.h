// The game entities' factories: the entity's class name is given to the framework for the
// construction only, since it becomes part of the actor's name.
#pragma once

#include "framework/wg_entity.h"

template <class Entity>
Entity* PVEntityFactory(const char* className, const char* configFile, const char* unused, int index)
{
    WGEntity::m_pClassName = const_cast<char*>(className);
    Entity* made = nullptr;
    try {
        made = new Entity(configFile, unused, index);
    } catch (...) {
        WGEntity::m_pClassName = nullptr;
        throw;
    }
    WGEntity::m_pClassName = nullptr;
    return made;
}
