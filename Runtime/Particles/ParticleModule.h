#pragma once
// ParticleModule: the base of every particle-system module. Each module's stored form is a
// record whose first field is "enabled" (bool) followed by alignment to 4 bytes, then the
// module's own fields; a disabled module is skipped by the simulation.
namespace Particles
{
class ParticleModule
{
public:
    explicit ParticleModule(bool enabledByDefault) : enabled(enabledByDefault) {}
    virtual ~ParticleModule() = default;

    template<class TransferFunction> void TransferEnabled(TransferFunction& transfer)
    {
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
    }

    bool enabled;
};
} // namespace Particles
