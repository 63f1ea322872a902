// Flat functions of Vic.
#include "cantabo_flat.h"
#include "cantabo_flat_family.h"
#include "cantabo_vic.h"

namespace Cantabo
{
CANTABO_FLAT_DEFINE_SOURCE(Vic)

void Vic_setModel(Vic *aVic, int model) { aVic->setModel(model); }

int Vic_getModel(Vic *aVic) { return aVic->getModel(); }

// A value is one byte, so an int argument of 256 arrives as 0. The register number is passed on as
// it is given.
void Vic_setRegister(Vic *aVic, int reg, unsigned char value) { aVic->setRegister(reg, value); }

unsigned char Vic_getRegister(Vic *aVic, int reg) { return aVic->getRegister(reg); }
} // namespace Cantabo
