// Flat functions of Noise.
#include "cantabo_flat.h"
#include "cantabo_flat_family.h"
#include "cantabo_noise.h"

namespace Cantabo
{
CANTABO_FLAT_DEFINE_SOURCE(Noise)

void Noise_setOctaveScale(Noise *aNoise, float aOct0, float aOct1, float aOct2, float aOct3, float aOct4, float aOct5,
	float aOct6, float aOct7, float aOct8, float aOct9)
{
	// The ten scales keep their order, aOct0 first; they are sent together, so changing one octave
	// means giving the other nine again.
	aNoise->setOctaveScale(aOct0, aOct1, aOct2, aOct3, aOct4, aOct5, aOct6, aOct7, aOct8, aOct9);
}

void Noise_setType(Noise *aNoise, int aType) { aNoise->setType(aType); }
} // namespace Cantabo
