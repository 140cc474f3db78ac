#pragma once
// Row search in a meter scale table whose levels fall from row 0 downwards.

#include <cstdint>

// The row that holds `key` exactly, or else the last row (counting from the
// top) whose level is still above it: a key above row 0 gives row 0, a key
// below the last entry the last row. `rows` below 1 gives (rows - 1) / 2.
int BinarySearch(const int16_t* table, int rows, int16_t key);
