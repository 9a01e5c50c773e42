#include <gtest/gtest.h>
TEST(EcoModelInHost, Placeholder) {}
