#pragma once
// A program's start-up order: its process-wide objects, each made by one
// step, in the order they depend on, written once in the program's start-up
// code. An object finds what it needs among those made before it (it looks
// them up, Singleton.h); none makes another. Exit deletes them in the
// reverse order.
//
// Main thread, at start-up.

#include "Singleton.h"

#include <typeinfo>
#include <vector>

struct StartUpStep
{
    const std::type_info* type; // the object the step makes
    bool (*make)();             // true when the object exists afterwards
};

// The step that makes T with its GetInstance.
template <class T>
StartUpStep MakeStep()
{
    return {&typeid(T), [] { return T::GetInstance() != nullptr; }};
}

// Makes the objects of steps in order (one that exists is kept); false when
// one could not be made. The later ones are still made: each copes without
// what is missing, as the program does.
bool MakeInOrder(const std::vector<StartUpStep>& steps);
