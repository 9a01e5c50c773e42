// Destination gets no natural wall: everything it changes is in its class declaration.
#include "map/overrides/Overrides.h"
