#pragma once

#include "units/MyUnitImpl.h"

// A Carrier keeps its hangar full.
class MyCarrier : public MyUnitImpl
{
public:
    using MyUnitImpl::MyUnitImpl;
    void update(BWAPI::Unit unit) override;
};
