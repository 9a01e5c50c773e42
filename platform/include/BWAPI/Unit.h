/*
 * Lets a caller read the state of a unit and give it orders. State comes from pure virtual
 * getters, and the distance and edge helpers are built on top of them. Orders all go one way: a
 * shortcut builds a UnitCommand with this unit as the issuer and passes it to the virtual
 * issueCommand, whose result it returns unchanged. The shortcuts do no checking of their own, so
 * acceptance is decided entirely behind issueCommand.
 */
#pragma once

#include "Forward.h"
#include "Order.h"
#include "Position.h"
#include "TechType.h"
#include "UnitCommand.h"
#include "UnitType.h"
#include "UpgradeType.h"

namespace BWAPI
{
    // One unit as the host reports it to the viewing player. The pointer is the same object
    // for the whole game and stays valid after the unit dies (exists() is then false).
    class UnitInterface
    {
    public:
        // Virtual so that destroying a derived object through this interface runs its own
        // destructor. Callers that merely hold a unit must not delete it, since the pointer has to
        // stay valid for the whole game.
        virtual ~UnitInterface() = default;

        // Identity and placement
        virtual int getID() const = 0;
        // A kept pointer does not turn null when the unit dies, so a null check says nothing about
        // whether it is alive. Ask this instead.
        virtual bool exists() const = 0;
        virtual Player getPlayer() const = 0;
        virtual UnitType getType() const = 0;
        virtual Position getPosition() const = 0;
        // In tiles of 32 pixels, the same scale that build() takes for its target, while
        // getPosition() is in pixels.
        virtual TilePosition getTilePosition() const = 0;
        virtual double getAngle() const = 0;
        virtual double getVelocityX() const = 0;
        virtual double getVelocityY() const = 0;
        virtual UnitType getInitialType() const = 0;
        virtual Position getInitialPosition() const = 0;
        virtual TilePosition getInitialTilePosition() const = 0;
        virtual int getInitialResources() const = 0;
        virtual int getResources() const = 0;

        // Health and timers
        virtual int getHitPoints() const = 0;
        virtual int getShields() const = 0;
        virtual int getEnergy() const = 0;
        virtual int getGroundWeaponCooldown() const = 0;
        virtual int getAirWeaponCooldown() const = 0;
        virtual int getSpellCooldown() const = 0;
        virtual int getStasisTimer() const = 0;
        virtual int getLockdownTimer() const = 0;
        virtual int getStimTimer() const = 0;
        virtual int getIrradiateTimer() const = 0;
        virtual int getPlagueTimer() const = 0;
        virtual int getEnsnareTimer() const = 0;
        virtual int getDefenseMatrixTimer() const = 0;
        virtual int getDefenseMatrixPoints() const = 0;
        virtual int getOrderTimer() const = 0;
        virtual int getInterceptorCount() const = 0;
        virtual int getScarabCount() const = 0;
        virtual int getSpiderMineCount() const = 0;

        // Production
        virtual TechType getTech() const = 0;
        virtual UpgradeType getUpgrade() const = 0;
        virtual int getRemainingBuildTime() const = 0;
        virtual int getRemainingTrainTime() const = 0;
        virtual int getRemainingResearchTime() const = 0;
        virtual int getRemainingUpgradeTime() const = 0;
        virtual Unit getBuildUnit() const = 0;
        virtual UnitType getBuildType() const = 0;
        // Returned by value, so the caller owns the vector and changing it does not alter what the
        // unit is training.
        virtual std::vector<UnitType> getTrainingQueue() const = 0;
        virtual Unit getAddon() const = 0;

        // Orders
        virtual Order getOrder() const = 0;
        virtual Unit getOrderTarget() const = 0;
        virtual Position getOrderTargetPosition() const = 0;
        virtual Order getSecondaryOrder() const = 0;
        virtual Unit getTarget() const = 0;
        virtual Position getTargetPosition() const = 0;
        virtual Position getRallyPosition() const = 0;
        virtual Unit getRallyUnit() const = 0;
        virtual UnitCommand getLastCommand() const = 0;
        virtual int getLastCommandFrame() const = 0;
        virtual Player getLastAttackingPlayer() const = 0;

        // Transport
        virtual Unit getTransport() const = 0;
        virtual Unitset getLoadedUnits() const = 0;
        virtual Unit getCarrier() const = 0;
        virtual Unitset getInterceptors() const = 0;

        // Status
        virtual bool isAccelerating() const = 0;
        virtual bool isAttacking() const = 0;
        virtual bool isAttackFrame() const = 0;
        virtual bool isBeingConstructed() const = 0;
        virtual bool isBeingGathered() const = 0;
        virtual bool isBeingHealed() const = 0;
        virtual bool isBlind() const = 0;
        virtual bool isBraking() const = 0;
        virtual bool isBurrowed() const = 0;
        virtual bool isCarryingGas() const = 0;
        virtual bool isCarryingMinerals() const = 0;
        virtual bool isCloaked() const = 0;
        virtual bool isCompleted() const = 0;
        virtual bool isConstructing() const = 0;
        virtual bool isDetected() const = 0;
        virtual bool isGatheringGas() const = 0;
        virtual bool isGatheringMinerals() const = 0;
        virtual bool isHallucination() const = 0;
        virtual bool isIdle() const = 0;
        virtual bool isInterruptible() const = 0;
        virtual bool isInvincible() const = 0;
        virtual bool isLifted() const = 0;
        virtual bool isLoaded() const = 0;
        virtual bool isLockedDown() const = 0;
        virtual bool isMaelstrommed() const = 0;
        virtual bool isMorphing() const = 0;
        virtual bool isMoving() const = 0;
        virtual bool isParasited() const = 0;
        virtual bool isPowered() const = 0;
        virtual bool isResearching() const = 0;
        virtual bool isSieged() const = 0;
        virtual bool isStasised() const = 0;
        virtual bool isStimmed() const = 0;
        virtual bool isStuck() const = 0;
        virtual bool isTraining() const = 0;
        virtual bool isUnderAttack() const = 0;
        virtual bool isUnderDarkSwarm() const = 0;
        virtual bool isUnderDisruptionWeb() const = 0;
        virtual bool isUnderStorm() const = 0;
        virtual bool isUpgrading() const = 0;
        virtual bool isVisible() const = 0;
        // Shares its name with the overload above. A derived class that declares just one of them
        // hides the other from calls made through that derived type.
        virtual bool isVisible(Player player) const = 0;

        // Abilities
        virtual bool canTrain(UnitType type) const = 0;
        // A query that sends nothing. cancelConstruction() does not consult it, just as train()
        // does not consult canTrain(), so a caller who wants the check has to make it first.
        virtual bool canCancelConstruction() const = 0;

        // Orders the unit; true when the host accepted the command.
        virtual bool issueCommand(UnitCommand command) = 0;

        // Edge-to-point distance from this unit's footprint, with the game's approximate distance.
        int getDistance(Position target) const;
        // Edge-to-edge distance between the two units' footprints, with the game's approximate distance.
        int getDistance(Unit target) const;

        // The edges are offsets from the unit's position, and the two sides may differ. With x =
        // 100, dimensionLeft() 8 and dimensionRight() 9, the left edge is 92 and the right edge
        // 109. Nothing tests the position first: if getPosition() gives Positions::Unknown, x is
        // 32000 and the left edge comes out as 31992, which no longer equals any marker value.
        int getLeft() const { return getPosition().x - getType().dimensionLeft(); }
        int getTop() const { return getPosition().y - getType().dimensionUp(); }
        // Type and position are read afresh on each call, so edges saved earlier go stale once the
        // unit moves or changes type.
        int getRight() const { return getPosition().x + getType().dimensionRight(); }
        int getBottom() const { return getPosition().y + getType().dimensionDown(); }

        // Command shortcuts over issueCommand.
        bool attack(Position target) { return issueCommand(UnitCommand::attack(this, target)); }
        // The same unit is both the receiver of issueCommand and the issuer stored in the command,
        // so the two cannot disagree. Code that calls issueCommand directly has to keep them
        // matched itself.
        bool attack(Unit target) { return issueCommand(UnitCommand::attack(this, target)); }
        // The builder function takes the target before the type, the reverse of this method's own
        // order. The target is in tiles, and a pixel position must be converted explicitly:
        // TilePosition(Position{330, 650}) truncates to (10, 20).
        bool build(UnitType type, TilePosition target) { return issueCommand(UnitCommand::build(this, target, type)); }
        bool train(UnitType type) { return issueCommand(UnitCommand::train(this, type)); }
        bool research(TechType tech) { return issueCommand(UnitCommand::research(this, tech)); }
        // Inside the body the bare name is the parameter, which hides this method. The qualified
        // UnitCommand::upgrade still finds the builder function.
        bool upgrade(UpgradeType upgrade) { return issueCommand(UnitCommand::upgrade(this, upgrade)); }
        bool setRallyPoint(Position target) { return issueCommand(UnitCommand::setRallyPoint(this, target)); }
        // The target is in pixels. Point's conversion between scales is explicit, so passing a
        // TilePosition does not compile, which keeps tile (10, 20) from being taken for pixel (10,
        // 20).
        bool move(Position target) { return issueCommand(UnitCommand::move(this, target)); }
        bool stop() { return issueCommand(UnitCommand::stop(this)); }
        bool gather(Unit target) { return issueCommand(UnitCommand::gather(this, target)); }
        bool returnCargo() { return issueCommand(UnitCommand::returnCargo(this)); }
        bool rightClick(Position target) { return issueCommand(UnitCommand::rightClick(this, target)); }
        bool rightClick(Unit target) { return issueCommand(UnitCommand::rightClick(this, target)); }
        bool load(Unit target) { return issueCommand(UnitCommand::load(this, target)); }
        bool unload(Unit target) { return issueCommand(UnitCommand::unload(this, target)); }
        bool unloadAll() { return issueCommand(UnitCommand::unloadAll(this)); }
        bool unloadAll(Position target) { return issueCommand(UnitCommand::unloadAll(this, target)); }
        bool cancelConstruction() { return issueCommand(UnitCommand::cancelConstruction(this)); }
        bool cancelUpgrade() { return issueCommand(UnitCommand::cancelUpgrade(this)); }
        // TechType::targetsPosition() and targetsUnit() are the queries to use when choosing
        // between this overload and the next. Neither is called here, so a mismatched target still
        // goes to issueCommand.
        bool useTech(TechType tech, Position target) { return issueCommand(UnitCommand::useTech(this, tech, target)); }
        bool useTech(TechType tech, Unit target) { return issueCommand(UnitCommand::useTech(this, tech, target)); }
    };
}
