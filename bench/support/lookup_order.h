#pragma once
// Keys looked up in an order of their own (a fixed seed), never the order the
// records were appended in: that order walks the file front to back and
// flatters whichever side keeps appended records together.

#include <algorithm>
#include <random>
#include <vector>

template <class Key> std::vector<Key> InLookupOrder(std::vector<Key> keys)
{
    std::mt19937 random(7);
    std::shuffle(keys.begin(), keys.end(), random);
    return keys;
}
