#pragma once

#include "map/Map.h"
#include "map/Walkability.h"
#include "placement/BuildBlock.h"

#include <gtest/gtest.h>

#include <vector>

// A free, walkable map of the given size for the block machinery, which reads the map model's size
// and walkability; the model's globals are restored afterwards.
class FreeMapTest : public ::testing::Test
{
protected:
    explicit FreeMapTest(int width, int height) : initialWidth(width), initialHeight(height) {}

    void SetUp() override
    {
        savedWidth = Map::width;
        savedHeight = Map::height;
        savedWalkable = Walkability::walkable;
        useMap(initialWidth, initialHeight);
    }
    void TearDown() override
    {
        Map::width = savedWidth;
        Map::height = savedHeight;
        Walkability::walkable = savedWalkable;
    }
    void useMap(int width, int height)
    {
        Map::width = width;
        Map::height = height;
        Walkability::walkable.assign(size_t(width * height), true);
        grid = TileStateGrid(width, height);
    }
    void setUnwalkable(int x, int y) { Walkability::walkable[size_t(x + y * Map::width)] = false; }

    TileStateGrid grid;

private:
    int initialWidth;
    int initialHeight;
    int savedWidth = 0;
    int savedHeight = 0;
    std::vector<bool> savedWalkable;
};
