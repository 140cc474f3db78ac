/*
 * Halves the range over falling levels; without a match hi ends just before lo, so the last
 * midpoint is hi, or row 0 when hi is -1.
 */
#include "meters/BinarySearch.h"

int BinarySearch(const int16_t* table, int rows, int16_t key)
{
    int hi = rows - 1;
    int mid = hi / 2;
    if (hi < 0)
        return mid;
    int lo = 0;
    while (hi >= lo) {
        if (key < table[mid]) {
            lo = mid + 1;
        } else if (table[mid] == key) {
            break;
        } else {
            hi = mid - 1;
        }
        mid = (hi + lo) / 2;
    }
    return mid;
}
