#include "plays/Corsairs.h"

#include "combat/CorsairSquad.h"
#include "combat/General.h"
#include "plays/PlaySupport.h"

Corsairs::Corsairs() : PlayItem("Corsairs"), squad(std::make_shared<CorsairSquad>())
{
    General::addSquad(squad);
}

std::shared_ptr<UnitSquad> Corsairs::getSquad() const { return squad; }

// Renewed every frame, and the requirement counts only Corsairs still to be handed over, so every
// new Corsair joins the flock however many it holds.
void Corsairs::update()
{
    status.unitRequirements.emplace_back(10, BWAPI::UnitTypes::Protoss_Corsair, PlaySupport::myMainCentre(), true);
}
