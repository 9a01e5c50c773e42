#include "economy/Producer.h"

namespace Producer
{
    void update() {}
}
